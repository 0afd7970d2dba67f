// `info --json`: the model as one JSON object (docs/qeltviz.md), counted over
// distinct objects.

#include <map>
#include <set>
#include <string>
#include <vector>

#include "JsonWriter.h"
#include "ModelInfo.h"
#include "ModelRead.h"
#include "QELTImportedModel.h"
#include "QELTVisualizationRep.h"
#include "Strings.h"

namespace qeltviz {

namespace {

using namespace model;

// Turns a model into a JSON object by walking its scene tree once and then reading its PMI bodies,
// views and captures. Each section goes into its own JsonWriter, and the finished texts are
// embedded in the outer object. The tree pass also numbers the distinct bodies, adds up the totals
// and queues each PMI body for the PMI section, so it has to run first. The totals are written
// near the top of the result but are complete only after the four sections have been produced. A
// required query that fails throws WalkFailure, which ModelJson turns into its false return.
struct Counts {
  long long nodes = 0, meshBodies = 0, faces = 0, points = 0, triangles = 0, edges = 0, wires = 0, pmiBodies = 0,
            texts = 0;
};

// A PMI body queued by the tree pass for WritePmi. The group is the name of the parent of the node
// that carried the body, taken where the body was first met; it is empty when that node is the
// root.
struct PmiEntry {
  QELTVisualizationPMIBody* body;
  std::string group;
};

// Good for one Run: the counts, the id maps and the PMI queue are filled as the sections are
// written and are not reset.
class JsonWalk {
 public:
  JsonWalk(QELTImportedModel& model, QELTVisualizationExporter& exporter) : m_model(model), m_exporter(exporter) {}

  // The order of the four section calls matters. WriteTree fills m_pmi, which WritePmi reads, and
  // WritePmi adds the text count; WriteViews and WriteCaptures count their own items. WriteCounts
  // comes after all of them, otherwise it would print totals that are still zero.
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
  // A node's object stays open while its children are written.
  void WriteTree(Node* root, JsonWriter& json) {
    // Nested nodes come from pairing the two callbacks: Open leaves the node's object and its
    // "children" array open, the walk writes the children into that array, and the second callback
    // closes the array and then the object. The outer array holds just the root.
    json.BeginArray();
    WalkTree(
        root, [&](const qelt_io::SceneNode& node, const std::string& parentName) { Open(node.node, parentName, json); },
        [&] {
          json.EndArray();
          json.EndObject();
        });
    json.EndArray();
  }

  void Open(Node* node, const std::string& parentName, JsonWriter& json) {
    ++m_counts.nodes;
    // A name that cannot be read throws WalkFailure from inside the walk; TreeVisitor::Enter
    // catches it and WalkTree throws it again afterwards.
    const std::string name = NodeName(node);
    json.BeginObject();
    json.Key("name");
    json.String(name);
    json.Key("transform");
    WriteTransform(node, json);
    json.Key("bodies");
    json.BeginArray();
    // Bodies are written before "children" is opened, since the node's object must have a closed
    // "bodies" array by the time the walk goes down.
    WriteBodies(node, parentName, json);
    json.EndArray();
    json.Key("children");
    json.BeginArray();
  }

  static void WriteTransform(Node* node, JsonWriter& json) {
    QELTVisualizationTransform* transform = nullptr;
    // A node without a transform is written as null, so a reader can tell it from a node with an
    // identity matrix. Once a transform exists, failing to read its values ends the whole output.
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
    // Each row of the 3x3 array becomes one triple, so the JSON holds the matrix as three arrays
    // in the row order of the C++ array.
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
    // The size is taken before the insertion, so ids run 0, 1, 2 in the order of first meeting.
    // When the body is already known, emplace inserts nothing and its old id comes back: bodies A,
    // B, A get 0, 1, 0. Each kind has its own map, so a mesh and a wire may both have id 0.
    auto [where, added] = known.emplace(body, static_cast<int>(known.size()));
    return {where->second, added};
  }

  void WriteBodyHeader(const char* kind, int id, QELTVisualizationBody* body, JsonWriter& json) const {
    const std::string pid = BodyPID(body);
    json.Key("kind");
    json.String(kind);
    json.Key("id");
    json.Integer(id);
    json.Key("name");
    json.String(BodyName(body));
    json.Key("pid");
    json.String(pid);
    json.Key("layers");
    json.BeginArray();
    // Layers are looked up by PID, so a body without one gets an empty array and no lookup is
    // made.
    if (const std::vector<std::string>* layers = pid.empty() ? nullptr : m_model.FindLayers(pid)) {
      for (const std::string& layer : *layers) {
        json.String(layer);
      }
    }
    json.EndArray();
  }

