#include <algorithm>

#include "GltfMeshes.h"

namespace qelt_gltf {

// For each primitive with faces: its number, how many runs follow, and the
// runs over its triangles in order as (entity step, triangles) pairs, the
// entity of a run being the previous run's plus its step (from 0 in each
// primitive), entity 0 for triangles that came from no numbered entity.
// Entities of one mesh are close together and the runs leave no gaps, so the
// pairs are a few digits each where explicit (entity, primitive, first,
// count) tuples would repeat what the runs imply.
tinygltf::Value FaceRangesExtras(const std::vector<FaceRange>& faces) {
  std::vector<FaceRange> ordered(faces);
  std::stable_sort(ordered.begin(), ordered.end(), [](const FaceRange& a, const FaceRange& b) {
    return a.primitive != b.primitive ? a.primitive < b.primitive : a.first < b.first;
  });
  tinygltf::Value::Array list;
  std::size_t runsAt = 0;  // where the open primitive's run count is
  int primitive = -1;
  long entity = 0;
  std::size_t end = 0;
  auto run = [&](long to, std::size_t count) {
    list.emplace_back(static_cast<int>(to - entity));
    list.emplace_back(static_cast<int>(count));
    list[runsAt] = tinygltf::Value(list[runsAt].Get<int>() + 1);
    entity = to;
    end += count;
  };
  for (const FaceRange& face : ordered) {
    if (face.primitive < 0) continue;
    if (face.primitive != primitive) {
      primitive = face.primitive;
      list.emplace_back(primitive);
      runsAt = list.size();
      list.emplace_back(0);
      entity = 0;
      end = 0;
    }
    if (face.first > end) run(0, face.first - end);
    run(face.entity, face.count);
  }
  tinygltf::Value::Object extras;
  extras["qelt"] = tinygltf::Value(std::string("faces"));
  extras["faces"] = tinygltf::Value(std::move(list));
  return tinygltf::Value(std::move(extras));
}

}  // namespace qelt_gltf
