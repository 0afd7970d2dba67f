#include "ModelInfo.h"

#include <cstdio>
#include <map>
#include <set>
#include <stdexcept>
#include <vector>

#include "JsonWriter.h"
#include "QELTImportedModel.h"
#include "QELTIoConventions.h"
#include "QELTIoText.h"
#include "QELTIoVisualization.h"
#include "QELTVisualizationRep.h"
#include "QELTVizUtils.h"
#include "Strings.h"

namespace qeltviz {

namespace {

// A query the walk cannot go on without failed; caught by the entry points.
class WalkFailure : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

void Require(QELTResult result, const char* query) {
  if (!result.IsSuccess()) {
    char buffer[128];
    std::snprintf(buffer, sizeof buffer, "%s failed (0x%lx)", query, static_cast<long>(result));
    throw WalkFailure(buffer);
  }
}

using qelt_io::Format;

std::string Triple(const float* v) { return Format("(%g, %g, %g)", v[0], v[1], v[2]); }

std::string Count(long long n, const char* noun) { return Format("%lld %s%s", n, noun, n == 1 ? "" : "s"); }

using Node = QELTVisualizationSceneGraphNode;

std::string NodeName(Node* node) {
  QELTString name;
  Require(node->GetName(name), "GetName");
  return Utf8(name);
}

std::vector<Node*> Children(Node* node) {
  int count = 0;
  Require(node->GetChildCount(count), "GetChildCount");
  std::vector<Node*> children;
  for (int i = 0; i < count; ++i) {
    Node* child = nullptr;
    Require(node->GetChildAt(i, child), "GetChildAt");
    children.push_back(child);
  }
  return children;
}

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

// Triangles a tessellation group draws; 0 for a format this toolkit does not define.
long long TriangleCount(int format, int indexCount) {
  if (format == qelt_io::kTessellationTriangleList) {
    return indexCount / 3;
  }
  if (format == qelt_io::kTessellationTriangleStrip || format == qelt_io::kTessellationTriangleFan) {
    return indexCount > 2 ? indexCount - 2 : 0;
  }
  return 0;
}

struct MeshFigures {
  long long faces = 0, edges = 0, points = 0, triangles = 0, groups = 0, indices = 0;
};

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
      figures.indices += size;
      figures.triangles += TriangleCount(format, size);
    }
  }
  return figures;
}

// One wire as its points, in drawing order.
struct WirePath {
  int format = 0;
  std::vector<float> xyz;
};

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
    if (offset < 0 || offset + 3 > 3LL * pointCount) {
      throw WalkFailure(Format("a wire index (%lld) lies outside its %d points", offset, pointCount));
    }
    path.xyz.insert(path.xyz.end(), points + offset, points + offset + 3);
  }
  return path;
}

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

struct PointFigures {
  int sets = 0;
  long long points = 0;
};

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
    figures.points += count;
  }
  return figures;
}

struct PlacedText {
  std::string text;
  float anchor[3] = {0, 0, 0};
  float direction[3] = {0, 0, 0};
  float normal[3] = {0, 0, 0};
  bool hasHeight = false;
  float height = 0;
};

// Every text of a PMI body; the count query resolves framed texts into cells first.
std::vector<PlacedText> ReadTexts(QELTVisualizationPMIBody* body) {
  int count = 0;
  Require(body->GetTextCount(count), "GetTextCount");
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
    if (properties != nullptr) {
      properties->GetTextProperties(placed.anchor, placed.direction, placed.normal);
      QELTVisualizationFontHandle font;
      placed.hasHeight = properties->GetFont(font).IsSuccess() && font->GetTextHeight(placed.height).IsSuccess();
    }
  }
  return texts;
}

std::vector<std::string> ReadPIDs(QELTVisualizationPIDArray* pids) {
  std::vector<std::string> list;
  int count = 0;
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
  if (root == nullptr) {
    throw WalkFailure("GetSceneRoot gave no node");
  }
  return root;
}

QELTUnit ReadUnit(QELTVisualizationExporter& exporter) {
  QELTUnit unit = QELT_UNIT_NONE;
  exporter.GetVisualizationUnit(unit);
  return unit;
}

