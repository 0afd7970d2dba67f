// `info` as a tree of text: unit, nodes with attributes, placement and
// bodies, then views and captures.

#include <algorithm>
#include <string>
#include <vector>

#include "ModelInfo.h"
#include "ModelRead.h"
#include "QELTImportedModel.h"
#include "QELTIoConventions.h"
#include "QELTIoText.h"
#include "QELTIoVisualization.h"
#include "QELTVisualizationRep.h"
#include "Strings.h"

namespace qeltviz {

namespace {

using namespace model;
using qelt_io::Format;

std::string Triple(const float* v) { return Format("(%g, %g, %g)", v[0], v[1], v[2]); }

std::string Count(long long n, const char* noun) { return Format("%lld %s%s", n, noun, n == 1 ? "" : "s"); }

// One line of the text form; names from the file come escaped (TerminalText).
// Past kDeepestIndent levels the line says its depth instead of growing, so a
// very deep tree's text stays linear in its size.
constexpr int kDeepestIndent = 32;

void Line(std::string& out, int depth, const std::string& text) {
  out.append(static_cast<size_t>(2 * std::min(depth, kDeepestIndent)), ' ');
  if (depth > kDeepestIndent) {
    out += Format("[depth %d] ", depth);
  }
  out += TerminalText(text);
  out += '\n';
}

// The layers the reader kept for the body, "" when none.
std::string LayerText(const QELTImportedModel& model, const std::string& pid) {
  const std::vector<std::string>* layers = pid.empty() ? nullptr : model.FindLayers(pid);
  if (layers == nullptr || layers->empty()) {
    return "";
  }
  std::string text = layers->size() == 1 ? ", layer " : ", layers ";
  for (size_t i = 0; i < layers->size(); ++i) {
    text += (i ? ", " : "") + (*layers)[i];
  }
  return text;
}

// "NAME" PID P, kind, layers: each part only where the model has it.
std::string BodyHeader(QELTVisualizationBody* body, const QELTImportedModel& model) {
  const std::string pid = BodyPID(body);
  const std::string name = BodyName(body);
  const char* kind = body->IsPart() ? ", part" : body->IsConstruction() ? ", construction" : "";
  return (name.empty() ? std::string("(no name)") : "\"" + name + "\"") + (pid.empty() ? "" : " PID " + pid) + kind +
         LayerText(model, pid);
}

void DescribeAttributes(Node* node, int depth, std::string& out) {
  QELTVisualizationAttributes* attributes = nullptr;
  if (!node->GetAttributes(attributes).IsSuccess() || attributes == nullptr) {
    return;
  }
  std::string text = "attributes:";
  QELTVisualizationColorHandle color;
  unsigned short rgb[3] = {0, 0, 0};
  if (attributes->GetColor(color).IsSuccess() && color->GetRGBColor(rgb).IsSuccess()) {
    text += Format(" color %u,%u,%u", rgb[0], rgb[1], rgb[2]);
  }
  QELTVisualizationHiddenHandle hidden;
  bool isHidden = false;
  if (attributes->GetHidden(hidden).IsSuccess() && hidden->GetHidden(isHidden).IsSuccess()) {
    text += isHidden ? " hidden" : " shown";
  }
  Line(out, depth, text);
}

// The parts of a bounding volume that are set: its box, its sphere or both.
// A part with a value that is not finite or beyond 1e15 is named, not
// printed: no consumer can show it.
std::string BoundingVolumeText(QELTVisualizationBoundingVolume& volume) {
  constexpr const char* kBeyond = " not finite or beyond 1e15, left out";
  float lower[3], upper[3], centre[3], radius = 0;
  std::string text;
  if (volume.GetBoundingBox(lower, upper).IsSuccess()) {
    text = "bounding box" + (qelt_io::IsShowablePoint(lower) && qelt_io::IsShowablePoint(upper)
                                 ? " " + Triple(lower) + " - " + Triple(upper)
                                 : std::string(kBeyond));
  }
  if (volume.GetBoundingSphere(centre, radius).IsSuccess()) {
    text += text.empty() ? "bounding sphere" : ", sphere";
    text += qelt_io::IsShowablePoint(centre) && qelt_io::IsShowable(radius)
                ? " " + Triple(centre) + Format(" r %.2f", radius)
                : std::string(kBeyond);
  }
  return text;
}

void DescribePlacement(Node* node, int depth, std::string& out) {
  QELTVisualizationTransform* transform = nullptr;
  if (node->GetTransform(transform).IsSuccess() && transform != nullptr) {
    float matrix[3][3];
    float translation[3];
    Require(transform->GetTransform(matrix, translation), "GetTransform");
    Line(out, depth,
         "transform: rows " + Triple(matrix[0]) + " " + Triple(matrix[1]) + " " + Triple(matrix[2]) + ", translation " +
             Triple(translation));
  }
  QELTVisualizationBoundingVolume* volume = nullptr;
  if (node->GetBoundingVolume(volume).IsSuccess() && volume != nullptr) {
    const std::string parts = BoundingVolumeText(*volume);
    if (!parts.empty()) Line(out, depth, parts);
  }
}

void DescribeBodies(Node* node, int depth, const QELTImportedModel& model, std::string& out) {
  QELTVisualizationMeshBody* mesh = nullptr;
  QELTVisualizationWireBody* wire = nullptr;
  QELTVisualizationPointBody* point = nullptr;
  QELTVisualizationPMIBody* pmi = nullptr;
  if (node->GetVisualizationMeshBody(mesh).IsSuccess() && mesh != nullptr) {
    std::set<const void*> seen;
    const MeshFigures f = ReadMeshFigures(mesh, seen);
    Line(out, depth,
         "mesh body " + BodyHeader(mesh, model) + ": " + Count(f.faces, "face") + " (" + Count(f.points, "point") +
             ", " + Count(f.groups, "tessellation group") + ", " + Format("%lld indices", f.indices) + "), " +
             Count(f.edges, "edge"));
  }
  if (node->GetVisualizationWireBody(wire).IsSuccess() && wire != nullptr) {
    int wires = 0;
    long long points = 0;
    Require(wire->GetWireCount(wires), "GetWireCount");
    for (int i = 0; i < wires; ++i) {
      QELTVisualizationWire* one = nullptr;
      Require(wire->GetWire(i, one), "GetWire");
      points += WirePointCount(one);
    }
    Line(out, depth,
         "wire body " + BodyHeader(wire, model) + ": " + Count(wires, "wire") + ", " + Count(points, "point"));
  }
  if (node->GetVisualizationPointBody(point).IsSuccess() && point != nullptr) {
    const PointFigures f = ReadPointFigures(point);
    Line(
        out, depth,
        "point body " + BodyHeader(point, model) + ": " + Count(f.sets, "point set") + ", " + Count(f.points, "point"));
  }
  if (node->GetVisualizationPMIBody(pmi).IsSuccess() && pmi != nullptr) {
    int wires = 0;
    Require(pmi->GetWireCount(wires), "GetWireCount (PMI)");
    const std::vector<PlacedText> texts = ReadTexts(pmi);
    Line(out, depth,
         "PMI body " + BodyHeader(pmi, model) + ": " + Count(wires, "wire") + ", " +
             Count(static_cast<long long>(texts.size()), "text"));
    for (size_t i = 0; i < texts.size(); ++i) {
      Line(out, depth + 1, Format("text %zu \"%s\" at ", i, texts[i].text.c_str()) + Triple(texts[i].anchor));
    }
  }
}

std::string PIDText(const std::vector<std::string>& pids) {
  std::string text;
  for (size_t i = 0; i < pids.size(); ++i) {
    text += (i ? ", " : "") + pids[i];
  }
  return text;
}

// "; annotations A, B; bodies C": each list that is not empty, every one
// after `lead`.
std::string ListsText(const std::vector<std::pair<const char*, std::vector<std::string>>>& lists, const char* lead) {
  std::string text;
  for (const auto& [title, pids] : lists) {
    if (!pids.empty()) {
      text += (text.empty() ? std::string(lead) : std::string("; ")) + title + " " + PIDText(pids);
    }
  }
  return text;
}

void DescribeViews(QELTVisualizationExporter& exporter, std::string& out) {
  for (QELTVisualizationView* view : ReadViews(exporter)) {
    QELTString name;
    float point[3] = {0, 0, 0}, first[3] = {0, 0, 0}, second[3] = {0, 0, 0};
    view->GetDisplayName(name);
    const bool axis = view->GetViewAxis(point, first, second).IsSuccess();
    Line(out, 1,
         "view \"" + Utf8(name) + "\": " +
             (axis ? "axis at " + Triple(point) + " along " + Triple(first) + " and " + Triple(second)
                   : std::string("no axis")) +
             ListsText({{"annotations", ReadPIDs(AnnotationPIDs(view))}}, "; "));
  }
}

std::string DescribeCamera(QELTVisualizationCapture* capture) {
  QELTVisualizationCamera* camera = nullptr;
  if (!capture->GetCamera(camera).IsSuccess() || camera == nullptr) {
    return "no camera";
  }
  QELTString name;
  camera->GetCameraName(name);
  const std::string text = Utf8(name);
  const std::string named = text.empty() ? "camera" : "camera \"" + text + "\"";
  float zoom = 0, angle = 0;
  if (camera->GetOrthographicZoomFactor(zoom).IsSuccess()) {
    return named + Format(" orthographic, zoom %g", zoom);
  }
  if (camera->GetPerspectiveViewAngle(angle).IsSuccess()) {
    return named + Format(" perspective, view angle %g", angle);
  }
  return named + " without projection";
}

void DescribeCaptures(QELTVisualizationExporter& exporter, std::string& out) {
  for (QELTVisualizationCapture* capture : ReadCaptures(exporter)) {
    QELTString name;
    bool active = false;
    float a = 0, b = 0, c = 0, d = 0;
    capture->GetDisplayName(name);
    capture->GetIsActive(active);
    Line(out, 1, "capture \"" + Utf8(name) + "\"" + (active ? " (active)" : "") + ": " + DescribeCamera(capture));
    if (capture->GetClippingPlaneCoefficients(a, b, c, d).IsSuccess()) {
      Line(out, 2, Format("clipping plane %gx %+gy %+gz %+g = 0", a, b, c, d));
    }
    const CaptureLists lists = ReadCaptureLists(capture);
    const std::string shown =
        ListsText({{"annotations", lists.annotations}, {"bodies", lists.bodies}, {"ZRACG bodies", lists.zracg}}, "") +
        (capture->GetManagesGeometry() ? "; manages geometry" : "");
    if (!shown.empty()) {
      Line(out, 2, shown.substr(shown.rfind("; ", 0) == 0 ? 2 : 0));
    }
  }
}
}  // namespace

bool DescribeModel(const QELTImportedModel& model, QELTVisualizationExporter& exporter, std::string& text,
                   std::string& failure) {
  try {
    std::string out;
    const QELTUnit unit = ReadUnit(exporter);
    Line(out, 0, Format("unit: %s", UnitName(unit)));
    Line(out, 0, "scene:");
    WalkTree(
        SceneRoot(exporter),
        [&](const qelt_io::SceneNode& entered, const std::string&) {
          Node* node = entered.node;
          const int depth = entered.depth;
          bool leaf = false;
          Require(node->IsLeaf(leaf), "IsLeaf");
          Line(out, depth, NodeName(node) + (leaf ? "" : "/"));
          DescribeAttributes(node, depth + 1, out);
          DescribePlacement(node, depth + 1, out);
          DescribeBodies(node, depth + 1, model, out);
        },
        [] {});
    Line(out, 0, "views and captures:");
    const size_t before = out.size();
    DescribeViews(exporter, out);
    DescribeCaptures(exporter, out);
    if (out.size() == before) {
      Line(out, 1, "none");
    }
    text = std::move(out);
    return true;
  } catch (const WalkFailure& walk) {
    failure = walk.what();
    return false;
  }
}

}  // namespace qeltviz
