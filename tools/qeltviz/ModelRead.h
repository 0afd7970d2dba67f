#ifndef QELTVIZ_MODEL_READ_H
#define QELTVIZ_MODEL_READ_H

// What `info` reads from a model, shared by its text and its JSON: the
// queries through the model's interfaces, collected into plain figures. A
// query the walk cannot go on without throws WalkFailure, which the entry
// points of ModelInfo.h turn into their failure text.

#include <functional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "QELTSceneWalk.h"
#include "QELTVisualizationRep.h"

namespace qeltviz::model {

// A query the walk cannot go on without failed; caught by the entry points.
class WalkFailure : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Throws WalkFailure naming `query` unless `result` is a success.
void Require(QELTResult result, const char* query);

using Node = QELTVisualizationSceneGraphNode;

std::string NodeName(Node* node);

// Walks the scene below `root` as every consumer does (qelt_io::WalkScene):
// enter(node, parentName) before a node's children, leave() after them. A
// scene the walk refuses (a cycle, sharing that expands past its limit), a
// child that cannot be read, or a WalkFailure thrown by `enter` ends the walk
// with a WalkFailure.
void WalkTree(Node* root, const std::function<void(const qelt_io::SceneNode&, const std::string&)>& enter,
              const std::function<void()>& leave);
std::string BodyName(QELTVisualizationBody* body);
std::string BodyPID(QELTVisualizationBody* body);

struct MeshFigures {
  long long faces = 0, edges = 0, points = 0, triangles = 0, groups = 0, indices = 0;
};

// Points are counted once per points array, however many faces share it.
MeshFigures ReadMeshFigures(QELTVisualizationMeshBody* body, std::set<const void*>& seenPointArrays);

// One wire as its points, in drawing order.
struct WirePath {
  int format = 0;
  std::vector<float> xyz;
};

WirePath ReadWire(QELTVisualizationWire* wire);
long long WirePointCount(QELTVisualizationWire* wire);

struct PointFigures {
  int sets = 0;
  long long points = 0;
};

PointFigures ReadPointFigures(QELTVisualizationPointBody* body);

struct PlacedText {
  std::string text;
  float anchor[3] = {0, 0, 0};
  float direction[3] = {0, 0, 0};
  float normal[3] = {0, 0, 0};
  bool hasHeight = false;
  float height = 0;
};

// Every text of a PMI body; the count query resolves framed texts into cells first.
std::vector<PlacedText> ReadTexts(QELTVisualizationPMIBody* body);

// The PIDs of the array; none for a null array or one without a count.
std::vector<std::string> ReadPIDs(QELTVisualizationPIDArray* pids);
std::vector<QELTVisualizationView*> ReadViews(QELTVisualizationExporter& exporter);
std::vector<QELTVisualizationCapture*> ReadCaptures(QELTVisualizationExporter& exporter);
QELTVisualizationPIDArray* AnnotationPIDs(QELTVisualizationView* view);

struct CaptureLists {
  std::vector<std::string> annotations, bodies, zracg;
};

CaptureLists ReadCaptureLists(QELTVisualizationCapture* capture);

// The scene root; WalkFailure when the exporter gives none.
Node* SceneRoot(QELTVisualizationExporter& exporter);
QELTUnit ReadUnit(QELTVisualizationExporter& exporter);

}  // namespace qeltviz::model

#endif  // QELTVIZ_MODEL_READ_H