  // A node may carry one body of each kind, and each is tested on its own, so "bodies" holds from
  // zero to four entries in the order mesh, wire, points, PMI. A getter that fails counts as no
  // body of that kind.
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
      // A shared PMI body is listed under every node that has it, with the same id, but it is
      // queued once. Its wires and texts therefore appear once in the "pmi" section, and its texts
      // are counted once.
      if (first) {
        ++m_counts.pmiBodies;
        m_pmi.push_back({pmi, parentName});
      }
    }
  }

  void WriteMeshBody(QELTVisualizationMeshBody* mesh, JsonWriter& json) {
    const auto [id, first] = Identify(mesh, m_meshIds);
    // The figures are read with a fresh set to give what this body holds on its own, and a second
    // time with m_pointArrays to give what it adds to the totals. If two bodies share one array of
    // 100 points, each of them reports 100 points while the total rises by 100, not 200.
    std::set<const void*> ownArrays;
    const MeshFigures figures = ReadMeshFigures(mesh, ownArrays);
    // Faces, edges and triangles would be added again for every node sharing the body without this
    // test, because the set of point arrays guards the points alone.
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
    // The count is read on every meeting because each entry prints it; just the total is limited
    // to the first. Wires inside PMI bodies are not part of that total.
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
    // Only the id is needed, as point bodies add nothing to the totals: "points" in the counts
    // covers mesh points alone.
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

  // Must follow WriteTree, which fills the queue. Facts the interfaces do not offer are looked up
  // in the holder by the body's PID: a missing unit gives null, while missing items or sent texts
  // give an empty array, so the keys are the same for every entry.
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
      json.Key("unit");
      if (const std::string* unit = m_model.FindPmiUnit(pid)) {
        json.String(*unit);
      } else {
        json.Null();
      }
      json.Key("appliesTo");
      json.BeginArray();
      if (const std::vector<std::string>* items = m_model.FindAppliesTo(pid)) {
        for (const std::string& item : *items) json.String(item);
      }
      json.EndArray();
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
      // ReadWire appends three floats for each index, so the step is 3 and the test k + 2 keeps a
      // triple inside the vector. With two points there are 6 floats, and k takes the values 0 and
      // 3.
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
    // Counted here and not in the tree pass, so "texts" stays zero until WritePmi has run.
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
      // Null stands for a height the font did not give, which keeps it apart from a real height of
      // 0.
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
    // The results of the name and PID queries are not checked, so a view or capture lacking either
    // is still written.
    QELTString name, pid;
    bool hidden = false;
    item->GetDisplayName(name);
    item->GetPID(pid);
    json.Key("name");
    json.String(Utf8(name));
    json.Key("pid");
    json.String(Utf8(pid));
    json.Key("hidden");
    // A failed query reads as not hidden.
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
      // The three arrays start uninitialised and are read only when the query succeeds; otherwise
      // the axis is null.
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

  // The camera's kind is found by trying: the orthographic zoom is asked for first, then the
  // perspective angle, and the query that succeeds names the projection. If neither does, the
  // projection is "none" and no zoom or angle key follows.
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
    // Unlike most optional values here, these three keys are left out when the orientation cannot
    // be read, so a consumer must test for them.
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
      // The coefficients are written as one array in the order a, b, c, d; null means the capture
      // gave no plane.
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
    // The first eleven values were gathered by the walk and the last three are named counts kept
    // by the model. The keys come out in the order of this array.
    const std::pair<const char*, long long> counts[] = {
        {"nodes", m_counts.nodes},         {"meshBodies", m_counts.meshBodies},
        {"faces", m_counts.faces},         {"points", m_counts.points},
        {"triangles", m_counts.triangles}, {"edges", m_counts.edges},
        {"wires", m_counts.wires},         {"pmiBodies", m_counts.pmiBodies},
        {"texts", m_counts.texts},         {"views", m_viewCount},
        {"captures", m_captureCount},      {"droppedGlyphTriangles", m_model.GetCount("droppedGlyphTriangles")},
        {"fileAnnotations", m_model.GetCount("fileAnnotations")},
        {"annotationsShown", m_model.GetCount("annotationsShown")},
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
  // Point arrays already counted in the totals, shared by all mesh bodies of the walk.
  std::set<const void*> m_pointArrays;
  std::vector<PmiEntry> m_pmi;
};

}  // namespace
bool ModelJson(QELTImportedModel& model, QELTVisualizationExporter& exporter, const std::string& file,
               std::string& json, std::string& failure) {
  try {
    // The assignment happens after Run has returned, so on failure the caller's json keeps its
    // former content and never holds half an object. Only WalkFailure is caught; other exceptions,
    // such as a failed allocation, pass through to the caller.
    json = JsonWalk(model, exporter).Run(file);
    return true;
  } catch (const WalkFailure& walk) {
    failure = walk.what();
    return false;
  }
}

}  // namespace qeltviz
