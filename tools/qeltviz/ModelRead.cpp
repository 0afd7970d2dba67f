// The queries `info` makes of a model, shared by its text and its JSON, and
// the exporter they read.

#include "ModelRead.h"

#include <cstdio>

#include "ModelInfo.h"
#include "QELTImportedModel.h"
#include "QELTIoConventions.h"
#include "QELTIoText.h"
#include "QELTIoVisualization.h"
#include "QELTSceneWalk.h"
#include "QELTVizUtils.h"
#include "Strings.h"

namespace qeltviz {

using qelt_io::Format;

namespace model {

namespace {

// Triangles a tessellation group draws; 0 for a format this toolkit does not define.
long long TriangleCount(int format, int indexCount) {
  // A list uses three indices for each triangle: 9 indices give 3, and a remainder is dropped, so
  // 8 give 2.
  if (format == qelt_io::kTessellationTriangleList) {
    return indexCount / 3;
  }
  // In a strip or fan the first two indices draw nothing and each further one adds a triangle, so
  // 5 indices give 3. The test keeps groups of 0 or 1 index from giving a negative count.
  if (format == qelt_io::kTessellationTriangleStrip || format == qelt_io::kTessellationTriangleFan) {
    return indexCount > 2 ? indexCount - 2 : 0;
  }
  return 0;
}
}  // namespace

// Turns a failed result into a WalkFailure naming the query and its code. Callers use it for data
// the output cannot do without; where absence is acceptable they test the result themselves or
// ignore it. The fixed buffer cuts an overlong message short.
void Require(QELTResult result, const char* query) {
  if (!result.IsSuccess()) {
    char buffer[128];
    std::snprintf(buffer, sizeof buffer, "%s failed (0x%lx)", query, static_cast<long>(result));
    throw WalkFailure(buffer);
  }
}

std::string NodeName(Node* node) {
  QELTString name;
  Require(node->GetName(name), "GetName");
  return Utf8(name);
}

namespace {

// Keeps WalkFailure out of the walk: it is carried past WalkScene and thrown
// once the walk has returned.
class TreeVisitor : public qelt_io::SceneVisitor {
 public:
  // Both callbacks are kept by reference, so they must outlive the visitor. WalkTree ensures this
  // by making the visitor a local of the call that received them.
  TreeVisitor(const std::function<void(const qelt_io::SceneNode&, const std::string&)>& enter,
              const std::function<void()>& leave)
      : m_enter(enter), m_leave(leave) {}

  Next Enter(const qelt_io::SceneNode& node) override {
    // Cuts the list back to the ancestors of this node, dropping names left by a finished branch.
    // After a leaf at depth 3 the list holds four names; entering a node at depth 2 trims it to
    // two, and the last is the parent's. At depth 0 the list is empty and the parent name is an
    // empty string.
    m_names.resize(static_cast<size_t>(node.depth));
    try {
      m_enter(node, m_names.empty() ? std::string() : m_names.back());
    } catch (const WalkFailure& failure) {
      failure_ = failure.what();
      return Next::kStop;
    }
    // Added after the callback, so that the callback still sees the parent's name at the end of
    // the list, and the children then see this one.
    m_names.push_back(node.name);
    return Next::kChildren;
  }
  // Runs outside the try block of Enter, so the leave callback must not throw WalkFailure itself.
  void Leave(const qelt_io::SceneNode&) override { m_leave(); }
  void ChildUnreadable(const qelt_io::SceneNode& parent, int index) override {
    // Keeps the first failure, which is the one reported. Nothing is returned here to stop the
    // walk, so more nodes may still be entered before WalkTree throws.
    if (failure_.empty()) {
      failure_ = Format("child %d of %s cannot be read", index, parent.path.c_str());
    }
  }

  std::string failure_;

