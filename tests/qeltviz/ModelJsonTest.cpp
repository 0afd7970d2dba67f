// The JSON of `qeltviz info --json` on a small model that has every kind of
// content: a mesh body shared by two nodes (one moved), a wire body, a framed
// PMI text that splits into cells, a view and a capture with a camera.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "JsonValue.h"
#include "ModelInfo.h"
#include "QELTImportedModel.h"
#include "QELTIoConventions.h"
#include "QELTVisualizationRep.h"

namespace {

const auto kList =
    QELTVisualizationTessellationArray::QELTVisualizationTessellationFormat(qelt_io::kTessellationTriangleList);
const auto kOpen = QELTVisualizationLineDefinitionArray::QELTVisualizationLineFormat(qelt_io::kLineOpenPolyline);
const auto kClosed = QELTVisualizationLineDefinitionArray::QELTVisualizationLineFormat(qelt_io::kLineClosed);

QELTDefaultVisualizationSceneGraphNodeHandle NewNode(const char16_t* name) {
  QELTDefaultVisualizationSceneGraphNodeHandle node(new QELTDefaultVisualizationSceneGraphNode);
  EXPECT_EQ(node->SetName(QELTString(name)), QELT_S_OK);
  return node;
}

QELTDefaultVisualizationPolylineHandle NewPath(const std::vector<float>& xyz, bool closed) {
  const int count = static_cast<int>(xyz.size() / 3);
  QELTDefaultVisualizationPointsArrayHandle points(new QELTDefaultVisualizationPointsArray);
  EXPECT_EQ(points->SetPoints(xyz.data(), count), QELT_S_OK);
  std::vector<int> indices;
  for (int i = 0; i < count; ++i) indices.push_back(3 * i);
  QELTDefaultVisualizationLineDefinitionArrayHandle line(new QELTDefaultVisualizationLineDefinitionArray);
  EXPECT_EQ(line->SetLineDefinitionData(closed ? kClosed : kOpen, indices.data(), count), QELT_S_OK);
  QELTDefaultVisualizationPolylineHandle polyline(new QELTDefaultVisualizationPolyline);
  EXPECT_EQ(polyline->SetPolylineData(points, line, nullptr, nullptr), QELT_S_OK);
  return polyline;
}

QELTDefaultVisualizationMeshBodyHandle NewSquareBody() {
  const float xyz[] = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0};
  int triangles[] = {0, 3, 6, 0, 6, 9};
  QELTDefaultVisualizationPointsArrayHandle points(new QELTDefaultVisualizationPointsArray);
  EXPECT_EQ(points->SetPoints(xyz, 4), QELT_S_OK);
  const float up[] = {0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1};
  QELTDefaultVisualizationNormalsArrayHandle normals(new QELTDefaultVisualizationNormalsArray);
  EXPECT_EQ(normals->SetNormals(up, 4), QELT_S_OK);
  QELTDefaultVisualizationTessellationArrayHandle groups(new QELTDefaultVisualizationTessellationArray);
  EXPECT_EQ(groups->AddTessellationData(kList, triangles, 6), QELT_S_OK);
  QELTDefaultVisualizationMeshHandle face(new QELTDefaultVisualizationMesh);
  EXPECT_EQ(face->SetMeshData(points, normals, groups, nullptr, nullptr), QELT_S_OK);
  QELTDefaultVisualizationMeshBodyHandle body(new QELTDefaultVisualizationMeshBody);
  EXPECT_EQ(body->AddFace(face), QELT_S_OK);
  EXPECT_EQ(body->SetDisplayName(QELTString(u"Square")), QELT_S_OK);
  EXPECT_EQ(body->SetPID(QELTString(u"BODY-1")), QELT_S_OK);
  return body;
}

QELTDefaultVisualizationTextHandle NewText(const char16_t* string, float x, float y) {
  QELTDefaultVisualizationFontHandle font(new QELTDefaultVisualizationFont);
  EXPECT_EQ(font->SetTextHeight(5.0f), QELT_S_OK);
  QELTDefaultVisualizationTextPropertiesHandle properties(new QELTDefaultVisualizationTextProperties);
  float anchor[3] = {x, y, 0}, direction[3] = {1, 0, 0}, normal[3] = {0, 0, 1};
  EXPECT_EQ(properties->SetTextProperties(anchor, direction, normal), QELT_S_OK);
  EXPECT_EQ(properties->SetFont(QELTVisualizationFontHandle(font)), QELT_S_OK);
  QELTDefaultVisualizationTextHandle text(new QELTDefaultVisualizationText);
  EXPECT_EQ(text->SetText(QELTString(string), properties, nullptr, nullptr), QELT_S_OK);
  return text;
}

