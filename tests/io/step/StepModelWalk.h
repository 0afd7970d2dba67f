#ifndef QELT_TESTS_IO_STEP_MODEL_WALK_H
#define QELT_TESTS_IO_STEP_MODEL_WALK_H

// Reads a filled model back through the interfaces only, as a consumer would.

#include <cctype>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "QELTImportedModel.h"
#include "QELTIoText.h"
#include "QELTStepReader.h"
#include "QELTVisualizationRep.h"

namespace step_test {

inline std::string Utf8(const QELTString& text) { return qelt_io::ToUtf8(text); }

// A sample file's name as a test name: "nist_ctc_03_asme1_ap242-e2.stp" gives
// "nist_ctc_03_asme1_ap242_e2".
inline std::string SampleTestName(const char* file) {
  std::string name = file;
  name = name.substr(0, name.find('.'));
  for (char& c : name) c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
  return name;
}

// A sample file read once per test program with the default options, so
// that suites reading the same file share one read (reads are slow under
// the sanitizers). `message` gets the reader's message of that read.
inline QELTImportedModel& SampleModel(const char* path, std::string& message) {
  static std::map<std::string, std::pair<std::unique_ptr<QELTImportedModel>, std::string>> models;
  auto& slot = models[path];
  if (!slot.first) {
    slot.first = std::make_unique<QELTImportedModel>();
    QELTStepReader::Read(path, QELTStepReaderOptions(), *slot.first, slot.second);
  }
  message = slot.second;
  return *slot.first;
}

inline std::string NodeName(QELTVisualizationSceneGraphNode* node) {
  QELTString name;
  node->GetName(name);
  return Utf8(name);
}

inline QELTVisualizationSceneGraphNode* SceneRoot(QELTImportedModel& model) {
  QELTVisualizationSceneGraphNode* root = nullptr;
  model.GetExporter().GetSceneRoot(root);
  return root;
}

// The child of `node` called `name`, or null.
inline QELTVisualizationSceneGraphNode* Child(QELTVisualizationSceneGraphNode* node, const std::string& name) {
  if (!node) return nullptr;
  int count = 0;
  node->GetChildCount(count);
  for (int i = 0; i < count; ++i) {
    QELTVisualizationSceneGraphNode* child = nullptr;
    node->GetChildAt(i, child);
    if (NodeName(child) == name) return child;
  }
  return nullptr;
}

inline std::vector<QELTVisualizationSceneGraphNode*> Children(QELTVisualizationSceneGraphNode* node) {
  std::vector<QELTVisualizationSceneGraphNode*> children;
  int count = 0;
  if (node) node->GetChildCount(count);
  for (int i = 0; i < count; ++i) {
    QELTVisualizationSceneGraphNode* child = nullptr;
    node->GetChildAt(i, child);
    children.push_back(child);
  }
  return children;
}

// Every node below `top` (itself included), depth first, in child order.
inline std::vector<QELTVisualizationSceneGraphNode*> Subtree(QELTVisualizationSceneGraphNode* top) {
  std::vector<QELTVisualizationSceneGraphNode*> nodes;
  std::vector<QELTVisualizationSceneGraphNode*> pending{top};
  while (!pending.empty()) {
    QELTVisualizationSceneGraphNode* node = pending.back();
    pending.pop_back();
    if (!node) continue;
    nodes.push_back(node);
    std::vector<QELTVisualizationSceneGraphNode*> children = Children(node);
    for (auto it = children.rbegin(); it != children.rend(); ++it) pending.push_back(*it);
  }
  return nodes;
}

template <typename Body>
std::vector<Body*> DistinctBodies(QELTVisualizationSceneGraphNode* top,
                                  QELTResult (QELTVisualizationSceneGraphNode::*get)(Body*&) const) {
  std::vector<Body*> bodies;
  std::set<Body*> seen;
  for (QELTVisualizationSceneGraphNode* node : Subtree(top)) {
    Body* body = nullptr;
    if ((node->*get)(body).IsSuccess() && seen.insert(body).second) bodies.push_back(body);
  }
  return bodies;
}

inline std::vector<QELTVisualizationMeshBody*> MeshBodies(QELTVisualizationSceneGraphNode* top) {
  return DistinctBodies<QELTVisualizationMeshBody>(top, &QELTVisualizationSceneGraphNode::GetVisualizationMeshBody);
}
inline std::vector<QELTVisualizationWireBody*> WireBodies(QELTVisualizationSceneGraphNode* top) {
  return DistinctBodies<QELTVisualizationWireBody>(top, &QELTVisualizationSceneGraphNode::GetVisualizationWireBody);
}
inline std::vector<QELTVisualizationPMIBody*> PmiBodies(QELTVisualizationSceneGraphNode* top) {
  return DistinctBodies<QELTVisualizationPMIBody>(top, &QELTVisualizationSceneGraphNode::GetVisualizationPMIBody);
}

inline std::vector<QELTVisualizationMesh*> Faces(QELTVisualizationMeshBody* body) {
  std::vector<QELTVisualizationMesh*> faces;
  int count = 0;
  body->GetFaceCount(count);
  for (int i = 0; i < count; ++i) {
    QELTVisualizationMesh* face = nullptr;
    body->GetFace(i, face);
    faces.push_back(face);
  }
  return faces;
}

inline std::vector<QELTVisualizationWire*> Edges(QELTVisualizationMeshBody* body) {
  std::vector<QELTVisualizationWire*> edges;
  int count = 0;
  body->GetEdgeCount(count);
  for (int i = 0; i < count; ++i) {
    QELTVisualizationWire* edge = nullptr;
    body->GetEdge(i, edge);
    edges.push_back(edge);
  }
  return edges;
}

inline int WireCount(QELTVisualizationWireBody* body) {
  int count = 0;
  body->GetWireCount(count);
  return count;
}

inline int PointCount(QELTVisualizationPointsArray* points) {
  const float* data = nullptr;
  int count = 0;
  if (points) points->GetPoints(data, count);
  return count;
}

// Triangle count of the face's triangle-list groups.
inline int TriangleCount(QELTVisualizationMesh* face) {
  QELTVisualizationTessellationArray* groups = nullptr;
  QELTVisualizationColor* color = nullptr;
  face->GetMeshDefinition(groups, color);
  int triangles = 0;
  int groupCount = 0;
  if (groups) groups->GetTessellationCount(groupCount);
  for (int g = 0; g < groupCount; ++g) {
    QELTVisualizationTessellationArray::QELTVisualizationTessellationFormat format{};
    const int* indices = nullptr;
    int count = 0;
    groups->GetTessellationData(g, format, indices, count);
    triangles += count / 3;
  }
  return triangles;
}

}  // namespace step_test

#endif  // QELT_TESTS_IO_STEP_MODEL_WALK_H