 private:
  const std::function<void(const qelt_io::SceneNode&, const std::string&)>& m_enter;
  const std::function<void()>& m_leave;
  std::vector<std::string> m_names;  // by depth: the ancestors' names
};

}  // namespace

// Enter and leave may already have run for part of the tree when this throws, so whatever they
// built must then be discarded.
void WalkTree(Node* root, const std::function<void(const qelt_io::SceneNode&, const std::string&)>& enter,
              const std::function<void()>& leave) {
  TreeVisitor visitor(enter, leave);
  std::string refusal;
  const qelt_io::WalkEnd end = qelt_io::WalkScene(root, visitor, refusal);
  // A stop requested by Enter is let through here because its message is in the visitor, checked
  // next. Any other unfinished end is explained by the refusal text.
  if (end != qelt_io::WalkEnd::kDone && end != qelt_io::WalkEnd::kStopped) {
    throw WalkFailure(refusal);
  }
  if (!visitor.failure_.empty()) {
    throw WalkFailure(visitor.failure_);
  }
}

// Unlike NodeName, this ignores a failed query, so an unnamed body does not end the output.
// BodyPID does the same.
std::string BodyName(QELTVisualizationBody* body) {
  QELTString name;
  body->GetDisplayName(name);
  return Utf8(name);
}

std::string BodyPID(QELTVisualizationBody* body) {
  QELTString pid;
  body->GetPID(pid);
  return Utf8(pid);
}

// Points are counted once per points array, however many faces share it.
MeshFigures ReadMeshFigures(QELTVisualizationMeshBody* body, std::set<const void*>& seenPointArrays) {
  MeshFigures figures;
  int faces = 0, edges = 0;
  Require(body->GetFaceCount(faces), "GetFaceCount");
  Require(body->GetEdgeCount(edges), "GetEdgeCount");
  figures.faces = faces;
  figures.edges = edges;
  for (int i = 0; i < faces; ++i) {
    QELTVisualizationMesh* face = nullptr;
    QELTVisualizationPointsArray* points = nullptr;
    QELTVisualizationTessellationArray* tessellation = nullptr;
    QELTVisualizationColor* color = nullptr;
    Require(body->GetFace(i, face), "GetFace");
    Require(face->GetPoints(points), "GetPoints (face)");
    Require(face->GetMeshDefinition(tessellation, color), "GetMeshDefinition");
    // Arrays are told apart by address. The caller owns the set and so decides the scope: a new
    // set counts one body by itself, while a set kept across calls skips arrays counted for
    // earlier bodies.
    if (seenPointArrays.insert(points).second) {
      int count = 0;
      Require(points->GetPointCount(count), "GetPointCount");
      figures.points += count;
    }
    int groups = 0;
    Require(tessellation->GetTessellationCount(groups), "GetTessellationCount");
    figures.groups += groups;
    for (int g = 0; g < groups; ++g) {
      QELTVisualizationTessellationArray::QELTVisualizationTessellationFormat format{};
      const int* indices = nullptr;
      int size = 0;
      Require(tessellation->GetTessellationData(g, format, indices, size), "GetTessellationData");
      // Adds the raw size of each group, including groups whose format yields no triangles.
      figures.indices += size;
      figures.triangles += TriangleCount(format, size);
    }
  }
  return figures;
}

// Follows the line's indices and copies the coordinates they point to, giving the path in drawing
// order. A point used twice appears twice, so a closed loop that repeats its first index ends with
// its first point.
WirePath ReadWire(QELTVisualizationWire* wire) {
  QELTVisualizationPointsArray* pointArray = nullptr;
  QELTVisualizationLineDefinitionArray* line = nullptr;
  QELTVisualizationColor* color = nullptr;
  const float* points = nullptr;
  int pointCount = 0;
  QELTVisualizationLineDefinitionArray::QELTVisualizationLineFormat format{};
  const int* indices = nullptr;
  int count = 0;
  Require(wire->GetPoints(pointArray), "GetPoints (wire)");
  Require(pointArray->GetPoints(points, pointCount), "GetPoints (points array)");
  Require(wire->GetLineDefinition(line, color), "GetLineDefinition");
  Require(line->GetLineDefinitionData(format, indices, count), "GetLineDefinitionData");
  WirePath path;
  path.format = format;
  for (int i = 0; i < count; ++i) {
    // Indices are coordinate offsets into the points block.
    const long long offset = indices[i];
    // The block holds three floats for each point, and a whole triple must fit. With 4 points
    // there are 12 floats: offset 9 ends exactly at 12 and passes, offset 10 would need 13 and is
    // refused. The arithmetic is done in long long so that large values cannot overflow an int.
    if (offset < 0 || offset + 3 > 3LL * pointCount) {
      throw WalkFailure(Format("a wire index (%lld) lies outside its %d points", offset, pointCount));
    }
    path.xyz.insert(path.xyz.end(), points + offset, points + offset + 3);
  }
  return path;
}

// Counts the indices of the line, which equals the number of points ReadWire would return, without
// reading coordinates or checking the indices against the points block.
long long WirePointCount(QELTVisualizationWire* wire) {
  QELTVisualizationLineDefinitionArray* line = nullptr;
  QELTVisualizationColor* color = nullptr;
  QELTVisualizationLineDefinitionArray::QELTVisualizationLineFormat format{};
  const int* indices = nullptr;
  int count = 0;
  Require(wire->GetLineDefinition(line, color), "GetLineDefinition");
  Require(line->GetLineDefinitionData(format, indices, count), "GetLineDefinitionData");
  return count;
}

PointFigures ReadPointFigures(QELTVisualizationPointBody* body) {
  PointFigures figures;
  Require(body->GetPointSetCount(figures.sets), "GetPointSetCount");
  for (int i = 0; i < figures.sets; ++i) {
    QELTVisualizationPoints* pointSet = nullptr;
    const int* indices = nullptr;
    int count = 0;
    QELTVisualizationColor* color = nullptr;
    QELTVisualizationPoints::QELTVisualizationMarkerStyle style{};
    Require(body->GetPointSet(i, pointSet), "GetPointSet");
    Require(pointSet->GetPointData(indices, count, color, style), "GetPointData");
    // Sums the index counts of the sets, so a point listed in two sets counts twice.
    figures.points += count;
  }
  return figures;
}

// Every text of a PMI body; the count query resolves framed texts into cells first.
std::vector<PlacedText> ReadTexts(QELTVisualizationPMIBody* body) {
  int count = 0;
  Require(body->GetTextCount(count), "GetTextCount");
  // Sized once before the loop, so each entry matches its text's index and the reference taken
  // below stays valid.
  std::vector<PlacedText> texts(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    QELTVisualizationText* text = nullptr;
    QELTString string;
    QELTVisualizationTextProperties* properties = nullptr;
    QELTVisualizationColor* color = nullptr;
    Require(body->GetText(i, text), "GetText (PMI)");
    Require(text->GetText(string, properties, color), "GetText (text)");
    PlacedText& placed = texts[static_cast<size_t>(i)];
    placed.text = Utf8(string);
    // A text without properties keeps the initial values of PlacedText for its placement and
    // height.
    if (properties != nullptr) {
      properties->GetTextProperties(placed.anchor, placed.direction, placed.normal);
      QELTVisualizationFontHandle font;
      // The order of the two tests matters: the font handle is used only after GetFont has
      // succeeded.
      placed.hasHeight = properties->GetFont(font).IsSuccess() && font->GetTextHeight(placed.height).IsSuccess();
    }
  }
  return texts;
}

std::vector<std::string> ReadPIDs(QELTVisualizationPIDArray* pids) {
  std::vector<std::string> list;
  int count = 0;
  // No list, or a list that cannot be counted, is taken as empty. Once a count is known, an entry
  // that cannot be read is a failure, so a list is never silently shortened.
  if (pids == nullptr || !pids->GetPIDCount(count).IsSuccess()) {
    return list;
  }
  for (int i = 0; i < count; ++i) {
    QELTString pid;
    Require(pids->GetPID(i, pid), "GetPID");
    list.push_back(Utf8(pid));
  }
  return list;
}

// A model without views gives an empty list and not a failure, while a view that was counted but
// cannot be fetched throws. ReadCaptures follows the same rule.
std::vector<QELTVisualizationView*> ReadViews(QELTVisualizationExporter& exporter) {
  std::vector<QELTVisualizationView*> list;
  QELTVisualizationViewArray* views = nullptr;
  int count = 0;
  if (!exporter.GetViews(views).IsSuccess() || views == nullptr || !views->GetViewCount(count).IsSuccess()) {
    return list;
  }
  for (int i = 0; i < count; ++i) {
    QELTVisualizationView* view = nullptr;
    Require(views->GetView(i, view), "GetView");
    list.push_back(view);
  }
  return list;
}

std::vector<QELTVisualizationCapture*> ReadCaptures(QELTVisualizationExporter& exporter) {
  std::vector<QELTVisualizationCapture*> list;
  QELTVisualizationCaptureArray* captures = nullptr;
  int count = 0;
  if (!exporter.GetCaptures(captures).IsSuccess() || captures == nullptr ||
      !captures->GetCaptureCount(count).IsSuccess()) {
    return list;
  }
  for (int i = 0; i < count; ++i) {
    QELTVisualizationCapture* capture = nullptr;
    Require(captures->GetCapture(i, capture), "GetCapture");
    list.push_back(capture);
  }
  return list;
}

Node* SceneRoot(QELTVisualizationExporter& exporter) {
  Node* root = nullptr;
  Require(exporter.GetSceneRoot(root), "GetSceneRoot");
  // Success alone is not enough, since the callers walk from this node and need one to exist.
  if (root == nullptr) {
    throw WalkFailure("GetSceneRoot gave no node");
  }
  return root;
}

QELTUnit ReadUnit(QELTVisualizationExporter& exporter) {
  // Set beforehand because the query's result is ignored: if it fails without writing a unit, the
  // caller gets QELT_UNIT_NONE.
  QELTUnit unit = QELT_UNIT_NONE;
  exporter.GetVisualizationUnit(unit);
  return unit;
}

QELTVisualizationPIDArray* AnnotationPIDs(QELTVisualizationView* view) {
  // Stays null when the view offers no list, which ReadPIDs accepts.
  QELTVisualizationPIDArray* pids = nullptr;
  view->GetAnnotationPIDs(pids);
  return pids;
}

CaptureLists ReadCaptureLists(QELTVisualizationCapture* capture) {
  // All three start as null because the results of the queries are not checked; a list that is not
  // set then reads as empty.
  QELTVisualizationPIDArray *annotations = nullptr, *bodies = nullptr, *zracg = nullptr;
  capture->GetAnnotationPIDs(annotations);
  capture->GetBodyPIDs(bodies);
  capture->GetZRACGPIDs(zracg);
  return {ReadPIDs(annotations), ReadPIDs(bodies), ReadPIDs(zracg)};
}

}  // namespace model

// Reports through its return value and the failure text, not through WalkFailure, so it can be
// called outside the try block that ModelJson has. Call it before the readers above, which take
// the exporter it returns.
QELTVisualizationExporter* PrepareExporter(QELTImportedModel& model, std::string& failure) {
  QELTVisualizationExporter* exporter = qelt_io::FindVisualization(model.GetDocument());
  if (exporter == nullptr) {
    failure = "the document has no \"Visualization\" representation";
    return nullptr;
  }
  const QELTResult preprocessed = qelt_io::PreProcessVisualization(exporter);
  if (!preprocessed.IsSuccess()) {
    failure = Format("QELTVizUtils::PreProcess failed (0x%lx)", static_cast<long>(preprocessed));
    return nullptr;
  }
  return exporter;
}

}  // namespace qeltviz
