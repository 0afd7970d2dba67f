#ifndef QELT_GLTF_BUFFERS_H
#define QELT_GLTF_BUFFERS_H

// The binary side of the glTF being built: one buffer, one buffer view per
// accessor, and the materials, deduplicated by what they look like.

#include <array>
#include <cstdint>
#include <map>
#include <tuple>
#include <vector>

#include <tiny_gltf.h>

#include "QELTSceneWalk.h"

namespace qelt_gltf {

using Rgba = qelt_io::Rgba;

enum class MaterialKind { Face, Edge, Wire, Pmi, Points };

class GltfBuffers {
 public:
  explicit GltfBuffers(tinygltf::Model& model);

  // VEC3 float accessor; with bounds, min and max are written (POSITION needs them).
  int AddVec3(const std::vector<float>& xyz, bool bounds);
  // SCALAR indices, 16-bit when every index fits, else 32-bit.
  int AddIndices(const std::vector<std::uint32_t>& indices);

  // Faces are lit and double-sided unless solid; lines and points are unlit.
  int Material(MaterialKind kind, const Rgba& colour, bool doubleSided);

 private:
  int AddView(const void* data, std::size_t bytes, int target);

  tinygltf::Model& m_model;
  std::map<std::tuple<MaterialKind, Rgba, bool>, int> m_materials;
};

}  // namespace qelt_gltf

#endif  // QELT_GLTF_BUFFERS_H