// A two-cell frame (8 and 24 wide, 8 high) with its text sent unsplit.
const char16_t kFrameText[] = u"\u2316\u25C6\u23000.1";
const char kFrameTextUtf8[] = "\u2316\u25C6\u23000.1";

QELTDefaultVisualizationPMIBodyHandle NewFrameBody() {
  QELTDefaultVisualizationPMIBodyHandle body(new QELTDefaultVisualizationPMIBody);
  EXPECT_EQ(body->SetDisplayName(QELTString(u"Position 0.1")), QELT_S_OK);
  EXPECT_EQ(body->SetPID(QELTString(u"FCF-1")), QELT_S_OK);
  EXPECT_EQ(body->AddWire(NewPath({0, 0, 0, 32, 0, 0, 32, 8, 0, 0, 8, 0}, true)), QELT_S_OK);
  EXPECT_EQ(body->AddWire(NewPath({8, 0, 0, 8, 8, 0}, false)), QELT_S_OK);
  EXPECT_EQ(body->AddText(NewText(kFrameText, 2.0f, 1.5f)), QELT_S_OK);
  return body;
}

class ModelJsonTest : public ::testing::Test {
 protected:
  void SetUp() override {
    model.GetDocument().SetUnit(QELT_UNIT_MILLIMETER);
    model.AddLayer("BODY-1", "Outline");
    model.AddLayer("BODY-1", "Print");
    auto root = NewNode(u"Root");
    auto geometry = NewNode(u"Geometry");
    auto body = NewSquareBody();
    auto first = NewNode(u"Square#1");
    auto second = NewNode(u"Square#2");
    ASSERT_EQ(first->SetVisualizationMeshBody(body), QELT_S_OK);
    ASSERT_EQ(second->SetVisualizationMeshBody(body), QELT_S_OK);
    auto* transform = new QELTDefaultVisualizationTransform;
    const float matrix[3][3] = {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}};
    const float translation[3] = {10, 20, 30};
    ASSERT_EQ(transform->SetTransform(matrix, translation), QELT_S_OK);
    ASSERT_EQ(second->SetTransform(transform), QELT_S_OK);
    QELTDefaultVisualizationWireBodyHandle wires(new QELTDefaultVisualizationWireBody);
    ASSERT_EQ(wires->AddWire(NewPath({0, 0, 0, 0, 0, 5}, false)), QELT_S_OK);
    auto wireNode = NewNode(u"Axis");
    ASSERT_EQ(wireNode->SetVisualizationWireBody(wires), QELT_S_OK);
    ASSERT_EQ(geometry->AddChild(first), QELT_S_OK);
    ASSERT_EQ(geometry->AddChild(second), QELT_S_OK);
    ASSERT_EQ(geometry->AddChild(wireNode), QELT_S_OK);

    auto pmi = NewNode(u"PMI");
    auto tolerances = NewNode(u"GeomTols");
    auto leaf = NewNode(u"PositionGeomTol");
    ASSERT_EQ(leaf->SetVisualizationPMIBody(NewFrameBody()), QELT_S_OK);
    ASSERT_EQ(tolerances->AddChild(leaf), QELT_S_OK);
    ASSERT_EQ(pmi->AddChild(tolerances), QELT_S_OK);
    ASSERT_EQ(root->AddChild(geometry), QELT_S_OK);
    ASSERT_EQ(root->AddChild(pmi), QELT_S_OK);
    ASSERT_EQ(model.GetExporter().SetSceneRoot(root), QELT_S_OK);
    model.AddSentText("FCF-1", kFrameTextUtf8);
    model.SetPmiUnit("FCF-1", "in");
    model.SetAppliesTo("FCF-1", {"ADVANCED_FACE #12", "EDGE_CURVE #40"});
    model.AddToCount("droppedGlyphTriangles", 7);
    model.AddToCount("fileAnnotations", 3);
    model.AddToCount("annotationsShown", 2);

    QELTDefaultVisualizationPIDArrayHandle pids(new QELTDefaultVisualizationPIDArray);
    ASSERT_EQ(pids->AddPID(QELTString(u"FCF-1")), QELT_S_OK);
    QELTDefaultVisualizationViewHandle view(new QELTDefaultVisualizationView);
    ASSERT_EQ(view->SetDisplayName(QELTString(u"Front")), QELT_S_OK);
    ASSERT_EQ(view->SetAnnotationPIDs(pids), QELT_S_OK);
    QELTDefaultVisualizationViewArrayHandle views(new QELTDefaultVisualizationViewArray);
    ASSERT_EQ(views->AddView(view), QELT_S_OK);
    ASSERT_EQ(model.GetExporter().SetViews(views), QELT_S_OK);

