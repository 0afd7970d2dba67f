#ifndef QELT_TESTS_IO_STEP_MODEL_WALK_H
#define QELT_TESTS_IO_STEP_MODEL_WALK_H

// Reads a filled model back through the interfaces only, as a consumer would.

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "QELTImportedModel.h"
#include "QELTVisualizationRep.h"

namespace step_test {

inline std::string Utf8(const QELTString& text) {
  std::u16string units(static_cast<std::size_t>(text.length()) + 1, u'\0');
  text.convertToWideCharacter(units.data(), static_cast<int>(units.size()));
  units.resize(static_cast<std::size_t>(text.length()));
  std::string out;
  for (std::size_t i = 0; i < units.size(); ++i) {
    char32_t c = units[i];
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < units.size()) c = 0x10000 + ((c - 0xD800) << 10) + (units[++i] - 0xDC00);
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (c >> 18));
      out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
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
