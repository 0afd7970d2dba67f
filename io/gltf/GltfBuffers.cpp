#include "GltfBuffers.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <string>

#include "QELTIoConventions.h"

namespace qelt_gltf {

namespace {

constexpr int kArrayBuffer = TINYGLTF_TARGET_ARRAY_BUFFER;
constexpr int kElementArrayBuffer = TINYGLTF_TARGET_ELEMENT_ARRAY_BUFFER;
constexpr const char* kUnlit = "KHR_materials_unlit";

const char* KindName(MaterialKind kind) {
  switch (kind) {
    case MaterialKind::Face: return "face";
    case MaterialKind::Edge: return "edge";
    case MaterialKind::Wire: return "wire";
    case MaterialKind::Pmi: return "pmi";
    case MaterialKind::Points: return "points";
  }
  return "material";
}

}  // namespace

GltfBuffers::GltfBuffers(tinygltf::Model& model) : m_model(model) {
  if (m_model.buffers.empty()) {
    m_model.buffers.emplace_back();
  }
}

int GltfBuffers::AddView(const void* data, std::size_t bytes, int target) {
  std::vector<unsigned char>& buffer = m_model.buffers[0].data;
  // Every view starts on a 4-byte boundary, so float and 32-bit index
  // accessors stay aligned whatever came before them.
  buffer.resize((buffer.size() + 3) & ~std::size_t{3}, 0);
  tinygltf::BufferView view;
  view.buffer = 0;
  view.byteOffset = buffer.size();
  view.byteLength = bytes;
  view.target = target;
  const auto* bytesIn = static_cast<const unsigned char*>(data);
  buffer.insert(buffer.end(), bytesIn, bytesIn + bytes);
  m_model.bufferViews.push_back(view);
  return static_cast<int>(m_model.bufferViews.size()) - 1;
}

int GltfBuffers::AddVec3(const std::vector<float>& xyz, bool bounds) {
  tinygltf::Accessor accessor;
  accessor.bufferView = AddView(xyz.data(), xyz.size() * sizeof(float), kArrayBuffer);
  accessor.componentType = TINYGLTF_COMPONENT_TYPE_FLOAT;
  accessor.type = TINYGLTF_TYPE_VEC3;
  accessor.count = xyz.size() / 3;
  if (bounds) {
    accessor.minValues.assign(3, std::numeric_limits<double>::max());
    accessor.maxValues.assign(3, std::numeric_limits<double>::lowest());
    for (std::size_t i = 0; i < xyz.size(); ++i) {
      accessor.minValues[i % 3] = std::min(accessor.minValues[i % 3], static_cast<double>(xyz[i]));
      accessor.maxValues[i % 3] = std::max(accessor.maxValues[i % 3], static_cast<double>(xyz[i]));
    }
  }
  m_model.accessors.push_back(accessor);
  return static_cast<int>(m_model.accessors.size()) - 1;
}

int GltfBuffers::AddIndices(const std::vector<std::uint32_t>& indices) {
  tinygltf::Accessor accessor;
  const std::uint32_t largest = indices.empty() ? 0 : *std::max_element(indices.begin(), indices.end());
  // 65535 is the primitive-restart value of 16-bit indices, so it may not
  // appear as an index.
  if (largest < 0xFFFF) {
    std::vector<std::uint16_t> narrow(indices.begin(), indices.end());
    accessor.bufferView = AddView(narrow.data(), narrow.size() * sizeof(std::uint16_t), kElementArrayBuffer);
    accessor.componentType = TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT;
  } else {
    accessor.bufferView = AddView(indices.data(), indices.size() * sizeof(std::uint32_t), kElementArrayBuffer);
    accessor.componentType = TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT;
  }
  accessor.type = TINYGLTF_TYPE_SCALAR;
  accessor.count = indices.size();
  m_model.accessors.push_back(accessor);
  return static_cast<int>(m_model.accessors.size()) - 1;
}

int GltfBuffers::Material(MaterialKind kind, const Rgba& colour, bool doubleSided) {
  const auto key = std::make_tuple(kind, colour, doubleSided);
  auto found = m_materials.find(key);
  if (found != m_materials.end()) {
    return found->second;
  }
  tinygltf::Material material;
  material.name = std::string(KindName(kind)) + " " + std::to_string(colour.value[0]) + "," +
                  std::to_string(colour.value[1]) + "," + std::to_string(colour.value[2]);
  material.pbrMetallicRoughness.baseColorFactor = {
      qelt_io::SrgbToLinear(colour.value[0] / 255.0), qelt_io::SrgbToLinear(colour.value[1] / 255.0),
      qelt_io::SrgbToLinear(colour.value[2] / 255.0), colour.value[3] / 255.0};
  if (colour.value[3] < 255) {
    material.alphaMode = "BLEND";
  }
  if (kind == MaterialKind::Face) {
    material.pbrMetallicRoughness.metallicFactor = 0.0;
    material.pbrMetallicRoughness.roughnessFactor = 0.6;
    material.doubleSided = doubleSided;
  } else {
    material.extensions[kUnlit] = tinygltf::Value(tinygltf::Value::Object());
    if (std::find(m_model.extensionsUsed.begin(), m_model.extensionsUsed.end(), kUnlit) ==
        m_model.extensionsUsed.end()) {
      m_model.extensionsUsed.push_back(kUnlit);
    }
  }
  m_model.materials.push_back(material);
  const int index = static_cast<int>(m_model.materials.size()) - 1;
  m_materials.emplace(key, index);
  return index;
}

}  // namespace qelt_gltf