    QELTDefaultVisualizationCameraHandle camera(new QELTDefaultVisualizationCamera);
    ASSERT_EQ(camera->SetOrthographicCamera(120.0f), QELT_S_OK);
    const float eye[3] = {0, 0, 100}, target[3] = {0, 0, 0}, up[3] = {0, 1, 0};
    ASSERT_EQ(camera->SetOrientation(eye, target, up), QELT_S_OK);
    QELTDefaultVisualizationCaptureHandle capture(new QELTDefaultVisualizationCapture);
    ASSERT_EQ(capture->SetDisplayName(QELTString(u"Front capture")), QELT_S_OK);
    ASSERT_EQ(capture->SetCamera(camera), QELT_S_OK);
    ASSERT_EQ(capture->SetAnnotationPIDs(pids), QELT_S_OK);
    QELTDefaultVisualizationCaptureArrayHandle captures(new QELTDefaultVisualizationCaptureArray);
    ASSERT_EQ(captures->AddCapture(capture), QELT_S_OK);
    ASSERT_EQ(model.GetExporter().SetCaptures(captures), QELT_S_OK);
  }

  JsonValue ReadJson() {
    std::string failure, text;
    QELTVisualizationExporter* exporter = qeltviz::PrepareExporter(model, failure);
    EXPECT_NE(exporter, nullptr) << failure;
    JsonValue json;
    if (exporter == nullptr) return json;
    EXPECT_TRUE(qeltviz::ModelJson(model, *exporter, "fixture.step", text, failure)) << failure;
    EXPECT_TRUE(JsonParser(text).Parse(json)) << text;
    return json;
  }

  QELTImportedModel model;
};

std::vector<std::string> Names(const JsonValue& nodes) {
  std::vector<std::string> names;
  for (const JsonValue& node : nodes.items) names.push_back(node["name"].string);
  return names;
}

TEST_F(ModelJsonTest, TopLevelAndCountsFollowTheSchema) {
  const JsonValue json = ReadJson();
  EXPECT_EQ(json.Keys(), (std::vector<std::string>{"file", "unit", "counts", "tree", "pmi", "views", "captures"}));
  EXPECT_EQ(json["file"].string, "fixture.step");
  EXPECT_EQ(json["unit"].string, "mm");
  const std::pair<const char*, double> counts[] = {
      {"nodes", 8}, {"meshBodies", 1}, {"faces", 1}, {"points", 4}, {"triangles", 2}, {"edges", 0},
      {"wires", 1}, {"pmiBodies", 1},  {"texts", 2}, {"views", 1},  {"captures", 1},  {"droppedGlyphTriangles", 7},
      {"fileAnnotations", 3}, {"annotationsShown", 2},
  };
  std::vector<std::string> keys;
  for (const auto& [key, value] : counts) {
    keys.push_back(key);
    EXPECT_EQ(json["counts"][key].number, value) << "count " << key;
  }
  EXPECT_EQ(json["counts"].Keys(), keys);
}

TEST_F(ModelJsonTest, TreeNestsNodesWithTransformsAndSharedBodies) {
  const JsonValue json = ReadJson();
  ASSERT_EQ(json["tree"].items.size(), 1u);
  const JsonValue& root = json["tree"][0];
  EXPECT_EQ(root.Keys(), (std::vector<std::string>{"name", "transform", "bodies", "children"}));
  EXPECT_EQ(Names(root["children"]), (std::vector<std::string>{"Geometry", "PMI"}));
  const JsonValue& geometry = root["children"][0];
  EXPECT_EQ(Names(geometry["children"]), (std::vector<std::string>{"Square#1", "Square#2", "Axis"}));
  const JsonValue& first = geometry["children"][0];
  const JsonValue& second = geometry["children"][1];
  EXPECT_EQ(first["transform"].kind, JsonValue::kNull);
  EXPECT_EQ(second["transform"]["matrix"][0][1].number, -1);
  EXPECT_EQ(second["transform"]["matrix"][1][0].number, 1);
  EXPECT_EQ(second["transform"]["translation"][2].number, 30);
  // One body reached from two nodes: the same id, counted once above.
  for (const JsonValue* node : {&first, &second}) {
    ASSERT_EQ((*node)["bodies"].items.size(), 1u);
    const JsonValue& body = (*node)["bodies"][0];
    EXPECT_EQ(body["kind"].string, "mesh");
    EXPECT_EQ(body["id"].number, 0);
    EXPECT_EQ(body["pid"].string, "BODY-1");
    EXPECT_EQ(body["triangles"].number, 2);
    ASSERT_EQ(body["layers"].items.size(), 2u);
    EXPECT_EQ(body["layers"][1].string, "Print");
  }
  const JsonValue& wireBody = geometry["children"][2]["bodies"][0];
  EXPECT_EQ(wireBody["kind"].string, "wire");
  EXPECT_TRUE(wireBody["layers"].items.empty());
}