// ---------------------------------------------------------------------------
// The tree as text

void Line(std::string& out, int depth, const std::string& text) {
  out.append(static_cast<size_t>(2 * depth), ' ');
  out += text;
  out += '\n';
}

std::string BodyHeader(QELTVisualizationBody* body) {
  const std::string pid = BodyPID(body);
  const char* kind = body->IsPart() ? ", part" : body->IsConstruction() ? ", construction" : "";
  return "\"" + BodyName(body) + "\" PID " + (pid.empty() ? "-" : pid) + kind;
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
    float lower[3], upper[3], centre[3], radius = 0;
    if (volume->GetBoundingBox(lower, upper).IsSuccess() && volume->GetBoundingSphere(centre, radius).IsSuccess()) {
      Line(out, depth,
           "bounding box " + Triple(lower) + " - " + Triple(upper) + ", sphere " + Triple(centre) +
               Format(" r %.2f", radius));
    }
  }
}

void DescribeBodies(Node* node, int depth, std::string& out) {
  QELTVisualizationMeshBody* mesh = nullptr;
  QELTVisualizationWireBody* wire = nullptr;
  QELTVisualizationPointBody* point = nullptr;
  QELTVisualizationPMIBody* pmi = nullptr;
  if (node->GetVisualizationMeshBody(mesh).IsSuccess() && mesh != nullptr) {
    std::set<const void*> seen;
    const MeshFigures f = ReadMeshFigures(mesh, seen);
    Line(out, depth,
         "mesh body " + BodyHeader(mesh) + ": " + Count(f.faces, "face") + " (" + Count(f.points, "point") + ", " +
             Count(f.groups, "tessellation group") + ", " + Format("%lld indices", f.indices) + "), " +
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
    Line(out, depth, "wire body " + BodyHeader(wire) + ": " + Count(wires, "wire") + ", " + Count(points, "point"));
  }
  if (node->GetVisualizationPointBody(point).IsSuccess() && point != nullptr) {
    const PointFigures f = ReadPointFigures(point);
    Line(out, depth,
         "point body " + BodyHeader(point) + ": " + Count(f.sets, "point set") + ", " + Count(f.points, "point"));
  }
  if (node->GetVisualizationPMIBody(pmi).IsSuccess() && pmi != nullptr) {
    int wires = 0;
    Require(pmi->GetWireCount(wires), "GetWireCount (PMI)");
    const std::vector<PlacedText> texts = ReadTexts(pmi);
    Line(out, depth,
         "PMI body " + BodyHeader(pmi) + ": " + Count(wires, "wire") + ", " +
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

QELTVisualizationPIDArray* AnnotationPIDs(QELTVisualizationView* view) {
  QELTVisualizationPIDArray* pids = nullptr;
  view->GetAnnotationPIDs(pids);
  return pids;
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
             "; annotations " + PIDText(ReadPIDs(AnnotationPIDs(view))));
  }
}

struct CaptureLists {
  std::vector<std::string> annotations, bodies, zracg;
};

CaptureLists ReadCaptureLists(QELTVisualizationCapture* capture) {
  QELTVisualizationPIDArray *annotations = nullptr, *bodies = nullptr, *zracg = nullptr;
  capture->GetAnnotationPIDs(annotations);
  capture->GetBodyPIDs(bodies);
  capture->GetZRACGPIDs(zracg);
  return {ReadPIDs(annotations), ReadPIDs(bodies), ReadPIDs(zracg)};
}

std::string DescribeCamera(QELTVisualizationCapture* capture) {
  QELTVisualizationCamera* camera = nullptr;
  if (!capture->GetCamera(camera).IsSuccess() || camera == nullptr) {
    return "no camera";
  }
  QELTString name;
  camera->GetCameraName(name);
  float zoom = 0, angle = 0;
  if (camera->GetOrthographicZoomFactor(zoom).IsSuccess()) {
    return "camera \"" + Utf8(name) + Format("\" orthographic, zoom %g", zoom);
  }
  if (camera->GetPerspectiveViewAngle(angle).IsSuccess()) {
    return "camera \"" + Utf8(name) + Format("\" perspective, view angle %g", angle);
  }
  return "camera \"" + Utf8(name) + "\" without projection";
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
    Line(out, 2,
         "annotations " + PIDText(lists.annotations) + "; bodies " + PIDText(lists.bodies) + "; ZRA construction " +
             PIDText(lists.zracg) + (capture->GetManagesGeometry() ? "; manages geometry" : ""));
  }
}

// ---------------------------------------------------------------------------
// JSON

struct Counts {
  long long nodes = 0, meshBodies = 0, faces = 0, points = 0, triangles = 0, edges = 0, wires = 0, pmiBodies = 0,
            texts = 0;
};

struct PmiEntry {
  QELTVisualizationPMIBody* body;
  std::string group;
};

class JsonWalk {
 public:
  JsonWalk(QELTImportedModel& model, QELTVisualizationExporter& exporter) : m_model(model), m_exporter(exporter) {}

  std::string Run(const std::string& file) {
    Node* root = SceneRoot(m_exporter);
    JsonWriter tree;
    WriteTree(root, tree);
    JsonWriter pmi;
    WritePmi(pmi);
    JsonWriter views;
    WriteViews(views);
    JsonWriter captures;
    WriteCaptures(captures);

    JsonWriter json;
    json.BeginObject();
    json.Key("file");
    json.String(file);
    json.Key("unit");
    json.String(UnitName(ReadUnit(m_exporter)));
    json.Key("counts");
    WriteCounts(json);
    json.Key("tree");
    json.Embed(tree.Text());
    json.Key("pmi");
    json.Embed(pmi.Text());
    json.Key("views");
    json.Embed(views.Text());
    json.Key("captures");
    json.Embed(captures.Text());
    json.EndObject();
    return json.Text();
  }

 private:
  struct Frame {
    Node* node;
    std::string name;
    std::vector<Node*> children;
    size_t next;
  };

  // Depth first with an explicit stack: a node's object stays open while its
  // children are written.
  void WriteTree(Node* root, JsonWriter& json) {
    json.BeginArray();
    std::vector<Frame> stack;
    Open(root, "", json, stack);
    while (!stack.empty()) {
      Frame& top = stack.back();
      if (top.next < top.children.size()) {
        Node* child = top.children[top.next++];
        const std::string parentName = top.name;
        Open(child, parentName, json, stack);
        continue;
      }
      json.EndArray();
      json.EndObject();
      stack.pop_back();
    }
    json.EndArray();
  }

  void Open(Node* node, const std::string& parentName, JsonWriter& json, std::vector<Frame>& stack) {
    ++m_counts.nodes;
    const std::string name = NodeName(node);
    json.BeginObject();
    json.Key("name");
    json.String(name);
    json.Key("transform");
    WriteTransform(node, json);
    json.Key("bodies");
    json.BeginArray();
    WriteBodies(node, parentName, json);
    json.EndArray();
    json.Key("children");
    json.BeginArray();
    stack.push_back({node, name, Children(node), 0});
  }

  static void WriteTransform(Node* node, JsonWriter& json) {
    QELTVisualizationTransform* transform = nullptr;
    if (!node->GetTransform(transform).IsSuccess() || transform == nullptr) {
      json.Null();
      return;
    }
    float matrix[3][3];
    float translation[3];
    Require(transform->GetTransform(matrix, translation), "GetTransform");
    json.BeginObject();
    json.Key("matrix");
    json.BeginArray();
    for (const auto& row : matrix) {
      json.Triple(row);
    }
    json.EndArray();
    json.Key("translation");
    json.Triple(translation);
    json.EndObject();
  }

  // The body's number among the distinct bodies of its kind, and whether it
  // was met for the first time.
  std::pair<int, bool> Identify(const void* body, std::map<const void*, int>& known) {
    auto [where, added] = known.emplace(body, static_cast<int>(known.size()));
    return {where->second, added};
  }

  static void WriteBodyHeader(const char* kind, int id, QELTVisualizationBody* body, JsonWriter& json) {
    json.Key("kind");
    json.String(kind);
    json.Key("id");
    json.Integer(id);
    json.Key("name");
    json.String(BodyName(body));
    json.Key("pid");
    json.String(BodyPID(body));
  }

  void WriteBodies(Node* node, const std::string& parentName, JsonWriter& json) {
    QELTVisualizationMeshBody* mesh = nullptr;
    QELTVisualizationWireBody* wire = nullptr;
    QELTVisualizationPointBody* point = nullptr;
    QELTVisualizationPMIBody* pmi = nullptr;
    if (node->GetVisualizationMeshBody(mesh).IsSuccess() && mesh != nullptr) {
      WriteMeshBody(mesh, json);
    }
    if (node->GetVisualizationWireBody(wire).IsSuccess() && wire != nullptr) {
      WriteWireBody(wire, json);
    }
    if (node->GetVisualizationPointBody(point).IsSuccess() && point != nullptr) {
      WritePointBody(point, json);
    }
    if (node->GetVisualizationPMIBody(pmi).IsSuccess() && pmi != nullptr) {
      const auto [id, first] = Identify(pmi, m_pmiIds);
      json.BeginObject();
      WriteBodyHeader("pmi", id, pmi, json);
      json.EndObject();
      if (first) {
        ++m_counts.pmiBodies;
        m_pmi.push_back({pmi, parentName});
      }
    }
  }

  void WriteMeshBody(QELTVisualizationMeshBody* mesh, JsonWriter& json) {
    const auto [id, first] = Identify(mesh, m_meshIds);
    std::set<const void*> ownArrays;
    const MeshFigures figures = ReadMeshFigures(mesh, ownArrays);
    if (first) {
      ++m_counts.meshBodies;
      const MeshFigures distinct = ReadMeshFigures(mesh, m_pointArrays);
      m_counts.faces += distinct.faces;
      m_counts.edges += distinct.edges;
      m_counts.points += distinct.points;
      m_counts.triangles += distinct.triangles;
    }
    json.BeginObject();
    WriteBodyHeader("mesh", id, mesh, json);
    json.Key("faces");
    json.Integer(figures.faces);
    json.Key("edges");
    json.Integer(figures.edges);
    json.Key("points");
    json.Integer(figures.points);
    json.Key("triangles");
    json.Integer(figures.triangles);
    json.EndObject();
  }

  void WriteWireBody(QELTVisualizationWireBody* wire, JsonWriter& json) {
    const auto [id, first] = Identify(wire, m_wireIds);
    int wires = 0;
    Require(wire->GetWireCount(wires), "GetWireCount");
    if (first) {
      m_counts.wires += wires;
    }
    json.BeginObject();
    WriteBodyHeader("wire", id, wire, json);
    json.Key("wires");
    json.Integer(wires);
    json.EndObject();
  }

  void WritePointBody(QELTVisualizationPointBody* point, JsonWriter& json) {
    const int id = Identify(point, m_pointIds).first;
    const PointFigures figures = ReadPointFigures(point);
    json.BeginObject();
    WriteBodyHeader("points", id, point, json);
    json.Key("pointSets");
    json.Integer(figures.sets);
    json.Key("points");
    json.Integer(figures.points);
    json.EndObject();
  }

  void WritePmi(JsonWriter& json) {
    json.BeginArray();
    for (const PmiEntry& entry : m_pmi) {
      const std::string pid = BodyPID(entry.body);
      json.BeginObject();
      json.Key("pid");
      json.String(pid);
      json.Key("name");
      json.String(BodyName(entry.body));
      json.Key("group");
      json.String(entry.group);
      json.Key("approximatePlacement");
      json.Bool(m_model.IsTextPlacementApproximate(pid));
      json.Key("wires");
      WritePmiWires(entry.body, json);
      json.Key("sentTexts");
      json.BeginArray();
      if (const std::vector<std::string>* sent = m_model.FindSentTexts(pid)) {
        for (const std::string& text : *sent) {
          json.String(text);
        }
      }
      json.EndArray();
      json.Key("texts");
      WritePmiTexts(entry.body, json);
      json.EndObject();
    }
    json.EndArray();
  }

  static void WritePmiWires(QELTVisualizationPMIBody* body, JsonWriter& json) {
    int wires = 0;
    Require(body->GetWireCount(wires), "GetWireCount (PMI)");
    json.BeginArray();
    for (int i = 0; i < wires; ++i) {
      QELTVisualizationWire* wire = nullptr;
      Require(body->GetWire(i, wire), "GetWire (PMI)");
      const WirePath path = ReadWire(wire);
      json.BeginObject();
      json.Key("format");
      json.Integer(path.format);
      json.Key("points");
      json.BeginArray();
      for (size_t k = 0; k + 2 < path.xyz.size(); k += 3) {
        json.Triple(&path.xyz[k]);
      }
      json.EndArray();
      json.EndObject();
    }
    json.EndArray();
  }

  void WritePmiTexts(QELTVisualizationPMIBody* body, JsonWriter& json) {
    const std::vector<PlacedText> texts = ReadTexts(body);
    m_counts.texts += static_cast<long long>(texts.size());
    json.BeginArray();
    for (const PlacedText& text : texts) {
      json.BeginObject();
      json.Key("text");
      json.String(text.text);
      json.Key("anchor");
      json.Triple(text.anchor);
      json.Key("direction");
      json.Triple(text.direction);
      json.Key("normal");
      json.Triple(text.normal);
      json.Key("height");
      if (text.hasHeight) {
        json.Number(text.height);
      } else {
        json.Null();
      }
      json.EndObject();
    }
    json.EndArray();
  }

  static void WritePIDList(const char* key, const std::vector<std::string>& pids, JsonWriter& json) {
    json.Key(key);
    json.BeginArray();
    for (const std::string& pid : pids) {
      json.String(pid);
    }
    json.EndArray();
  }

  // "name", "pid" and "hidden" of a view or a capture.
  template <typename Item>
  static void WriteNameAndState(Item* item, JsonWriter& json) {
    QELTString name, pid;
    bool hidden = false;
    item->GetDisplayName(name);
    item->GetPID(pid);
    json.Key("name");
    json.String(Utf8(name));
    json.Key("pid");
    json.String(Utf8(pid));
    json.Key("hidden");
    json.Bool(item->GetIsHidden(hidden).IsSuccess() && hidden);
  }

  void WriteViews(JsonWriter& json) {
    json.BeginArray();
    for (QELTVisualizationView* view : ReadViews(m_exporter)) {
      ++m_viewCount;
      float point[3], first[3], second[3];
      json.BeginObject();
      WriteNameAndState(view, json);
      json.Key("axis");
      if (view->GetViewAxis(point, first, second).IsSuccess()) {
        WritePlane(point, first, second, json);
      } else {
        json.Null();
      }
      WritePIDList("annotationPIDs", ReadPIDs(AnnotationPIDs(view)), json);
      json.EndObject();
    }
    json.EndArray();
  }

  static void WritePlane(const float* point, const float* first, const float* second, JsonWriter& json) {
    json.BeginObject();
    json.Key("point");
    json.Triple(point);
    json.Key("first");
    json.Triple(first);
    json.Key("second");
    json.Triple(second);
    json.EndObject();
  }

  static void WriteCamera(QELTVisualizationCapture* capture, JsonWriter& json) {
    QELTVisualizationCamera* camera = nullptr;
    if (!capture->GetCamera(camera).IsSuccess() || camera == nullptr) {
      json.Null();
      return;
    }
    QELTString name;
    float zoom = 0, angle = 0;
    float eye[3], target[3], up[3];
    camera->GetCameraName(name);
    json.BeginObject();
    json.Key("name");
    json.String(Utf8(name));
    json.Key("projection");
    if (camera->GetOrthographicZoomFactor(zoom).IsSuccess()) {
      json.String("orthographic");
      json.Key("zoom");
      json.Number(zoom);
    } else if (camera->GetPerspectiveViewAngle(angle).IsSuccess()) {
      json.String("perspective");
      json.Key("viewAngle");
      json.Number(angle);
    } else {
      json.String("none");
    }
    if (camera->GetOrientation(eye, target, up).IsSuccess()) {
      json.Key("eye");
      json.Triple(eye);
      json.Key("target");
      json.Triple(target);
      json.Key("up");
      json.Triple(up);
    }
    json.EndObject();
  }

  void WriteCaptures(JsonWriter& json) {
    json.BeginArray();
    for (QELTVisualizationCapture* capture : ReadCaptures(m_exporter)) {
      ++m_captureCount;
      bool active = false;
      float a = 0, b = 0, c = 0, d = 0;
      json.BeginObject();
      WriteNameAndState(capture, json);
      json.Key("active");
      json.Bool(capture->GetIsActive(active).IsSuccess() && active);
      json.Key("camera");
      WriteCamera(capture, json);
      json.Key("clippingPlane");
      if (capture->GetClippingPlaneCoefficients(a, b, c, d).IsSuccess()) {
        json.BeginArray();
        for (float value : {a, b, c, d}) {
          json.Number(value);
        }
        json.EndArray();
      } else {
        json.Null();
      }
      const CaptureLists lists = ReadCaptureLists(capture);
      WritePIDList("annotationPIDs", lists.annotations, json);
      WritePIDList("bodyPIDs", lists.bodies, json);
      WritePIDList("zracgPIDs", lists.zracg, json);
      json.Key("managesGeometry");
      json.Bool(capture->GetManagesGeometry());
      json.EndObject();
    }
    json.EndArray();
  }

  void WriteCounts(JsonWriter& json) {
    const std::pair<const char*, long long> counts[] = {
        {"nodes", m_counts.nodes},         {"meshBodies", m_counts.meshBodies},
        {"faces", m_counts.faces},         {"points", m_counts.points},
        {"triangles", m_counts.triangles}, {"edges", m_counts.edges},
        {"wires", m_counts.wires},         {"pmiBodies", m_counts.pmiBodies},
        {"texts", m_counts.texts},         {"views", m_viewCount},
        {"captures", m_captureCount},      {"droppedGlyphTriangles", m_model.GetCount("droppedGlyphTriangles")},
    };
    json.BeginObject();
    for (const auto& [key, value] : counts) {
      json.Key(key);
      json.Integer(value);
    }
    json.EndObject();
  }

  QELTImportedModel& m_model;
  QELTVisualizationExporter& m_exporter;
  Counts m_counts;
  long long m_viewCount = 0, m_captureCount = 0;
  std::map<const void*, int> m_meshIds, m_wireIds, m_pointIds, m_pmiIds;
  std::set<const void*> m_pointArrays;
  std::vector<PmiEntry> m_pmi;
};

}  // namespace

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

