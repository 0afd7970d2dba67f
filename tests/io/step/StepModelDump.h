#ifndef QELT_TESTS_IO_STEP_MODEL_DUMP_H
#define QELT_TESTS_IO_STEP_MODEL_DUMP_H

// A model's geometry as lines of text, for comparing two reads of one file:
// every node (path, name, exact transform, colour and hidden attributes, the
// bodies it shows by their order of first appearance, so that two dumps are
// equal only when the same nodes share the same bodies), then every body
// (PID, name, entity, layers) with each face (entity, colour, points,
// triangles, the exact coordinates) and edge (entity, points), the model's
// warnings; and the PMI bodies with what they apply to and where their texts
// stand.

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "StepModelWalk.h"

namespace step_test {

inline std::string Exact(double value) {
  char text[40];
  std::snprintf(text, sizeof text, "%a", value);
  return text;
}

// "#n" for the reader's entity numbers, the text of any other identifier,
// "-" for none.
inline std::string IdentifierText(QELTVisualizationEntityID* id) {
  long number = 0;
  QELTString text;
  if (!id) return "-";
  if (id->GetLongEntityID(number).IsSuccess()) return "#" + std::to_string(number);
  return id->GetStringEntityID(text).IsSuccess() ? Utf8(text) : "-";
}

inline std::string EntityOf(QELTVisualizationData* data) {
  QELTVisualizationEntityID* id = nullptr;
  return data && data->GetEntityID(id).IsSuccess() ? IdentifierText(id) : "-";
}

inline std::string BodyEntityOf(QELTVisualizationBody* body) {
  QELTVisualizationEntityID* id = nullptr;
  return body->GetEntityID(id).IsSuccess() ? IdentifierText(id) : "-";
}

inline std::string ColourOf(QELTVisualizationColor* colour) {
  unsigned short rgb[3] = {0, 0, 0};
  unsigned short alpha = 0;
  if (!colour || !colour->GetRGBColor(rgb).IsSuccess()) return "none";
  colour->GetAlpha(alpha);
  return std::to_string(rgb[0]) + "," + std::to_string(rgb[1]) + "," + std::to_string(rgb[2]) + "," +
         std::to_string(alpha);
}

inline std::string NodeAttributes(QELTVisualizationSceneGraphNode* node) {
  QELTVisualizationAttributes* attributes = nullptr;
  if (!node->GetAttributes(attributes).IsSuccess() || !attributes) return "no attributes";
  QELTVisualizationColorHandle colour;
  QELTVisualizationHiddenHandle hidden;
  bool flag = false;
  const std::string shown = attributes->GetHidden(hidden).IsSuccess() && hidden->GetHidden(flag).IsSuccess() && flag
                                ? "hidden"
                                : "shown";
  return "colour " + (attributes->GetColor(colour).IsSuccess() ? ColourOf(colour) : std::string("none")) + " " +
         shown;
}

inline std::string TransformOf(QELTVisualizationSceneGraphNode* node) {
  QELTVisualizationTransform* transform = nullptr;
  if (!node->GetTransform(transform).IsSuccess() || !transform) return "no transform";
  float matrix[3][3];
  float translation[3];
  transform->GetTransform(matrix, translation);
  std::string text;
  for (int row = 0; row < 3; ++row) {
    for (int column = 0; column < 3; ++column) text += Exact(matrix[row][column]) + " ";
    text += "| " + Exact(translation[row]) + "; ";
  }
  return text;
}

inline std::string PointsOf(QELTVisualizationPointsArray* points) {
  const float* xyz = nullptr;
  int count = 0;
  if (points) points->GetPoints(xyz, count);
  std::string text = std::to_string(count) + " points";
  for (int i = 0; i < 3 * count; ++i) text += " " + Exact(xyz[i]);
  return text;
}

inline void DumpBody(QELTImportedModel& model, QELTVisualizationBody* body, const std::string& kind,
                     std::vector<std::string>& lines) {
  QELTString pid;
  QELTString name;
  body->GetPID(pid);
  body->GetDisplayName(name);
  std::string layers;
  if (const std::vector<std::string>* found = model.FindLayers(Utf8(pid))) {
    for (const std::string& layer : *found) layers += layer + ";";
  }
  lines.push_back(kind + " " + Utf8(pid) + " '" + Utf8(name) + "' entity " + BodyEntityOf(body) + " layers " + layers);
}

inline std::vector<std::string> DumpGeometry(QELTImportedModel& model) {
  std::vector<std::string> lines;
  std::map<QELTVisualizationMeshBody*, std::size_t> meshes;
  std::map<QELTVisualizationWireBody*, std::size_t> wires;
  std::vector<QELTVisualizationMeshBody*> meshOrder;
  std::vector<QELTVisualizationWireBody*> wireOrder;
  QELTVisualizationSceneGraphNode* geometry = Child(SceneRoot(model), "Geometry");
  // Paths by node, built as the walk goes down.
  std::map<QELTVisualizationSceneGraphNode*, std::string> paths{{geometry, "Geometry"}};
  for (QELTVisualizationSceneGraphNode* node : Subtree(geometry)) {
    const std::string& path = paths[node];
    for (QELTVisualizationSceneGraphNode* child : Children(node)) paths[child] = path + "/" + NodeName(child);
    std::string line = path + " : " + TransformOf(node) + " " + NodeAttributes(node);
    QELTVisualizationMeshBody* mesh = nullptr;
    if (node->GetVisualizationMeshBody(mesh).IsSuccess() && mesh) {
      auto [at, added] = meshes.emplace(mesh, meshOrder.size());
      if (added) meshOrder.push_back(mesh);
      line += " mesh " + std::to_string(at->second);
    }
    QELTVisualizationWireBody* wire = nullptr;
    if (node->GetVisualizationWireBody(wire).IsSuccess() && wire) {
      auto [at, added] = wires.emplace(wire, wireOrder.size());
      if (added) wireOrder.push_back(wire);
      line += " wires " + std::to_string(at->second);
    }
    lines.push_back(line);
  }
  for (QELTVisualizationMeshBody* body : meshOrder) {
    DumpBody(model, body, "mesh", lines);
    for (QELTVisualizationMesh* face : Faces(body)) {
      QELTVisualizationPointsArray* points = nullptr;
      face->GetPoints(points);
      QELTVisualizationTessellationArray* groups = nullptr;
      QELTVisualizationColor* colour = nullptr;
      face->GetMeshDefinition(groups, colour);
      lines.push_back("  face " + EntityOf(face) + " colour " + ColourOf(colour) + " " +
                      std::to_string(TriangleCount(face)) + " triangles " + PointsOf(points));
    }
    for (QELTVisualizationWire* edge : Edges(body)) {
      QELTVisualizationPointsArray* points = nullptr;
      edge->GetPoints(points);
      lines.push_back("  edge " + EntityOf(edge) + " on " + std::to_string(PointCount(points)) + " points");
    }
  }
  for (QELTVisualizationWireBody* body : wireOrder) {
    DumpBody(model, body, "wires", lines);
    for (int i = 0; i < WireCount(body); ++i) {
      QELTVisualizationWire* wire = nullptr;
      body->GetWire(i, wire);
      QELTVisualizationPointsArray* points = nullptr;
      if (wire) wire->GetPoints(points);
      lines.push_back("  wire " + EntityOf(wire) + " " + PointsOf(points));
    }
  }
  for (const std::string& warning : model.GetWarnings()) lines.push_back("warning " + warning);
  return lines;
}

// Every PMI body: PID, name, what it applies to, each text with its exact
// anchor.
inline std::vector<std::string> DumpPmi(QELTImportedModel& model) {
  std::vector<std::string> lines;
  for (QELTVisualizationPMIBody* body : PmiBodies(Child(SceneRoot(model), "PMI"))) {
    DumpBody(model, body, "pmi", lines);
    QELTString pid;
    body->GetPID(pid);
    std::string appliesTo;
    if (const std::vector<std::string>* items = model.FindAppliesTo(Utf8(pid))) {
      for (const std::string& item : *items) appliesTo += item + ";";
    }
    lines.push_back("  applies to " + appliesTo);
    int count = 0;
    body->GetTextCount(count);
    for (int i = 0; i < count; ++i) {
      QELTVisualizationText* text = nullptr;
      QELTString string;
      QELTVisualizationTextProperties* properties = nullptr;
      QELTVisualizationColor* colour = nullptr;
      float anchor[3] = {0, 0, 0};
      float direction[3] = {0, 0, 0};
      float normal[3] = {0, 0, 0};
      if (!body->GetText(i, text).IsSuccess() || !text->GetText(string, properties, colour).IsSuccess()) continue;
      if (properties) properties->GetTextProperties(anchor, direction, normal);
      lines.push_back("  text '" + Utf8(string) + "' at " + Exact(anchor[0]) + " " + Exact(anchor[1]) + " " +
                      Exact(anchor[2]));
    }
  }
  return lines;
}

}  // namespace step_test

#endif  // QELT_TESTS_IO_STEP_MODEL_DUMP_H