TEST_F(ModelJsonTest, PmiKeepsTheSentTextAndListsTheCells) {
  const JsonValue json = ReadJson();
  ASSERT_EQ(json["pmi"].items.size(), 1u);
  const JsonValue& pmi = json["pmi"][0];
  EXPECT_EQ(pmi.Keys(),
            (std::vector<std::string>{"pid", "name", "group", "approximatePlacement", "unit", "appliesTo", "wires",
                                      "sentTexts", "texts"}));
  EXPECT_FALSE(pmi["approximatePlacement"].boolean) << "the frame's text stands in its frame";
  EXPECT_EQ(pmi["pid"].string, "FCF-1");
  EXPECT_EQ(pmi["group"].string, "GeomTols");
  EXPECT_EQ(pmi["unit"].string, "in") << "the annotation's own unit, not the document's";
  ASSERT_EQ(pmi["appliesTo"].items.size(), 2u);
  EXPECT_EQ(pmi["appliesTo"][0].string, "ADVANCED_FACE #12");
  EXPECT_EQ(pmi["appliesTo"][1].string, "EDGE_CURVE #40");
  ASSERT_EQ(pmi["wires"].items.size(), 2u);
  EXPECT_EQ(pmi["wires"][0]["format"].number, qelt_io::kLineClosed);
  ASSERT_EQ(pmi["wires"][0]["points"].items.size(), 4u);
  EXPECT_EQ(pmi["wires"][0]["points"][2][0].number, 32);
  EXPECT_EQ(pmi["wires"][0]["points"][2][1].number, 8);
  ASSERT_EQ(pmi["sentTexts"].items.size(), 1u);
  EXPECT_EQ(pmi["sentTexts"][0].string, kFrameTextUtf8);
  ASSERT_EQ(pmi["texts"].items.size(), 2u);
  EXPECT_EQ(pmi["texts"][0]["text"].string, "\u2316");
  EXPECT_EQ(pmi["texts"][1]["text"].string, "\u23000.1");
  for (const JsonValue& text : pmi["texts"].items) {
    EXPECT_EQ(text.Keys(), (std::vector<std::string>{"text", "anchor", "direction", "normal", "height"}));
    EXPECT_EQ(text["normal"][2].number, 1);
  }
  // Cells after the first carry no font of their own, so only the first has a height.
  EXPECT_EQ(pmi["texts"][0]["height"].number, 5);
  EXPECT_GT(pmi["texts"][1]["anchor"][0].number, 8) << "the second cell's text lies in the second cell";
}

TEST_F(ModelJsonTest, ViewsAndCapturesCarryTheirPIDsAndCamera) {
  const JsonValue json = ReadJson();
  ASSERT_EQ(json["views"].items.size(), 1u);
  EXPECT_EQ(json["views"][0]["name"].string, "Front");
  EXPECT_EQ(json["views"][0]["annotationPIDs"][0].string, "FCF-1");
  ASSERT_EQ(json["captures"].items.size(), 1u);
  const JsonValue& capture = json["captures"][0];
  EXPECT_EQ(capture["camera"]["projection"].string, "orthographic");
  EXPECT_EQ(capture["camera"]["zoom"].number, 120);
  EXPECT_EQ(capture["camera"]["eye"][2].number, 100);
  EXPECT_EQ(capture["clippingPlane"].kind, JsonValue::kNull);
  EXPECT_EQ(capture["annotationPIDs"][0].string, "FCF-1");
}

TEST_F(ModelJsonTest, TextDescriptionNamesEveryNodeAndTheCells) {
  std::string failure, text;
  QELTVisualizationExporter* exporter = qeltviz::PrepareExporter(model, failure);
  ASSERT_NE(exporter, nullptr) << failure;
  ASSERT_TRUE(qeltviz::DescribeModel(model, *exporter, text, failure)) << failure;
  for (const char* expected : {"unit: mm", "\n  Geometry/\n", "\n    Square#2\n", "rows (0, -1, 0)",
                               "mesh body \"Square\" PID BODY-1, layers Outline, Print: 1 face (4 points", "text 1 \"\u23000.1\"",
                               "view \"Front\"", "capture \"Front capture\": camera orthographic, zoom 120\n    annotations FCF-1\n"}) {
    EXPECT_NE(text.find(expected), std::string::npos) << "missing \"" << expected << "\" in\n" << text;
  }
}

}  // namespace