bool DescribeModel(QELTVisualizationExporter& exporter, std::string& text, std::string& failure) {
  try {
    std::string out;
    const QELTUnit unit = ReadUnit(exporter);
    Line(out, 0, Format("unit: %s", UnitName(unit)));
    Line(out, 0, "scene:");
    std::vector<std::pair<Node*, int>> stack{{SceneRoot(exporter), 0}};
    while (!stack.empty()) {
      auto [node, depth] = stack.back();
      stack.pop_back();
      bool leaf = false;
      Require(node->IsLeaf(leaf), "IsLeaf");
      Line(out, depth, NodeName(node) + (leaf ? "" : "/"));
      DescribeAttributes(node, depth + 1, out);
      DescribePlacement(node, depth + 1, out);
      DescribeBodies(node, depth + 1, out);
      const std::vector<Node*> children = Children(node);
      for (auto child = children.rbegin(); child != children.rend(); ++child) {
        stack.push_back({*child, depth + 1});
      }
    }
    Line(out, 0, "views and captures:");
    DescribeViews(exporter, out);
    DescribeCaptures(exporter, out);
    text = std::move(out);
    return true;
  } catch (const WalkFailure& walk) {
    failure = walk.what();
    return false;
  }
}

bool ModelJson(QELTImportedModel& model, QELTVisualizationExporter& exporter, const std::string& file,
               std::string& json, std::string& failure) {
  try {
    json = JsonWalk(model, exporter).Run(file);
    return true;
  } catch (const WalkFailure& walk) {
    failure = walk.what();
    return false;
  }
}

}  // namespace qeltviz
