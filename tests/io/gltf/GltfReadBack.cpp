#include "GltfReadBack.h"

#include <filesystem>

#include <gtest/gtest.h>

#include "QELTIoConventions.h"
#include "QELTVisualizationRep.h"

namespace gltf_test {

namespace fs = std::filesystem;

std::string OutputDir() {
  const char* configured = std::getenv("QELT_GLTF_TEST_OUTPUT");
  const std::string dir = configured ? configured : testing::TempDir() + "qelt-gltf";
  fs::create_directories(dir);
  return dir;
}

std::string Written(const std::string& name) { return OutputDir() + "/" + name; }

tinygltf::Model Load(const std::string& path) {
  tinygltf::TinyGLTF loader;
  tinygltf::Model model;
  std::string error, warning;
  const bool loaded = path.size() > 4 && path.substr(path.size() - 4) == ".glb"
                          ? loader.LoadBinaryFromFile(&model, &error, &warning, path)
                          : loader.LoadASCIIFromFile(&model, &error, &warning, path);
  EXPECT_TRUE(loaded) << path << ": " << error;
  EXPECT_EQ(warning, "") << path;
  return model;
}

std::string Kind(const tinygltf::Value& extras) {
  return extras.IsObject() && extras.Has("qelt") ? extras.Get("qelt").Get<std::string>() : "";
}

std::ostream& operator<<(std::ostream& out, const Counts& c) {
  return out << "{nodes " << c.nodes << ", drawing " << c.drawing << ", triangles " << c.triangles << ", segments "
             << c.segments << ", points " << c.points << ", texts " << c.texts << "}";
}

Counts CountGltf(const tinygltf::Model& model) {
  Counts counts;
  for (const tinygltf::Node& node : model.nodes) {
    const std::string kind = Kind(node.extras);
    if (kind != "document" && kind != "capture" && kind != "body" && kind != "placement") {
      ++counts.nodes;
    }
    if (node.extras.IsObject() && node.extras.Has("texts")) {
      counts.texts += static_cast<int>(node.extras.Get("texts").ArrayLen());
    }
    if (node.mesh < 0) {
      continue;
    }
    ++counts.drawing;
    for (const tinygltf::Primitive& primitive : model.meshes[static_cast<std::size_t>(node.mesh)].primitives) {
      const int count = primitive.indices >= 0
                            ? static_cast<int>(model.accessors[static_cast<std::size_t>(primitive.indices)].count)
                            : static_cast<int>(model.accessors[static_cast<std::size_t>(primitive.attributes.at("POSITION"))].count);
      if (primitive.mode == TINYGLTF_MODE_TRIANGLES) counts.triangles += count / 3;
      if (primitive.mode == TINYGLTF_MODE_LINE) counts.segments += count / 2;
      if (primitive.mode == TINYGLTF_MODE_POINTS) counts.points += count;
    }
  }
  return counts;
}

// The same counts read from the model through its interfaces: one per node
// appearance, triangles by group format, segments by line format.
bool IsHidden(QELTVisualizationSceneGraphNode* node) {
  QELTVisualizationAttributes* attributes = nullptr;
  QELTVisualizationHiddenHandle hidden;
  bool flag = false;
  return node->GetAttributes(attributes).IsSuccess() && attributes->GetHidden(hidden).IsSuccess() &&
         hidden->GetHidden(flag).IsSuccess() && flag;
}

void CountModelNode(QELTVisualizationSceneGraphNode* node, Counts& counts) {
  if (IsHidden(node)) {
    return;  // the writer leaves hidden nodes out
  }
  ++counts.nodes;
  bool draws = false;
  QELTVisualizationMeshBody* mesh = nullptr;
  QELTVisualizationWireBody* wires = nullptr;
  QELTVisualizationPointBody* points = nullptr;
  QELTVisualizationPMIBody* pmi = nullptr;
  auto segments = [](QELTVisualizationWire* wire) {
    QELTVisualizationLineDefinitionArray* line = nullptr;
    QELTVisualizationColor* colour = nullptr;
    QELTVisualizationLineDefinitionArray::QELTVisualizationLineFormat format{};
    const int* indices = nullptr;
    int count = 0;
    wire->GetLineDefinition(line, colour);
    line->GetLineDefinitionData(format, indices, count);
    return count - 1 + (qelt_io::IsClosedLineFormat(format) && count > 2 ? 1 : 0);
  };
  if (node->GetVisualizationMeshBody(mesh).IsSuccess()) {
    draws = true;
    int faces = 0, edges = 0;
    mesh->GetFaceCount(faces);
    for (int i = 0; i < faces; ++i) {
      QELTVisualizationMesh* face = nullptr;
      QELTVisualizationTessellationArray* groups = nullptr;
      QELTVisualizationColor* colour = nullptr;
      mesh->GetFace(i, face);
      face->GetMeshDefinition(groups, colour);
      int groupCount = 0;
      groups->GetTessellationCount(groupCount);
      for (int g = 0; g < groupCount; ++g) {
        QELTVisualizationTessellationArray::QELTVisualizationTessellationFormat format{};
        const int* indices = nullptr;
        int count = 0;
        groups->GetTessellationData(g, format, indices, count);
        counts.triangles += format == qelt_io::kTessellationTriangleList ? count / 3 : count - 2;
      }
    }
    mesh->GetEdgeCount(edges);
    for (int i = 0; i < edges; ++i) {
      QELTVisualizationWire* edge = nullptr;
      mesh->GetEdge(i, edge);
      counts.segments += segments(edge);
    }
  }
  if (node->GetVisualizationWireBody(wires).IsSuccess()) {
    draws = true;
    int count = 0;
    wires->GetWireCount(count);
    for (int i = 0; i < count; ++i) {
      QELTVisualizationWire* wire = nullptr;
      wires->GetWire(i, wire);
      counts.segments += segments(wire);
    }
  }
  if (node->GetVisualizationPointBody(points).IsSuccess()) {
    draws = true;
    int sets = 0;
    points->GetPointSetCount(sets);
    for (int i = 0; i < sets; ++i) {
      QELTVisualizationPoints* set = nullptr;
      const int* indices = nullptr;
      int count = 0;
      QELTVisualizationColor* colour = nullptr;
      QELTVisualizationPoints::QELTVisualizationMarkerStyle style{};
      points->GetPointSet(i, set);
      set->GetPointData(indices, count, colour, style);
      counts.points += count;
    }
  }
  if (node->GetVisualizationPMIBody(pmi).IsSuccess()) {
    int wireCount = 0, textCount = 0;
    pmi->GetWireCount(wireCount);
    pmi->GetTextCount(textCount);
    draws = draws || wireCount > 0;
    counts.texts += textCount;
    for (int i = 0; i < wireCount; ++i) {
      QELTVisualizationWire* wire = nullptr;
      pmi->GetWire(i, wire);
      counts.segments += segments(wire);
    }
  }
  counts.drawing += draws ? 1 : 0;
  int children = 0;
  node->GetChildCount(children);
  for (int i = 0; i < children; ++i) {
    QELTVisualizationSceneGraphNode* child = nullptr;
    node->GetChildAt(i, child);
    CountModelNode(child, counts);
  }
}

Counts CountModel(QELTImportedModel& model) {
  QELTVisualizationSceneGraphNode* root = nullptr;
  model.GetExporter().GetSceneRoot(root);
  Counts counts;
  CountModelNode(root, counts);
  return counts;
}

const tinygltf::Node* FindNode(const tinygltf::Model& model, const std::string& name) {
  for (const tinygltf::Node& node : model.nodes) {
    if (node.name == name) return &node;
  }
  return nullptr;
}


}  // namespace gltf_test
