#ifndef QELT_GLTF_READ_BACK_H
#define QELT_GLTF_READ_BACK_H

// Reading the writer's files back with tinygltf's loader, and counting what
// they hold the way the model counts it.

#include <cstdint>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include <tiny_gltf.h>

#include "QELTImportedModel.h"

namespace gltf_test {

// $QELT_GLTF_TEST_OUTPUT (every file there goes through the validator test),
// created on first use.
std::string OutputDir();
std::string Written(const std::string& name);

// Loads a .glb or .gltf; a failure or a loader warning fails the test.
tinygltf::Model Load(const std::string& path);

// The values of a VEC3 float or SCALAR index accessor.
template <typename T>
std::vector<T> Read(const tinygltf::Model& model, int accessorIndex) {
  const tinygltf::Accessor& accessor = model.accessors.at(static_cast<std::size_t>(accessorIndex));
  const tinygltf::BufferView& view = model.bufferViews.at(static_cast<std::size_t>(accessor.bufferView));
  const unsigned char* data = model.buffers.at(static_cast<std::size_t>(view.buffer)).data.data() + view.byteOffset +
                              accessor.byteOffset;
  const std::size_t components = accessor.type == TINYGLTF_TYPE_VEC3 ? 3 : 1;
  std::vector<T> values(accessor.count * components);
  if (accessor.componentType == TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT) {
    for (std::size_t i = 0; i < values.size(); ++i) {
      std::uint16_t v;
      std::memcpy(&v, data + 2 * i, 2);
      values[i] = static_cast<T>(v);
    }
  } else {
    std::memcpy(values.data(), data, values.size() * sizeof(T));
  }
  return values;
}

// What a glTF file holds, counted the way the model counts it.
struct Counts {
  int nodes = 0;       // glTF nodes made from model nodes
  int drawing = 0;     // nodes that draw something (a mesh in glTF)
  int triangles = 0;
  int segments = 0;
  int points = 0;
  int texts = 0;
  bool operator==(const Counts& o) const {
    return nodes == o.nodes && drawing == o.drawing && triangles == o.triangles && segments == o.segments &&
           points == o.points && texts == o.texts;
  }
};

std::ostream& operator<<(std::ostream& out, const Counts& c);

// extras.qelt of a node, or "".
std::string Kind(const tinygltf::Value& extras);
Counts CountGltf(const tinygltf::Model& model);
// Through the model's interfaces, hidden nodes left out as the writer does.
Counts CountModel(QELTImportedModel& model);
const tinygltf::Node* FindNode(const tinygltf::Model& model, const std::string& name);

}  // namespace gltf_test

#endif  // QELT_GLTF_READ_BACK_H
