// The PMI texts as line geometry: the outlines of the glyphs placed as the
// viewer page places the text (baseline through the anchor along the
// reading direction, capitals as high as the text's height), in a child of
// the PMI node marked "pmiText", read back with tinygltf's loader.

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <tiny_gltf.h>

#include "GltfReadBack.h"
#include "GltfTestModels.h"
#include "QELTDefaultVisualizationCamera.h"
#include "QELTDefaultVisualizationCapture.h"
#include "QELTDefaultVisualizationCaptureArray.h"
#include "QELTDefaultVisualizationFont.h"
#include "QELTDefaultVisualizationPMIBody.h"
#include "QELTDefaultVisualizationSceneGraphNode.h"
#include "QELTDefaultVisualizationText.h"
#include "QELTGltfWriter.h"
#include "QELTIoConventions.h"
#include "QELTIoText.h"
#include "pmi/PMITestSupport.h"

namespace {

using namespace gltf_test;

// What the writer says in a build without the font outlines.
constexpr const char* kNotBuilt = "writes no text geometry";

struct Placement {
  std::vector<float> anchor, direction, normal;
};

// Root/PMI/Notes/Note with one text `height` high, and, with `strokeDiameter`,
// a diameter sign stroked before the anchor, so that a text starting with
// one is drawn without it.
QELTDefaultVisualizationPMIBodyHandle NoteBody(const std::u16string& text, const Placement& at, float height,
                                               bool strokeDiameter) {
  QELTDefaultVisualizationPMIBodyHandle body(new QELTDefaultVisualizationPMIBody);
  body->SetPID(QELTString(u"PMI-NOTE-1"));
  if (strokeDiameter) AddStrokedDiameter(body.operator->());
  QELTDefaultVisualizationFontHandle font(new QELTDefaultVisualizationFont);
  font->SetTextHeight(height);
  QELTDefaultVisualizationTextProperties* properties = pmitest::MakeProperties(
      {at.anchor[0], at.anchor[1], at.anchor[2]}, {at.direction[0], at.direction[1], at.direction[2]},
      {at.normal[0], at.normal[1], at.normal[2]});
  properties->SetFont(QELTVisualizationFontHandle(font.operator->()));
  QELTDefaultVisualizationTextHandle value(new QELTDefaultVisualizationText);
  pmitest::MakeText(value.operator->(), QELTString(text.c_str()), properties);
  body->AddText(value);
  return body;
}

void BuildNote(QELTImportedModel& model, const std::u16string& text, const Placement& at, float height,
               bool strokeDiameter) {
  Node root = NewNode(QELTVisualizationSceneGraphNode::QELT_VIS_NODE_ROOT);
  Node pmi = NewNode(QELTVisualizationSceneGraphNode::QELT_VIS_NODE_PMI);
  Node notes = NewNode(QELTVisualizationSceneGraphNode::QELT_VIS_NODE_NOTES);
  Node note = NewNode(QELTVisualizationSceneGraphNode::QELT_VIS_NODE_NOTE);
  note->SetVisualizationPMIBody(NoteBody(text, at, height, strokeDiameter));
  Add(notes, note);
  Add(pmi, notes);
  Add(root, pmi);
  Serve(model, root);
}

struct Strokes {
  const tinygltf::Node* node = nullptr;
  std::vector<float> points;  // in the PMI node's frame
  std::size_t segments = 0;
};

// The "pmiText" child of the node named `parent` and what its lines draw.
Strokes TextStrokesOf(const tinygltf::Model& gltf, const std::string& parent) {
  Strokes strokes;
  for (const tinygltf::Node& node : gltf.nodes) {
    if (node.name != parent) continue;
    for (int child : node.children) {
      const tinygltf::Node& c = gltf.nodes.at(static_cast<std::size_t>(child));
      if (Kind(c.extras) == "pmiText") strokes.node = &c;
    }
  }
  if (strokes.node == nullptr || strokes.node->mesh < 0) return strokes;
  for (const tinygltf::Primitive& p : gltf.meshes.at(static_cast<std::size_t>(strokes.node->mesh)).primitives) {
    EXPECT_EQ(p.mode, TINYGLTF_MODE_LINE);
    const std::vector<float> xyz = Read<float>(gltf, p.attributes.at("POSITION"));
    for (std::uint32_t i : Read<std::uint32_t>(gltf, p.indices)) {
      strokes.points.insert(strokes.points.end(), xyz.begin() + 3 * i, xyz.begin() + 3 * i + 3);
    }
    strokes.segments += p.indices >= 0 ? gltf.accessors.at(static_cast<std::size_t>(p.indices)).count / 2 : 0;
  }
  return strokes;
}

double Dot(const float* p, const std::vector<float>& v) { return p[0] * v[0] + p[1] * v[1] + p[2] * v[2]; }

TEST(GltfTextGeometryTest, GlyphOutlinesLieInTheTextsPlaneWithTheCapitalsAsHighAsTheText) {
  struct Case {
    const char* name;
    std::u16string text;
    Placement at;
    bool strokeDiameter;
    // Along the reading direction from the anchor: where the strokes begin and end.
    double minAlong, maxAlong;
  };
  const float h = 5;
  // "H" is 0.739 em wide and its capitals 0.662 em high in the font: 5.58 for 5 high.
  const Case cases[] = {
      {"reading along +x, facing +z", u"H", {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}, false, 0.0, 5.6},
      {"reading along +y, facing +x, off the origin", u"H", {{10, 20, 30}, {0, 1, 0}, {1, 0, 0}}, false, 0.0, 5.6},
      {"a normal that leans along the reading direction", u"H", {{0, 0, 0}, {1, 0, 0}, {0.5f, 0, 1}}, false, 0.0, 5.6},
      // The stroked sign is left out of the text: the strokes are "10" alone, 1 em wide.
      {"a diameter sign the lines stroke", u"\u230010", {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}, true, 0.0, 7.6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QELTImportedModel model;
    BuildNote(model, c.text, c.at, h, c.strokeDiameter);
    const std::string path = Written(std::string("text-geometry-") + std::to_string(&c - cases) + ".glb");
    QELTGltfWriterOptions options;
    options.textGeometry = true;
    std::string message;
    const bool written = QELTGltfWriter::Write(model.GetDocument(), path.c_str(), options, message).IsSuccess();
    if (!written && message.find(kNotBuilt) != std::string::npos) GTEST_SKIP() << message;
    ASSERT_TRUE(written) << message;
    EXPECT_EQ(message, "");
    const tinygltf::Model gltf = Load(path);
    const Strokes strokes = TextStrokesOf(gltf, qelt_io::ToUtf8(QELTVisualizationSceneGraphNode::QELT_VIS_NODE_NOTE));
    ASSERT_NE(strokes.node, nullptr) << "a pmiText child of the note";
    ASSERT_GT(strokes.segments, 8u);
    std::vector<float> x = c.at.direction, n = c.at.normal;
    const double lx = std::sqrt(Dot(x.data(), x));
    for (float& v : x) v = static_cast<float>(v / lx);
    const double along = Dot(n.data(), x);
    for (int k = 0; k < 3; ++k) n[k] = static_cast<float>(n[k] - along * x[k]);
    const double ln = std::sqrt(Dot(n.data(), n));
    for (float& v : n) v = static_cast<float>(v / ln);
    const std::vector<float> y = {n[1] * x[2] - n[2] * x[1], n[2] * x[0] - n[0] * x[2], n[0] * x[1] - n[1] * x[0]};
    double lowAlong = 1e9, highAlong = -1e9, lowUp = 1e9, highUp = -1e9;
    for (std::size_t i = 0; i < strokes.points.size(); i += 3) {
      float p[3];
      for (int k = 0; k < 3; ++k) p[k] = strokes.points[i + k] - c.at.anchor[k];
      EXPECT_NEAR(Dot(p, n), 0.0, 1e-4) << "off the text's plane";
      lowAlong = std::min(lowAlong, Dot(p, x));
      highAlong = std::max(highAlong, Dot(p, x));
      lowUp = std::min(lowUp, Dot(p, y));
      highUp = std::max(highUp, Dot(p, y));
    }
    EXPECT_GE(lowAlong, c.minAlong - 0.01);
    EXPECT_LE(highAlong, c.maxAlong);
    EXPECT_GT(highAlong, c.maxAlong - 1.2) << "the strokes reach along the whole text";
    EXPECT_NEAR(lowUp, 0.0, 0.15) << "standing on the baseline";
    EXPECT_NEAR(highUp, h, 0.15) << "capitals as high as the text";
  }
}

TEST(GltfTextGeometryTest, CharactersWithoutAGlyphAreNamedAndTheRestIsDrawn) {
  QELTImportedModel model;
  BuildNote(model, u"A\u65e5B", {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}, 5, false);
  QELTGltfWriterOptions options;
  options.textGeometry = true;
  QELTGltfBytes bytes;
  QELTWriteReport report;
  const bool written = QELTGltfWriter::WriteToMemory(model.GetDocument(), options, bytes, report).IsSuccess();
  if (!written && report.error.find(kNotBuilt) != std::string::npos) GTEST_SKIP() << report.error;
  ASSERT_TRUE(written) << report.error;
  ASSERT_EQ(report.warnings.size(), 1u);
  EXPECT_NE(report.warnings[0].find("1 characters without a glyph"), std::string::npos) << report.warnings[0];
  EXPECT_NE(report.warnings[0].find("U+65E5"), std::string::npos) << report.warnings[0];
  const std::string path = Written("text-geometry-missing.glb");
  std::string message;
  ASSERT_TRUE(QELTGltfWriter::Write(model.GetDocument(), path.c_str(), options, message).IsSuccess()) << message;
  const Strokes strokes = TextStrokesOf(Load(path), qelt_io::ToUtf8(QELTVisualizationSceneGraphNode::QELT_VIS_NODE_NOTE));
  ASSERT_NE(strokes.node, nullptr);
  double highAlong = 0;
  for (std::size_t i = 0; i < strokes.points.size(); i += 3) highAlong = std::max<double>(highAlong, strokes.points[i]);
  // A (0.722 em), a gap of half an em, B (0.667 em): 1.89 em, 14.3 for capitals 5 high.
  EXPECT_GT(highAlong, 13.0) << "B is drawn after the gap";
}

// The text meshes come between the meshes of the nodes: a PMI node before
// the geometry, whose 60 x 40 x 10 block then sets the camera's depth range,
// which is what it is without the texts as lines (the text lies inside it).
TEST(GltfTextGeometryTest, MeshesAfterATextKeepTheirBoundsAndTheCameraItsDepth) {
  std::vector<double> depth[2];
  for (const bool lines : {false, true}) {
    QELTImportedModel model;
    Node root = NewNode(QELTVisualizationSceneGraphNode::QELT_VIS_NODE_ROOT);
    Node pmi = NewNode(QELTVisualizationSceneGraphNode::QELT_VIS_NODE_PMI);
    Node note = NewNode(QELTVisualizationSceneGraphNode::QELT_VIS_NODE_NOTE);
    note->SetVisualizationPMIBody(NoteBody(u"H", {{10, 10, 5}, {1, 0, 0}, {0, 0, 1}}, 5, false));
    Add(pmi, note);
    Node geometry = NewNode(QELTVisualizationSceneGraphNode::QELT_VIS_NODE_GEOMETRY);
    Add(geometry, Leaf(u"Block", BlockBody()));
    Add(root, pmi);
    Add(root, geometry);
    QELTDefaultVisualizationCameraHandle camera(new QELTDefaultVisualizationCamera);
    camera->SetOrthographicCamera(120.0f);
    const float eye[3] = {30, 20, 100}, target[3] = {30, 20, 0}, up[3] = {0, 1, 0};
    camera->SetOrientation(eye, target, up);
    QELTDefaultVisualizationCaptureHandle capture(new QELTDefaultVisualizationCapture);
    capture->SetCamera(camera);
    QELTDefaultVisualizationCaptureArrayHandle captures(new QELTDefaultVisualizationCaptureArray);
    captures->AddCapture(capture);
    Serve(model, root, captures);
    const std::string path = Written(lines ? "text-geometry-first.glb" : "text-geometry-first-none.glb");
    QELTGltfWriterOptions options;
    options.textGeometry = lines;
    std::string message;
    const bool written = QELTGltfWriter::Write(model.GetDocument(), path.c_str(), options, message).IsSuccess();
    if (!written && message.find(kNotBuilt) != std::string::npos) GTEST_SKIP() << message;
    ASSERT_TRUE(written) << message;
    const tinygltf::Model gltf = Load(path);
    ASSERT_EQ(gltf.cameras.size(), 1u);
    depth[lines] = {gltf.cameras[0].orthographic.znear, gltf.cameras[0].orthographic.zfar};
  }
  EXPECT_EQ(depth[0], depth[1]);
}

TEST(GltfTextGeometryTest, WithoutTheOptionNoTextGeometryIsWritten) {
  QELTImportedModel model;
  BuildNote(model, u"H", {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}, 5, false);
  QELTGltfBytes bytes;
  QELTWriteReport report;
  ASSERT_TRUE(QELTGltfWriter::WriteToMemory(model.GetDocument(), {}, bytes, report).IsSuccess()) << report.error;
  tinygltf::Model gltf;
  tinygltf::TinyGLTF loader;
  std::string error, warning;
  ASSERT_TRUE(loader.LoadBinaryFromMemory(&gltf, &error, &warning,
                                          reinterpret_cast<const unsigned char*>(bytes.file.data()),
                                          static_cast<unsigned>(bytes.file.size())));
  for (const tinygltf::Node& node : gltf.nodes) EXPECT_NE(Kind(node.extras), "pmiText") << node.name;
}

}  // namespace
