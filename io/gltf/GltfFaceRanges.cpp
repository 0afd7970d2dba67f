#include "GltfMeshes.h"

namespace qelt_gltf {

tinygltf::Value FaceRangesExtras(const std::vector<FaceRange>& faces) {
  tinygltf::Value::Array list;
  list.reserve(faces.size());
  for (const FaceRange& face : faces) {
    list.emplace_back(tinygltf::Value::Array{
        tinygltf::Value(static_cast<int>(face.entity)), tinygltf::Value(face.primitive),
        tinygltf::Value(static_cast<int>(face.first)), tinygltf::Value(static_cast<int>(face.count))});
  }
  tinygltf::Value::Object extras;
  extras["qelt"] = tinygltf::Value(std::string("faces"));
  extras["faces"] = tinygltf::Value(std::move(list));
  return tinygltf::Value(std::move(extras));
}

}  // namespace qelt_gltf
