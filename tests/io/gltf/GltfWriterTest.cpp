// The glTF writer, checked by reading its files back with tinygltf's loader
// (a reader we did not write). Every file written here lands in
// $QELT_GLTF_TEST_OUTPUT, which the validator test then checks.

#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <tiny_gltf.h>

#include "GltfReadBack.h"
#include "GltfTestModels.h"
#include "QELTGltfWriter.h"
#include "QELTIoConventions.h"

namespace {

using namespace gltf_test;
namespace fs = std::filesystem;
using Container = QELTGltfWriterOptions::Container;

// The run's own scratch folder, removed when the program ends: one that
// another user's run left (root's, say) could not be cleared, and two runs at
// once must not clear each other's.
const std::string& ScratchRoot() {
  struct Root {
    std::string path = testing::TempDir() + "qelt-gltf-scratch-" + std::to_string(getpid());
    ~Root() {
      std::error_code ignored;
      fs::remove_all(path, ignored);
    }
  };
  static const Root root;
  return root.path;
}

// A folder of its own for tests that look at what is left behind.
std::string ScratchDir(const std::string& name) {
  const std::string dir = ScratchRoot() + "/" + name;
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

std::string WriteOk(QELTImportedModel& model, const std::string& path, QELTGltfWriterOptions options = {}) {
  std::string message;
  const QELTResult result = QELTGltfWriter::Write(model.GetDocument(), path.c_str(), options, message);
  EXPECT_TRUE(result.IsSuccess()) << path << ": " << message;
  return message;
}

// Triangles of a mesh as point triples, each rotated to start at its
// smallest point so that only the winding matters.
using Triangle = std::array<std::array<float, 3>, 3>;
std::set<Triangle> Triangles(const tinygltf::Model& model, int mesh) {
  std::set<Triangle> out;
  for (const tinygltf::Primitive& primitive : model.meshes.at(static_cast<std::size_t>(mesh)).primitives) {
    if (primitive.mode != TINYGLTF_MODE_TRIANGLES) continue;
    const std::vector<float> xyz = Read<float>(model, primitive.attributes.at("POSITION"));
    const std::vector<std::uint32_t> indices = Read<std::uint32_t>(model, primitive.indices);
    for (std::size_t t = 0; t + 2 < indices.size(); t += 3) {
      Triangle triangle;
      for (int k = 0; k < 3; ++k) {
        for (int j = 0; j < 3; ++j) triangle[k][j] = xyz[3 * indices[t + k] + j];
      }
      while (!(triangle[0] <= triangle[1] && triangle[0] <= triangle[2])) {
        std::rotate(triangle.begin(), triangle.begin() + 1, triangle.end());
      }
      out.insert(triangle);
    }
  }
  return out;
}

// ---------------------------------------------------------------------------
// The demo part: every kind of body, PMI, a capture.

TEST(GltfWriterTest, DemoPartReadsBackWithTheModelsCountsInEveryContainer) {
  struct Case {
    const char* file;
    Container container;
  };
  const Case cases[] = {{"demo-part.glb", Container::ByExtension},
                        {"demo-part-embedded.gltf", Container::ByExtension},
                        {"demo-part-separate.gltf", Container::TextSeparate},
                        {"demo part #2.gltf", Container::TextSeparate}};
  for (const Case& c : cases) {
    QELTImportedModel model;
    BuildDemoPart(model);
    QELTGltfWriterOptions options;
    options.container = c.container;
    EXPECT_EQ(WriteOk(model, Written(c.file), options), "") << c.file;
    const tinygltf::Model gltf = Load(Written(c.file));
    const Counts expected = CountModel(model);
    EXPECT_EQ(CountGltf(gltf), expected) << c.file;
    // 12 block triangles, 12 edges + the axis + frame (4) and borders (4),
    // 2 target points, 5 frame cells and the note.
    EXPECT_EQ(expected, (Counts{10, 4, 12, 21, 2, 6})) << c.file;
    EXPECT_EQ(gltf.buffers.size(), 1u) << c.file;
    if (c.container == Container::TextSeparate) {
      // The buffer's name as a URI: what a file name may hold is escaped.
      const std::string bin = std::string(c.file).substr(0, std::strlen(c.file) - 5) + ".bin";
      EXPECT_TRUE(fs::exists(Written(bin))) << bin;
      const std::string uri = bin == "demo part #2.bin" ? "demo%20part%20%232.bin" : bin;
      std::ifstream text(Written(c.file));
      const std::string json((std::istreambuf_iterator<char>(text)), std::istreambuf_iterator<char>());
      EXPECT_NE(json.find("\"uri\": \"" + uri + "\""), std::string::npos) << c.file;
    }
  }
}

TEST(GltfWriterTest, TheMergingExportersSceneIsWrittenAsAnyOther) {
  // Geometry from one exporter, PMI from another, merged under one root when
  // the writer preprocesses the merging exporter.
  QELTImportedModel demo;
  BuildDemoPart(demo);
  QELTVisualizationSceneGraphNode* demoRoot = nullptr;
  ASSERT_TRUE(demo.GetExporter().GetSceneRoot(demoRoot).IsSuccess());
  QELTVisualizationSceneGraphNode* geometry = nullptr;
  QELTVisualizationSceneGraphNode* pmi = nullptr;
  ASSERT_TRUE(demoRoot->GetChildAt(0, geometry).IsSuccess());
  ASSERT_TRUE(demoRoot->GetChildAt(1, pmi).IsSuccess());
  QELTDocument geometryDocument, pmiDocument, mergedDocument;
  QELTDefaultVisualizationExporter geometrySource(&geometryDocument), pmiSource(&pmiDocument);
  Node geometryRoot = NewNode(QELTVisualizationSceneGraphNode::QELT_VIS_NODE_ROOT);
  Node pmiRoot = NewNode(QELTVisualizationSceneGraphNode::QELT_VIS_NODE_ROOT);
  Add(geometryRoot, geometry);
  Add(pmiRoot, pmi);
  ASSERT_TRUE(geometrySource.SetSceneRoot(geometryRoot).IsSuccess());
  ASSERT_TRUE(pmiSource.SetSceneRoot(pmiRoot).IsSuccess());
  mergedDocument.SetUnit(QELT_UNIT_MILLIMETER);
  QELTPMIGeneratedBRepVizExporter merged(&mergedDocument, &geometrySource, &pmiSource);
  mergedDocument.SetExportRep(&merged);
  std::string message;
  ASSERT_TRUE(QELTGltfWriter::Write(mergedDocument, Written("merged.glb").c_str(), {}, message).IsSuccess()) << message;
  const tinygltf::Model gltf = Load(Written("merged.glb"));
  EXPECT_EQ(CountGltf(gltf), CountModel(demo));  // the same nodes and bodies as the demo part
  ASSERT_NE(FindNode(gltf, "PositionGeomTol"), nullptr);
  EXPECT_EQ(FindNode(gltf, "PositionGeomTol")->extras.Get("texts").ArrayLen(), 5u);
}

TEST(GltfWriterTest, DocumentNodeTurnsMillimetresZUpIntoMetresYUp) {
  QELTImportedModel model;
  BuildDemoPart(model);
  WriteOk(model, Written("demo-part.glb"));
  const tinygltf::Model gltf = Load(Written("demo-part.glb"));
  ASSERT_EQ(gltf.scenes.size(), 1u);
  ASSERT_EQ(gltf.scenes[0].nodes.size(), 2u);  // the document node and the capture's camera
  const tinygltf::Node& document = gltf.nodes[static_cast<std::size_t>(gltf.scenes[0].nodes[0])];
  EXPECT_EQ(Kind(document.extras), "document");
  EXPECT_EQ(document.extras.Get("unit").Get<std::string>(), "mm");
  // Model +y (0, 1, 0) lands on glTF -z, model +z on glTF +y, each scaled to metres.
  const std::vector<double> expected = {0.001, 0, 0, 0, 0, 0, -0.001, 0, 0, 0.001, 0, 0, 0, 0, 0, 1};
  EXPECT_EQ(document.matrix, expected);
  ASSERT_EQ(document.children.size(), 1u);
  EXPECT_EQ(gltf.nodes[static_cast<std::size_t>(document.children[0])].name, "Root");
}

TEST(GltfWriterTest, PmiNodesCarryTheirCellTextsAndGroupsAreMarked) {
  QELTImportedModel model;
  BuildDemoPart(model);
  WriteOk(model, Written("demo-part.glb"));
  const tinygltf::Model gltf = Load(Written("demo-part.glb"));
  for (const char* group : {"PMI", "GeomTols", "Notes"}) {
    ASSERT_NE(FindNode(gltf, group), nullptr) << group;
    EXPECT_EQ(Kind(FindNode(gltf, group)->extras), "pmiGroup") << group;
  }
  const tinygltf::Node* frame = FindNode(gltf, "PositionGeomTol");
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(Kind(frame->extras), "pmi");
  EXPECT_EQ(frame->extras.Get("pid").Get<std::string>(), "PMI-FCF-1");
  const tinygltf::Value& texts = frame->extras.Get("texts");
  ASSERT_EQ(texts.ArrayLen(), 5u);
  const char* cells[] = {"\u2316", "\u23000.1", "A", "B", "C"};
  // Cell borders at x = 5, 13, 37, 45, 53, 61: each anchor lies in its cell.
  const double borders[] = {5, 13, 37, 45, 53, 61};
  for (int i = 0; i < 5; ++i) {
    const tinygltf::Value& text = texts.Get(i);
    EXPECT_EQ(text.Get("text").Get<std::string>(), cells[i]) << "cell " << i;
    const double x = text.Get("anchor").Get(0).GetNumberAsDouble();
    EXPECT_GT(x, borders[i]) << "cell " << i;
    EXPECT_LT(x, borders[i + 1]) << "cell " << i;
    EXPECT_EQ(text.Get("anchor").Get(2).GetNumberAsDouble(), 10.0);
    EXPECT_EQ(text.Get("direction").Get(0).GetNumberAsDouble(), 1.0);
    EXPECT_EQ(text.Get("normal").Get(2).GetNumberAsDouble(), 1.0);
    EXPECT_EQ(text.Get("height").GetNumberAsDouble(), 5.0);
  }
  EXPECT_FALSE(FindNode(gltf, "Geometry")->extras.IsObject());
}

TEST(GltfWriterTest, ANodeWithSeveralBodiesIsOneNodeWithOneMeshOfThemAll) {
  // A frame whose symbol strokes come as a wire body beside the PMI body, and
  // a part with a mesh body and a point body, held by two nodes.
  QELTImportedModel model;
  Node root = NewNode(QELTVisualizationSceneGraphNode::QELT_VIS_NODE_PMI);
  Node frame = NewNode(QELTVisualizationSceneGraphNode::QELT_VIS_NODE_GEOMTOL_POSITION);
  QELTDefaultVisualizationWireBodyHandle strokes(new QELTDefaultVisualizationWireBody);
  ASSERT_TRUE(strokes->AddWire(Path({6, 47, 10, 12, 53, 10})).IsSuccess());
  ASSERT_TRUE(frame->SetVisualizationWireBody(strokes).IsSuccess());
  ASSERT_TRUE(frame->SetVisualizationPMIBody(FramePmiBody()).IsSuccess());
  const float shift[3] = {0, 0, 5};
  const float identity[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  SetMatrix(frame, identity, shift);
  Add(root, frame);
  QELTDefaultVisualizationMeshBodyHandle block = BlockBody();
  QELTDefaultVisualizationPointsHandle marks(new QELTDefaultVisualizationPoints);
  ASSERT_TRUE(marks->SetPoints(Points({1, 2, 3}), nullptr, nullptr).IsSuccess());
  QELTDefaultVisualizationPointBodyHandle pointBody(new QELTDefaultVisualizationPointBody);
  ASSERT_TRUE(pointBody->AddPointSet(marks).IsSuccess());
  for (const char16_t* name : {u"Part", u"Part again"}) {
    Node part = Leaf(name, block);
    ASSERT_TRUE(part->SetVisualizationPointBody(pointBody).IsSuccess());
    Add(root, part);
  }
  Serve(model, root);
  WriteOk(model, Written("several-bodies-per-node.glb"));
  const tinygltf::Model gltf = Load(Written("several-bodies-per-node.glb"));
  EXPECT_EQ(CountGltf(gltf), CountModel(model));
  const tinygltf::Node* node = FindNode(gltf, "PositionGeomTol");
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(Kind(node->extras), "pmi");
  EXPECT_EQ(node->extras.Get("texts").ArrayLen(), 5u);
  EXPECT_TRUE(node->children.empty());
  ASSERT_GE(node->mesh, 0);
  std::set<std::string> materials;
  for (const tinygltf::Primitive& primitive : gltf.meshes[static_cast<std::size_t>(node->mesh)].primitives) {
    materials.insert(gltf.materials[static_cast<std::size_t>(primitive.material)].name.substr(0, 4));
  }
  EXPECT_EQ(materials, (std::set<std::string>{"wire", "pmi "}));
  EXPECT_EQ(FindNode(gltf, "Part")->mesh, FindNode(gltf, "Part again")->mesh);
  EXPECT_EQ(gltf.meshes.size(), 2u);
}

TEST(GltfWriterTest, CaptureBecomesACameraAtTheSceneRootInMetres) {
  QELTImportedModel model;
  BuildDemoPart(model);
  WriteOk(model, Written("demo-part.glb"));
  const tinygltf::Model gltf = Load(Written("demo-part.glb"));
  ASSERT_EQ(gltf.cameras.size(), 1u);
  const tinygltf::Camera& camera = gltf.cameras[0];
  EXPECT_EQ(camera.name, "Inspection");
  EXPECT_EQ(camera.type, "orthographic");
  EXPECT_DOUBLE_EQ(camera.orthographic.ymag, 0.06);  // half of a 120 mm window
  const tinygltf::Node& node = gltf.nodes[static_cast<std::size_t>(gltf.scenes[0].nodes[1])];
  EXPECT_EQ(node.camera, 0);
  EXPECT_EQ(node.extras.Get("pid").Get<std::string>(), "CAPTURE-1");
  EXPECT_EQ(node.extras.Get("annotationPIDs").Get(0).Get<std::string>(), "PMI-FCF-1");
  ASSERT_EQ(node.matrix.size(), 16u);
  // Eye (130, -90, 110) mm with Z up is (0.13, 0.11, 0.09) m with Y up.
  EXPECT_NEAR(node.matrix[12], 0.13, 1e-9);
  EXPECT_NEAR(node.matrix[13], 0.11, 1e-9);
  EXPECT_NEAR(node.matrix[14], 0.09, 1e-9);
  // The camera looks along its -Z: from the eye to the target (30, 20, 5) mm.
  const double look[3] = {-node.matrix[8], -node.matrix[9], -node.matrix[10]};
  const double toTarget[3] = {0.03 - 0.13, 0.005 - 0.11, -0.02 - 0.09};
  const double length = std::sqrt(toTarget[0] * toTarget[0] + toTarget[1] * toTarget[1] + toTarget[2] * toTarget[2]);
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(look[i], toTarget[i] / length, 1e-9) << i;
  EXPECT_GT(node.matrix[5], 0.0);  // up stays up
}

TEST(GltfWriterTest, CameraClippingStaysFiniteForAModelPlacedNearTheFloatLimit) {
  QELTImportedModel model;
  BuildDemoPart(model);
  // Replace the root by one scaling the 60 mm block by 1e37 and moving it to
  // 3e38: world coordinates beyond what a float holds.
  Node root = NewNode(u"Root");
  Node far = Leaf(u"Far", BlockBody());
  const float scaled[3][3] = {{1e37f, 0, 0}, {0, 1e37f, 0}, {0, 0, 1e37f}};
  const float away[3] = {3e38f, -3e38f, 3e38f};
  SetMatrix(far, scaled, away);
  Add(root, far);
  ASSERT_TRUE(model.GetExporter().SetSceneRoot(root).IsSuccess());
  WriteOk(model, Written("far-away.glb"));
  const tinygltf::Model gltf = Load(Written("far-away.glb"));
  ASSERT_EQ(gltf.cameras.size(), 1u);
  EXPECT_TRUE(std::isfinite(gltf.cameras[0].orthographic.zfar));
  EXPECT_GT(gltf.cameras[0].orthographic.zfar, gltf.cameras[0].orthographic.znear);
}

// A capture whose camera stands or looks beyond 1e15 is skipped with a
// warning naming it; the camera within reach beside it is written, and a
// window beyond 1e15 gives way to the scene's own extent.
TEST(GltfWriterTest, ACameraBeyond1e15IsSkippedWithAWarningNamingItsCapture) {
  QELTImportedModel model;
  Node root = NewNode(u"Root");
  Add(root, Leaf(u"Block", BlockBody()));
  QELTDefaultVisualizationCaptureArrayHandle captures(new QELTDefaultVisualizationCaptureArray);
  const float up[3] = {0, 0, 1}, target[3] = {30, 20, 5};
  struct View {
    const char16_t* name;
    float eye[3];
    float window;
  };
  const View views[] = {{u"Near", {130, -90, 110}, 3e20f}, {u"Far", {1e20f, -90, 110}, 120}};
  for (const View& view : views) {
    QELTDefaultVisualizationCameraHandle camera(new QELTDefaultVisualizationCamera);
    ASSERT_TRUE(camera->SetOrthographicCamera(view.window).IsSuccess());
    ASSERT_TRUE(camera->SetOrientation(view.eye, target, up).IsSuccess());
    QELTDefaultVisualizationCaptureHandle capture(new QELTDefaultVisualizationCapture);
    ASSERT_TRUE(capture->SetCamera(camera).IsSuccess());
    ASSERT_TRUE(capture->SetDisplayName(QELTString(view.name)).IsSuccess());
    ASSERT_TRUE(captures->AddCapture(capture).IsSuccess());
  }
  Serve(model, root, captures);
  const std::string message = WriteOk(model, Written("camera-beyond.glb"));
  EXPECT_NE(message.find("capture Far: camera whose eye or target lies beyond 1e15 skipped"), std::string::npos)
      << message;
  const tinygltf::Model gltf = Load(Written("camera-beyond.glb"));
  ASSERT_EQ(gltf.cameras.size(), 1u);
  EXPECT_EQ(gltf.cameras[0].name, "Near");
  EXPECT_LT(gltf.cameras[0].orthographic.ymag, 1.0) << "the block's extent, in metres";
}

TEST(GltfWriterTest, MaterialsTurnSrgbIntoLinearAndLinesAreUnlit) {
  QELTImportedModel model;
  BuildDemoPart(model);
  WriteOk(model, Written("demo-part.glb"));
  const tinygltf::Model gltf = Load(Written("demo-part.glb"));
  bool sawTop = false, sawEdge = false;
  for (const tinygltf::Material& material : gltf.materials) {
    const std::vector<double>& c = material.pbrMetallicRoughness.baseColorFactor;
    const bool unlit = material.extensions.count("KHR_materials_unlit") > 0;
    if (material.name == "face 96,160,220") {
      sawTop = true;
      EXPECT_NEAR(c[0], qelt_io::SrgbToLinear(96 / 255.0), 1e-12);
      EXPECT_NEAR(c[1], 0.3515, 1e-3);  // sRGB 160 is linear 0.3515
      EXPECT_FALSE(unlit);
      EXPECT_FALSE(material.doubleSided);  // the block's faces are solid
    }
    if (material.name.rfind("edge", 0) == 0 || material.name.rfind("pmi", 0) == 0 ||
        material.name.rfind("wire", 0) == 0 || material.name.rfind("points", 0) == 0) {
      sawEdge = true;
      EXPECT_TRUE(unlit) << material.name;
    }
  }
  EXPECT_TRUE(sawTop);
  EXPECT_TRUE(sawEdge);
  EXPECT_EQ(gltf.extensionsUsed, std::vector<std::string>{"KHR_materials_unlit"});
}

// ---------------------------------------------------------------------------
// Tessellation, sharing and index width.

TEST(GltfWriterTest, EveryGroupFormatGivesItsTrianglesWithTheirWinding) {
  // Points 0..4 of a fan/strip around the square's corners; coordinate offsets.
  const std::vector<float> xyz = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0, 1, 2, 0};
  using T = std::array<int, 3>;
  struct Case {
    const char* name;
    int format;
    std::vector<int> offsets;
    std::vector<T> triangles;  // point numbers, counter-clockwise as written
  };
  const Case cases[] = {
      {"list", qelt_io::kTessellationTriangleList, {0, 3, 6, 0, 6, 9}, {{0, 1, 2}, {0, 2, 3}}},
      {"list with a partial triangle", qelt_io::kTessellationTriangleList, {0, 3, 6, 9}, {{0, 1, 2}}},
      {"strip", qelt_io::kTessellationTriangleStrip, {0, 3, 9, 6, 12}, {{0, 1, 3}, {3, 1, 2}, {3, 2, 4}}},
      {"fan", qelt_io::kTessellationTriangleFan, {0, 3, 6, 9}, {{0, 1, 2}, {0, 2, 3}}},
      {"strip restarting through a repeated point", qelt_io::kTessellationTriangleStrip, {0, 3, 6, 6, 9, 0},
       {{0, 1, 2}, {3, 2, 0}}},
  };
  for (const Case& c : cases) {
    QELTImportedModel model;
    QELTDefaultVisualizationMeshBodyHandle body(new QELTDefaultVisualizationMeshBody);
    ASSERT_TRUE(body->AddFace(Face(xyz, c.format, c.offsets)).IsSuccess());
    Node root = Leaf(u"Root", body);
    Serve(model, root);
    std::string path = Written(std::string("format-") + c.name + ".glb");
    for (char& ch : path) ch = ch == ' ' ? '-' : ch;
    WriteOk(model, path);
    const tinygltf::Model gltf = Load(path);
    ASSERT_EQ(gltf.meshes.size(), 1u) << c.name;
    std::set<Triangle> expected;
    for (const T& t : c.triangles) {
      Triangle triangle;
      for (int k = 0; k < 3; ++k) {
        for (int j = 0; j < 3; ++j) triangle[k][j] = xyz[3 * t[k] + j];
      }
      while (!(triangle[0] <= triangle[1] && triangle[0] <= triangle[2])) {
        std::rotate(triangle.begin(), triangle.begin() + 1, triangle.end());
      }
      expected.insert(triangle);
    }
    EXPECT_EQ(Triangles(gltf, 0), expected) << c.name;
    // Normals computed from the triangles: everything lies in z = 0.
    const tinygltf::Primitive& primitive = gltf.meshes[0].primitives[0];
    for (float n : Read<float>(gltf, primitive.attributes.at("NORMAL"))) {
      EXPECT_TRUE(n == 0.0f || std::fabs(n) == 1.0f) << c.name << " normal component " << n;
    }
  }
}

TEST(GltfWriterTest, ABodyHeldByManyNodesIsOneMeshAndEachAppearanceIsANode) {
  QELTImportedModel model;
  QELTDefaultVisualizationMeshBodyHandle block = BlockBody();
  Node root = NewNode(u"Root");
  Node left = Leaf(u"Left", block);
  Node right = Leaf(u"Right", block);
  const float turn[3][3] = {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}};  // 90 degrees about z
  const float shift[3] = {100, 0, 0};
  SetMatrix(right, turn, shift);
  const float identity[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  const float none[3] = {0, 0, 0};
  SetMatrix(left, identity, none);
  // A mirror image: a glTF node matrix may have a negative determinant.
  Node mirrored = Leaf(u"Mirrored", block);
  const float mirror[3][3] = {{-2, 0, 0}, {0, 2, 0}, {0, 0, 2}};
  SetMatrix(mirrored, mirror, shift);
  Node group = NewNode(u"Pair");
  Add(group, left);
  Add(group, right);
  Add(group, mirrored);
  Add(root, group);
  Add(root, group);  // the same subtree twice
  Serve(model, root);
  WriteOk(model, Written("shared-bodies.glb"));
  const tinygltf::Model gltf = Load(Written("shared-bodies.glb"));
  EXPECT_EQ(gltf.meshes.size(), 1u);
  EXPECT_EQ(CountGltf(gltf), CountModel(model));
  int holders = 0;
  for (const tinygltf::Node& node : gltf.nodes) {
    if (node.mesh == 0) ++holders;
    if (node.name == "Left") {
      EXPECT_TRUE(node.matrix.empty()) << "identity left out";
    }
    if (node.name == "Right") {
      // Column-major: the first column is the image of x, (0, 1, 0).
      const std::vector<double> expected = {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 100, 0, 0, 1};
      EXPECT_EQ(node.matrix, expected);
    }
  }
  EXPECT_EQ(holders, 6);
}

TEST(GltfWriterTest, FacesOnOneSharedPointsArrayKeepOnlyTheirOwnPoints) {
  // A 100 x 100 grid of points; each face is one grid cell over the whole
  // array (as a producer that keeps one array per body writes it).
  std::vector<float> grid;
  for (int y = 0; y < 100; ++y) {
    for (int x = 0; x < 100; ++x) grid.insert(grid.end(), {float(x), float(y), 0.0f});
  }
  QELTDefaultVisualizationPointsArrayHandle shared = Points(grid);
  QELTDefaultVisualizationMeshBodyHandle body(new QELTDefaultVisualizationMeshBody);
  const int cells[][2] = {{0, 0}, {50, 50}, {98, 98}};
  for (const auto& cell : cells) {
    const int a = 3 * (cell[1] * 100 + cell[0]);
    int offsets[] = {a, a + 3, a + 303, a, a + 303, a + 300};
    QELTDefaultVisualizationTessellationArrayHandle groups(new QELTDefaultVisualizationTessellationArray);
    ASSERT_TRUE(groups->AddTessellationData(
        QELTVisualizationTessellationArray::QELTVisualizationTessellationFormat(qelt_io::kTessellationTriangleList),
        offsets, 6).IsSuccess());
    QELTDefaultVisualizationMeshHandle face(new QELTDefaultVisualizationMesh);
    ASSERT_TRUE(face->SetMeshData(shared, QELTDefaultVisualizationNormalsArrayHandle(new QELTDefaultVisualizationNormalsArray),
                                  groups, nullptr, nullptr).IsSuccess());
    ASSERT_TRUE(body->AddFace(face).IsSuccess());
  }
  QELTImportedModel model;
  Node root = Leaf(u"Root", body);
  Serve(model, root);
  WriteOk(model, Written("faces-on-a-shared-array.glb"));
  const tinygltf::Model gltf = Load(Written("faces-on-a-shared-array.glb"));
  const tinygltf::Primitive& primitive = gltf.meshes.at(0).primitives.at(0);
  EXPECT_EQ(gltf.accessors[static_cast<std::size_t>(primitive.attributes.at("POSITION"))].count, 12u);
  std::set<Triangle> triangles = Triangles(gltf, 0);
  ASSERT_EQ(triangles.size(), 6u);
  EXPECT_EQ(triangles.begin()->at(0), (std::array<float, 3>{0, 0, 0}));
  EXPECT_EQ(triangles.rbegin()->at(0), (std::array<float, 3>{98, 98, 0}));
}

// The node matrices from the document node down to `name`'s content node
// (the last node of that name), multiplied: model coordinates to the
// document node's frame.
std::array<double, 16> ChainBelowDocument(const tinygltf::Model& gltf, const std::string& name) {
  std::vector<int> parent(gltf.nodes.size(), -1);
  for (std::size_t i = 0; i < gltf.nodes.size(); ++i) {
    for (int child : gltf.nodes[i].children) parent[static_cast<std::size_t>(child)] = static_cast<int>(i);
  }
  int at = -1;
  for (std::size_t i = 0; i < gltf.nodes.size(); ++i) {
    if (gltf.nodes[i].name == name) at = static_cast<int>(i);
  }
  std::array<double, 16> product = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  for (; at >= 0 && Kind(gltf.nodes[static_cast<std::size_t>(at)].extras) != "document";
       at = parent[static_cast<std::size_t>(at)]) {
    const std::vector<double>& m = gltf.nodes[static_cast<std::size_t>(at)].matrix;
    if (m.empty()) continue;
    std::array<double, 16> out{};
    for (int c = 0; c < 4; ++c) {
      for (int r = 0; r < 4; ++r) {
        for (int k = 0; k < 4; ++k) out[c * 4 + r] += m[k * 4 + r] * product[c * 4 + k];
      }
    }
    product = out;
  }
  return product;
}

TEST(GltfWriterTest, PlacementsGlTFCannotHoldAsOneMatrixAreWrittenExactly) {
  struct Case {
    const char* name;
    float matrix[3][3];
    int nodes;  // glTF nodes for the placed model node
  };
  const Case cases[] = {
      {"sheared", {{1, 0.5f, 0}, {0, 1, 0}, {0.2f, 0, 2}}, 2},
      {"sheared mirror", {{-1, 0.3f, 0}, {0, 1, 0}, {0, 0, 1}}, 2},
      {"sheared with a very short axis", {{1, 0.5f, 0}, {0, 1, 1e-9f}, {0, 0, 1e-9f}}, 2},
      // A rotation about z by 12.7 degrees as a producer rounds it to 6 digits.
      {"float noise", {{0.975535f, -0.219846f, 0}, {0.219846f, 0.975535f, 0.0002f}, {0, 0, 1}}, 1},
  };
  for (const Case& c : cases) {
    QELTImportedModel model;
    Node root = NewNode(u"Root");
    Node placed = Leaf(u"Placed", BlockBody());
    const float t[3] = {10, 20, 30};
    SetMatrix(placed, c.matrix, t);
    Add(root, placed);
    Serve(model, root);
    std::string path = Written(std::string("placement-") + c.name + ".glb");
    for (char& ch : path) ch = ch == ' ' ? '-' : ch;
    EXPECT_EQ(WriteOk(model, path), "") << c.name;
    const tinygltf::Model gltf = Load(path);
    int count = 0;
    for (const tinygltf::Node& node : gltf.nodes) count += node.name == "Placed" ? 1 : 0;
    EXPECT_EQ(count, c.nodes) << c.name;
    EXPECT_EQ(CountGltf(gltf), CountModel(model)) << c.name;
    const std::array<double, 16> product = ChainBelowDocument(gltf, "Placed");
    // Relative to each column's length: a short axis must come out as exactly.
    const double tolerance = c.nodes == 1 ? 2e-4 : 1e-6;
    for (int col = 0; col < 3; ++col) {
      const double length = std::sqrt(double(c.matrix[0][col]) * c.matrix[0][col] +
                                      double(c.matrix[1][col]) * c.matrix[1][col] +
                                      double(c.matrix[2][col]) * c.matrix[2][col]);
      for (int r = 0; r < 3; ++r) {
        EXPECT_NEAR(product[col * 4 + r], c.matrix[r][col], tolerance * length)
            << c.name << " [" << r << "][" << col << "]";
      }
    }
    for (int r = 0; r < 3; ++r) {
      EXPECT_NEAR(product[12 + r], t[r], 1e-9) << c.name;
    }
  }
}

TEST(GltfWriterTest, IndicesAreSixteenBitWhenTheyFit) {
  // A row of points joined by a fan: n points give n - 2 triangles.
  auto fanFace = [](int n) {
    std::vector<float> xyz;
    std::vector<int> offsets;
    for (int i = 0; i < n; ++i) {
      xyz.insert(xyz.end(), {static_cast<float>(i % 1000), static_cast<float>(i / 1000), (i == 0) ? 1.0f : 0.0f});
      offsets.push_back(3 * i);
    }
    return Face(xyz, qelt_io::kTessellationTriangleFan, offsets);
  };
  struct Case {
    const char* name;
    std::vector<int> faces;  // points per face
    std::vector<int> componentTypes;  // of the triangle primitives' indices
  };
  const Case cases[] = {
      {"small", {4, 4}, {TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT}},
      {"one face past 65535 points", {70000}, {TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT}},
      {"two faces that fit one by one",
       {40000, 40000},
       {TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT, TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT}},
  };
  for (const Case& c : cases) {
    QELTImportedModel model;
    QELTDefaultVisualizationMeshBodyHandle body(new QELTDefaultVisualizationMeshBody);
    int triangles = 0;
    for (int n : c.faces) {
      ASSERT_TRUE(body->AddFace(fanFace(n)).IsSuccess());
      triangles += n - 2;
    }
    Node root = Leaf(u"Root", body);
    Serve(model, root);
    std::string path = Written(std::string("index-width-") + c.name + ".glb");
    for (char& ch : path) ch = ch == ' ' ? '-' : ch;
    WriteOk(model, path);
    const tinygltf::Model gltf = Load(path);
    std::vector<int> types;
    for (const tinygltf::Primitive& primitive : gltf.meshes.at(0).primitives) {
      types.push_back(gltf.accessors[static_cast<std::size_t>(primitive.indices)].componentType);
    }
    EXPECT_EQ(types, c.componentTypes) << c.name;
    EXPECT_EQ(CountGltf(gltf).triangles, triangles) << c.name;
  }
}

TEST(GltfWriterTest, LinesOnOneSharedBlockWriteEachPointOnceAndJoinTheRightPoints) {
  // Two polylines over one block of 600 points: all of them forward, then
  // every third one backward, so that most points are met again in the second.
  constexpr int kPoints = 600;
  std::vector<float> xyz;
  std::vector<int> forward, backward;
  for (int i = 0; i < kPoints; ++i) {
    xyz.insert(xyz.end(), {static_cast<float>(i), static_cast<float>(i % 7), static_cast<float>(i % 5)});
    forward.push_back(3 * i);
  }
  for (int i = kPoints - 1; i >= 0; i -= 3) backward.push_back(3 * i);
  QELTImportedModel model;
  QELTDefaultVisualizationPointsArrayHandle points = Points(xyz);
  QELTDefaultVisualizationWireBodyHandle wires(new QELTDefaultVisualizationWireBody);
  ASSERT_TRUE(wires->AddWire(Polyline(points, qelt_io::kLineOpenPolyline, forward)).IsSuccess());
  ASSERT_TRUE(wires->AddWire(Polyline(points, qelt_io::kLineOpenPolyline, backward)).IsSuccess());
  Node root = NewNode(u"Root");
  ASSERT_TRUE(root->SetVisualizationWireBody(wires).IsSuccess());
  Serve(model, root);
  WriteOk(model, Written("lines-on-a-shared-block.glb"));
  const tinygltf::Model gltf = Load(Written("lines-on-a-shared-block.glb"));
  ASSERT_EQ(gltf.meshes.size(), 1u);
  const tinygltf::Primitive& lines = gltf.meshes[0].primitives.at(0);
  ASSERT_EQ(lines.mode, TINYGLTF_MODE_LINE);
  const std::vector<float> written = Read<float>(gltf, lines.attributes.at("POSITION"));
  EXPECT_EQ(written.size(), xyz.size());
  const std::vector<std::uint32_t> indices = Read<std::uint32_t>(gltf, lines.indices);
  // The segments in order: each end is the source point it was drawn to.
  std::vector<int> ends;
  for (std::size_t k = 0; k + 1 < forward.size(); ++k) ends.insert(ends.end(), {forward[k], forward[k + 1]});
  for (std::size_t k = 0; k + 1 < backward.size(); ++k) ends.insert(ends.end(), {backward[k], backward[k + 1]});
  ASSERT_EQ(indices.size(), ends.size());
  for (std::size_t k = 0; k < ends.size(); ++k) {
    const std::size_t at = 3 * static_cast<std::size_t>(indices[k]);
    ASSERT_LT(at + 2, written.size());
    const std::vector<float> got(written.begin() + static_cast<std::ptrdiff_t>(at),
                                 written.begin() + static_cast<std::ptrdiff_t>(at + 3));
    const std::vector<float> want(xyz.begin() + ends[k], xyz.begin() + ends[k] + 3);
    ASSERT_EQ(got, want) << "segment end " << k;
  }
}

// ---------------------------------------------------------------------------
// Values glTF cannot hold are skipped with a warning that names the node.

TEST(GltfWriterTest, FaultyValuesAreSkippedWithAWarningNamingTheNode) {
  const float nan = std::nanf("");
  const float inf = INFINITY;
  const std::vector<float> square = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0};
  struct Case {
    const char* name;
    std::vector<float> xyz;
    int format;
    std::vector<int> offsets;
    int triangles;        // written
    const char* warning;  // part of the message; null for none
  };
  const Case cases[] = {
      {"nan point", {0, 0, 0, 1, 0, 0, 1, 1, 0, nan, 1, 0}, 1, {0, 3, 6, 0, 6, 9}, 1, "non-finite coordinates"},
      {"infinite point", {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, inf, 0}, 1, {0, 3, 6, 0, 6, 9}, 1, "non-finite coordinates"},
      // A float's largest value, as a PLY of assimp-testmodels has it: finite, yet no viewer can frame it.
      {"point at the float's limit", {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, -3.4e38f, 0}, 1, {0, 3, 6, 0, 6, 9}, 1,
       "coordinates beyond 1e15"},
      {"point at 1e15", {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1e15f, 0}, 1, {0, 3, 6, 0, 6, 9}, 2, nullptr},
      {"index past the block", square, 1, {0, 3, 6, 0, 6, 12}, 1, "outside the points block"},
      {"negative index", square, 1, {0, 3, 6, -3, 6, 9}, 1, "outside the points block"},
      {"index not a point offset", square, 1, {0, 3, 6, 0, 6, 10}, 1, "outside the points block"},
      {"unknown group format", square, 9, {0, 3, 6}, 0, "unknown format"},
      {"only repeated points", square, 1, {0, 0, 3, 6, 6, 6}, 0, "nothing glTF can draw"},
  };
  for (const Case& c : cases) {
    QELTImportedModel model;
    QELTDefaultVisualizationMeshBodyHandle body(new QELTDefaultVisualizationMeshBody);
    ASSERT_TRUE(body->AddFace(Face(c.xyz, c.format, c.offsets)).IsSuccess());
    Node root = NewNode(u"Root");
    Add(root, Leaf(u"Faulty part", body));
    Serve(model, root);
    std::string path = Written(std::string("faulty-") + c.name + ".glb");
    for (char& ch : path) ch = ch == ' ' ? '-' : ch;
    const std::string message = WriteOk(model, path);
    if (c.warning) {
      EXPECT_NE(message.find("Root/Faulty part"), std::string::npos) << c.name << ": " << message;
      EXPECT_NE(message.find(c.warning), std::string::npos) << c.name << ": " << message;
    } else {
      EXPECT_EQ(message, "") << c.name;
    }
    const tinygltf::Model gltf = Load(path);
    EXPECT_EQ(CountGltf(gltf).triangles, c.triangles) << c.name;
    EXPECT_EQ(gltf.meshes.size(), c.triangles > 0 ? 1u : 0u) << c.name;
  }
}

TEST(GltfWriterTest, FaultyLinesPointsTextsAndTransformsAreSkippedWithAWarning) {
  const float nan = std::nanf("");
  QELTImportedModel model;
  Node root = NewNode(u"Root");
  // Wires: one good segment, one through a NaN point, one past the block.
  QELTDefaultVisualizationPointsArrayHandle points = Points({0, 0, 0, 1, 0, 0, nan, 0, 0});
  QELTDefaultVisualizationWireBodyHandle wires(new QELTDefaultVisualizationWireBody);
  ASSERT_TRUE(wires->AddWire(Polyline(points, qelt_io::kLineOpenPolyline, {0, 3})).IsSuccess());
  ASSERT_TRUE(wires->AddWire(Polyline(points, qelt_io::kLineOpenPolyline, {3, 6})).IsSuccess());
  ASSERT_TRUE(wires->AddWire(Polyline(points, qelt_io::kLineOpenPolyline, {0, 30})).IsSuccess());
  Node wireNode = NewNode(u"Wires");
  ASSERT_TRUE(wireNode->SetVisualizationWireBody(wires).IsSuccess());
  Add(root, wireNode);
  // Points: one good, one NaN.
  QELTDefaultVisualizationPointsHandle set(new QELTDefaultVisualizationPoints);
  const int offsets[] = {0, 6};
  ASSERT_TRUE(set->SetPoints(points, offsets, 2, nullptr, nullptr).IsSuccess());
  QELTDefaultVisualizationPointBodyHandle pointBody(new QELTDefaultVisualizationPointBody);
  ASSERT_TRUE(pointBody->AddPointSet(set).IsSuccess());
  Node pointNode = NewNode(u"Marks");
  ASSERT_TRUE(pointNode->SetVisualizationPointBody(pointBody).IsSuccess());
  Add(root, pointNode);
  // A singular placement glTF cannot hold.
  const float flat[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 0}};
  const float none[3] = {0, 0, 0};
  Node singular = Leaf(u"Flattened", BlockBody());
  SetMatrix(singular, flat, none);
  Add(root, singular);
  // Texts: one at a NaN anchor, one without a reading direction.
  QELTDefaultVisualizationPMIBodyHandle texts(new QELTDefaultVisualizationPMIBody);
  for (const float x : {std::nanf(""), 1.0f}) {
    float anchor[3] = {x, 0, 0};
    float direction[3] = {0, 0, 0};
    float normal[3] = {0, 0, 1};
    QELTDefaultVisualizationTextPropertiesHandle properties(new QELTDefaultVisualizationTextProperties);
    ASSERT_TRUE(properties->SetTextProperties(anchor, direction, normal).IsSuccess());
    QELTDefaultVisualizationTextHandle text(new QELTDefaultVisualizationText);
    ASSERT_TRUE(text->SetText(QELTString(u"X"), properties, nullptr, nullptr).IsSuccess());
    ASSERT_TRUE(texts->AddText(text).IsSuccess());
  }
  Node note = NewNode(u"Note");
  ASSERT_TRUE(note->SetVisualizationPMIBody(texts).IsSuccess());
  Add(root, note);
  // An empty mesh body, and a node with no name and nothing on it (an empty
  // glTF node object would be written as null).
  Add(root, Leaf(u"Empty", QELTDefaultVisualizationMeshBodyHandle(new QELTDefaultVisualizationMeshBody)));
  Add(root, NewNode(u""));
  Serve(model, root);
  const std::string message = WriteOk(model, Written("faulty-lines-points-transforms.glb"));
  for (const char* expected :
       {"Root/Wires: 1 wire indices outside the points block", "Root/Wires: 1 wire indices of non-finite points",
        "Root/Marks: 1 points with non-finite", "Root/Flattened: singular",
        "Root/Note: 1 texts without a finite placement", "Root/Note: 1 texts without a reading direction",
        "Root/Empty: mesh body has nothing glTF can draw"}) {
    EXPECT_NE(message.find(expected), std::string::npos) << expected << "\nin: " << message;
  }
  const tinygltf::Model gltf = Load(Written("faulty-lines-points-transforms.glb"));
  const Counts counts = CountGltf(gltf);
  EXPECT_EQ(counts.segments, 1);
  EXPECT_EQ(counts.points, 1);
  EXPECT_EQ(counts.triangles, 0);
  EXPECT_EQ(FindNode(gltf, "Flattened"), nullptr);
  const tinygltf::Value& written = FindNode(gltf, "Note")->extras.Get("texts");
  ASSERT_EQ(written.ArrayLen(), 1u);
  EXPECT_EQ(written.Get(0).Get("direction").Get(0).GetNumberAsDouble(), 1.0);
  EXPECT_NE(FindNode(gltf, "Empty"), nullptr);
}

// Geometry that lies within 1e15 in its node's frame but that the node's
// placement carries beyond it, and texts anchored, placed or sized beyond
// it, are skipped with a warning naming the node: no number the file holds
// for them reaches past what a viewer can frame.
TEST(GltfWriterTest, WhatLandsBeyond1e15IsSkippedWithAWarningNamingTheNode) {
  struct Case {
    const char* name;
    float scale, shift;          // the node's placement: a uniform scale, then a shift along x
    float anchor, height;        // the note's anchor x, in the node's frame, and its text height
    bool blockKept, noteKept;
    const char* warning;  // part of the message; null for none
  };
  const char* const placedBeyond = "geometry its placement puts beyond 1e15 skipped";
  const char* const textBeyond = "1 texts without a finite placement, or placed or sized beyond 1e15";
  const Case cases[] = {
      {"placed within reach", 1, 9e14f, 0, 2.5f, true, true, nullptr},
      {"shifted beyond 1e15", 1, 2e15f, 0, 2.5f, false, false, placedBeyond},
      {"scaled beyond 1e15", 1e14f, 0, 0, 2.5f, false, true, placedBeyond},
      {"text anchored beyond 1e15", 1, 0, 3e20f, 2.5f, true, false, textBeyond},
      {"text placed beyond 1e15", 1e10f, 0, 2e5f, 2.5f, true, false, textBeyond},
      {"text sized beyond 1e15", 1, 0, 0, 1e30f, true, false, textBeyond},
  };
  for (const Case& c : cases) {
    QELTImportedModel model;
    Node root = NewNode(u"Root");
    Node far = Leaf(u"Far", BlockBody());
    const float placement[3][3] = {{c.scale, 0, 0}, {0, c.scale, 0}, {0, 0, c.scale}};
    const float shift[3] = {c.shift, 0, 0};
    SetMatrix(far, placement, shift);
    float anchor[3] = {c.anchor, 0, 0}, direction[3] = {1, 0, 0}, normal[3] = {0, 0, 1};
    QELTDefaultVisualizationTextPropertiesHandle properties(new QELTDefaultVisualizationTextProperties);
    ASSERT_TRUE(properties->SetTextProperties(anchor, direction, normal).IsSuccess());
    QELTDefaultVisualizationFontHandle font(new QELTDefaultVisualizationFont);
    ASSERT_TRUE(font->SetTextHeight(c.height).IsSuccess());
    ASSERT_TRUE(properties->SetFont(QELTVisualizationFontHandle(font)).IsSuccess());
    QELTDefaultVisualizationTextHandle text(new QELTDefaultVisualizationText);
    ASSERT_TRUE(text->SetText(QELTString(u"NOTE"), properties, nullptr, nullptr).IsSuccess());
    QELTDefaultVisualizationPMIBodyHandle note(new QELTDefaultVisualizationPMIBody);
    ASSERT_TRUE(note->AddText(text).IsSuccess());
    ASSERT_TRUE(far->SetVisualizationPMIBody(note).IsSuccess());
    Add(root, far);
    Serve(model, root);
    std::string path = Written(std::string("beyond-") + c.name + ".glb");
    for (char& ch : path) ch = ch == ' ' ? '-' : ch;
    const std::string message = WriteOk(model, path);
    if (c.warning) {
      EXPECT_NE(message.find(std::string("Root/Far: ") + c.warning), std::string::npos) << c.name << ": " << message;
    } else {
      EXPECT_EQ(message, "") << c.name;
    }
    const tinygltf::Model gltf = Load(path);
    const tinygltf::Node* written = FindNode(gltf, "Far");
    ASSERT_NE(written, nullptr) << c.name;
    EXPECT_EQ(written->mesh >= 0, c.blockKept) << c.name;
    EXPECT_EQ(written->extras.Has("texts") && written->extras.Get("texts").ArrayLen() == 1, c.noteKept) << c.name;
    for (const tinygltf::Accessor& accessor : gltf.accessors) {
      for (const double bound : accessor.minValues) EXPECT_LE(std::fabs(bound), 1e15) << c.name;
      for (const double bound : accessor.maxValues) EXPECT_LE(std::fabs(bound), 1e15) << c.name;
    }
  }
}

TEST(GltfWriterTest, ADeepChainOfNodesIsWalkedWithoutRecursionAndNamedShortly) {
  // 5000 levels, a faulty face at the bottom: the warning names the last
  // levels only.
  QELTImportedModel model;
  Node root = NewNode(u"Root");
  QELTDefaultVisualizationSceneGraphNode* parent = root;
  std::vector<Node> chain;
  for (int i = 0; i < 5000; ++i) {
    chain.push_back(NewNode(u"Level"));
    Add(parent, chain.back());
    parent = chain.back();
  }
  QELTDefaultVisualizationMeshBodyHandle body(new QELTDefaultVisualizationMeshBody);
  ASSERT_TRUE(body->AddFace(Face({0, 0, 0, 1, 0, 0, 0, 1, 0}, qelt_io::kTessellationTriangleList, {0, 3, 9})).IsSuccess());
  Add(parent, Leaf(u"Bottom", body));
  Serve(model, root);
  const std::string message = WriteOk(model, Written("deep-chain.glb"));
  EXPECT_EQ(message.rfind(".../", 0), 0u) << message.substr(0, 200);
  EXPECT_NE(message.find("Level/Bottom: 1 triangles with indices outside"), std::string::npos) << message.substr(0, 300);
  EXPECT_LT(message.size(), 600u);
  EXPECT_EQ(Load(Written("deep-chain.glb")).nodes.size(), 5003u);  // document, root, levels, bottom
  // Release the chain from the bottom up, so the test does not lean on the
  // depth the model's own release can take.
  while (!chain.empty()) {
    chain.back()->DetachChildren();
    chain.pop_back();
  }
}

TEST(GltfWriterTest, HiddenNodesAreLeftOutOrKeptAndMarked) {
  for (bool keep : {false, true}) {
    QELTImportedModel model;
    Node root = NewNode(u"Root");
    Node shown = Leaf(u"Shown", BlockBody());
    Node hidden = NewNode(u"Hidden group");
    Add(hidden, Leaf(u"Inside hidden", BlockBody()));
    SetHidden(hidden, true);
    SetHidden(shown, false);
    Add(root, shown);
    Add(root, hidden);
    Serve(model, root);
    QELTGltfWriterOptions options;
    options.keepHidden = keep;
    const std::string path = Written(keep ? "hidden-kept.glb" : "hidden-left-out.glb");
    WriteOk(model, path, options);
    const tinygltf::Model gltf = Load(path);
    EXPECT_EQ(FindNode(gltf, "Inside hidden") != nullptr, keep);
    EXPECT_EQ(gltf.meshes.size(), keep ? 2u : 1u);
    if (keep) {
      EXPECT_TRUE(FindNode(gltf, "Hidden group")->extras.Get("hidden").Get<bool>());
      EXPECT_FALSE(FindNode(gltf, "Shown")->extras.IsObject());
    }
  }
}

TEST(GltfWriterTest, FacesWithoutColourTakeTheNearestAttributeColourAndAlphaBlends) {
  const std::vector<float> square = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0};
  QELTImportedModel model;
  QELTDefaultVisualizationMeshBodyHandle plain(new QELTDefaultVisualizationMeshBody);
  ASSERT_TRUE(plain->AddFace(Face(square, 1, {0, 3, 6})).IsSuccess());
  QELTDefaultVisualizationMeshBodyHandle glass(new QELTDefaultVisualizationMeshBody);
  ASSERT_TRUE(glass->AddFace(Face(square, 1, {0, 3, 6}, Colour(0, 0, 255, 128))).IsSuccess());
  Node root = NewNode(u"Root");
  SetColour(root, Colour(255, 0, 0));
  Node group = NewNode(u"Group");  // no colour of its own: the root's applies
  Add(group, Leaf(u"Plain", plain));
  Add(root, group);
  Add(root, Leaf(u"Glass", glass));
  Serve(model, root);
  WriteOk(model, Written("colours.glb"));
  const tinygltf::Model gltf = Load(Written("colours.glb"));
  auto materialOf = [&](const char* name) {
    const tinygltf::Node* node = FindNode(gltf, name);
    return gltf.materials[static_cast<std::size_t>(gltf.meshes[static_cast<std::size_t>(node->mesh)].primitives[0].material)];
  };
  EXPECT_EQ(materialOf("Plain").pbrMetallicRoughness.baseColorFactor, (std::vector<double>{1, 0, 0, 1}));
  EXPECT_TRUE(materialOf("Plain").doubleSided);  // not marked solid
  EXPECT_EQ(materialOf("Glass").alphaMode, "BLEND");
  EXPECT_NEAR(materialOf("Glass").pbrMetallicRoughness.baseColorFactor[3], 128 / 255.0, 1e-12);
}

// ---------------------------------------------------------------------------
// Output that cannot be written.

TEST(GltfWriterTest, UnwritableOutputFailsAndLeavesNothingBehind) {
  const std::string dir = ScratchDir("unwritable");
  fs::create_directories(dir + "/a-folder.glb");
  const std::string existing = dir + "/existing.glb";
  std::ofstream(existing) << "old content";
  struct Case {
    const char* name;
    std::string path;
    Container container;
    long code;
    const char* message;
  };
  const Case cases[] = {
      {"missing folder", dir + "/missing/out.glb", Container::ByExtension, QELT_E_FAIL, "No such file"},
      {"path is a folder", dir + "/a-folder.glb", Container::ByExtension, QELT_E_FAIL, "is a folder"},
      {"unknown extension", dir + "/out.obj", Container::ByExtension, QELT_E_INVALID_ARGUMENT, ".glb or .gltf"},
      {"separate buffer into a missing folder", dir + "/missing/out.gltf", Container::TextSeparate, QELT_E_FAIL,
       "No such file"},
  };
  for (const Case& c : cases) {
    QELTImportedModel model;
    BuildDemoPart(model);
    QELTGltfWriterOptions options;
    options.container = c.container;
    std::string message;
    EXPECT_EQ(static_cast<long>(QELTGltfWriter::Write(model.GetDocument(), c.path.c_str(), options, message)), c.code)
        << c.name;
    EXPECT_NE(message.find(c.message), std::string::npos) << c.name << ": " << message;
  }
  // A folder nobody may write to (root may write anywhere, so only where the
  // permission bits are honoured).
  if (geteuid() != 0) {
    const std::string locked = dir + "/locked";
    fs::create_directories(locked);
    chmod(locked.c_str(), 0555);
    QELTImportedModel model;
    BuildDemoPart(model);
    std::string message;
    EXPECT_EQ(static_cast<long>(QELTGltfWriter::Write(model.GetDocument(), (locked + "/out.glb").c_str(), {}, message)),
              QELT_E_FAIL);
    EXPECT_NE(message.find("Permission denied"), std::string::npos) << message;
    chmod(locked.c_str(), 0755);
  }
  std::vector<std::string> left;
  for (const auto& entry : fs::recursive_directory_iterator(dir)) {
    left.push_back(entry.path().filename().string());
  }
  std::sort(left.begin(), left.end());
  const std::vector<std::string> before = geteuid() != 0 ? std::vector<std::string>{"a-folder.glb", "existing.glb", "locked"}
                                                         : std::vector<std::string>{"a-folder.glb", "existing.glb"};
  EXPECT_EQ(left, before);
}

TEST(GltfWriterTest, ARewriteReplacesTheFileWhole) {
  const std::string dir = ScratchDir("rewrite");
  const std::string path = dir + "/part.glb";
  std::ofstream(path) << "old content, longer than nothing";
  QELTImportedModel model;
  BuildDemoPart(model);
  WriteOk(model, path);
  EXPECT_EQ(CountGltf(Load(path)), CountModel(model));
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename().string());
  EXPECT_EQ(names, std::vector<std::string>{"part.glb"});
}

TEST(GltfWriterTest, AnExplicitContainerIsWrittenWhateverTheExtension) {
  // As a caller that writes under a temporary name and renames it does.
  const std::string dir = ScratchDir("explicit");
  QELTImportedModel model;
  BuildDemoPart(model);
  QELTGltfWriterOptions options;
  options.container = Container::Binary;
  WriteOk(model, dir + "/.part.glb.tmp", options);
  fs::rename(dir + "/.part.glb.tmp", dir + "/part.glb");
  EXPECT_EQ(CountGltf(Load(dir + "/part.glb")), CountModel(model));
}

std::string FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST(GltfWriterTest, WritingToMemoryGivesTheBytesTheFileWouldHold) {
  const std::string dir = ScratchDir("memory");
  struct Case {
    const char* file;
    Container container;
  };
  const Case cases[] = {{"part.glb", Container::ByExtension},
                        {"part.glb", Container::Binary},
                        {"part.gltf", Container::TextEmbedded},
                        {"part.gltf", Container::TextSeparate}};
  for (const Case& c : cases) {
    QELTImportedModel model;
    BuildDemoPart(model);
    QELTGltfWriterOptions options;
    options.container = c.container;
    options.bufferName = c.container == Container::TextSeparate ? "part.bin" : "";
    QELTGltfBytes bytes;
    QELTWriteReport report;
    ASSERT_TRUE(QELTGltfWriter::WriteToMemory(model.GetDocument(), options, bytes, report).IsSuccess())
        << c.file << ": " << report.error;
    EXPECT_TRUE(report.warnings.empty()) << c.file;
    EXPECT_TRUE(fs::is_empty(dir)) << c.file;
    const std::string path = dir + "/" + c.file;
    ASSERT_TRUE(QELTGltfWriter::Write(model.GetDocument(), path.c_str(), options, report).IsSuccess()) << report.error;
    EXPECT_EQ(bytes.file, FileBytes(path)) << c.file;
    EXPECT_EQ(bytes.buffer, c.container == Container::TextSeparate ? FileBytes(dir + "/part.bin") : "") << c.file;
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
}

TEST(GltfWriterTest, WritingToMemoryIsRefusedAsWritingAFileIsAndLeavesTheBytesEmpty) {
  QELTImportedModel cyclic;
  Node root = NewNode(u"Root");
  Node inner = NewNode(u"Inner");
  Add(root, inner);
  Add(inner, root);
  Serve(cyclic, root);
  QELTImportedModel demo;
  BuildDemoPart(demo);
  QELTImportedModel rootless;
  QELTDocument bare;
  QELTGltfWriterOptions separateWithoutName;
  separateWithoutName.container = Container::TextSeparate;
  struct Case {
    const char* name;
    QELTDocument& document;
    QELTGltfWriterOptions options;
    long code;
    const char* error;
  };
  const Case cases[] = {
      {"cycle", cyclic.GetDocument(), {}, QELT_E_INVALID_ARGUMENT, "cycle"},
      {"separate buffer without a name", demo.GetDocument(), separateWithoutName, QELT_E_INVALID_ARGUMENT, "name"},
      {"no scene root", rootless.GetDocument(), {}, QELT_E_NOT_FOUND, ""},
      {"no visualization", bare, {}, QELT_E_NOT_FOUND, "Visualization"},
  };
  for (const Case& c : cases) {
    QELTGltfBytes bytes{"stale", "stale"};
    QELTWriteReport report{"stale", {"stale"}};
    EXPECT_EQ(static_cast<long>(QELTGltfWriter::WriteToMemory(c.document, c.options, bytes, report)), c.code)
        << c.name;
    EXPECT_NE(report.error.find(c.error), std::string::npos) << c.name << ": " << report.error;
    EXPECT_FALSE(report.error.empty()) << c.name;
    EXPECT_EQ(bytes.file + bytes.buffer, "") << c.name;
  }
  inner->DetachChildren();
}

TEST(GltfWriterTest, WarningsComeOneEntryPerSkippedValue) {
  const float nan = std::nanf("");
  QELTImportedModel model;
  QELTDefaultVisualizationMeshBodyHandle body(new QELTDefaultVisualizationMeshBody);
  ASSERT_TRUE(body->AddFace(Face({0, 0, 0, 1, 0, 0, 1, 1, 0, nan, 1, 0}, 1, {0, 3, 6, 0, 6, 9})).IsSuccess());
  ASSERT_TRUE(body->AddFace(Face({0, 0, 0, 1, 0, 0, 1, 1, 0}, 9, {0, 3, 6})).IsSuccess());
  Node root = NewNode(u"Root");
  Add(root, Leaf(u"Faulty part", body));
  Serve(model, root);
  QELTGltfBytes bytes;
  QELTWriteReport report;
  ASSERT_TRUE(QELTGltfWriter::WriteToMemory(model.GetDocument(), {}, bytes, report).IsSuccess()) << report.error;
  const std::vector<std::string> expected = {
      "Root/Faulty part: 1 triangles with non-finite coordinates or coordinates beyond 1e15 skipped",
      "Root/Faulty part: 1 tessellation groups of an unknown format skipped",
      "Root/Faulty part: 1 faces without a triangle to draw skipped",
  };
  EXPECT_EQ(report.warnings, expected);
  EXPECT_EQ(report.error, "");
}

TEST(GltfWriterTest, ModelsThatCannotBeWalkedAreRefused) {
  {
    QELTDocument document;  // no "Visualization" representation at all
    std::string message;
    EXPECT_EQ(static_cast<long>(QELTGltfWriter::Write(document, Written("never.glb").c_str(), {}, message)),
              QELT_E_NOT_FOUND);
    EXPECT_NE(message.find("Visualization"), std::string::npos) << message;
  }
  {
    QELTImportedModel model;  // an exporter without a scene root
    std::string message;
    EXPECT_EQ(static_cast<long>(QELTGltfWriter::Write(model.GetDocument(), Written("never.glb").c_str(), {}, message)),
              QELT_E_NOT_FOUND);
  }
  {
    // A cycle breaks the model's rules; the writer still must not loop.
    QELTImportedModel model;
    Node root = NewNode(u"Root");
    Node inner = NewNode(u"Inner");
    Add(root, inner);
    Add(inner, root);
    Serve(model, root);
    std::string message;
    EXPECT_EQ(static_cast<long>(QELTGltfWriter::Write(model.GetDocument(), Written("never.glb").c_str(), {}, message)),
              QELT_E_INVALID_ARGUMENT);
    EXPECT_NE(message.find("cycle"), std::string::npos) << message;
    inner->DetachChildren();
  }
  EXPECT_FALSE(fs::exists(Written("never.glb")));
  std::string message;
  QELTDocument document;
  EXPECT_EQ(static_cast<long>(QELTGltfWriter::Write(document, nullptr, {}, message)), QELT_E_INVALID_ARGUMENT);
}

}  // namespace

namespace {

// ---------------------------------------------------------------------------
// Models the model's rules allow, filled at random with what glTF cannot
// hold: the writer must write each of them, and every file must pass the
// validator (QELTGltfValidation reads them from the output folder).

class RandomModel {
 public:
  explicit RandomModel(unsigned seed) : m_random(seed) {}

  void Fill(QELTImportedModel& model) {
    Node root = NewNode(u"Root");
    std::vector<Node> leaves;
    const int count = Pick(1, 5);
    for (int i = 0; i < count; ++i) {
      Node leaf = NewNode(u"Leaf");
      if (Chance(0.6)) {
        EXPECT_TRUE(leaf->SetVisualizationMeshBody(MeshBody()).IsSuccess());
      }
      if (Chance(0.3)) {
        EXPECT_TRUE(leaf->SetVisualizationWireBody(WireBody()).IsSuccess());
      }
      if (Chance(0.3)) {
        EXPECT_TRUE(leaf->SetVisualizationPointBody(PointBody()).IsSuccess());
      }
      if (Chance(0.4)) {
        EXPECT_TRUE(leaf->SetVisualizationPMIBody(PmiBody()).IsSuccess());
      }
      if (Chance(0.5)) Place(leaf);
      if (Chance(0.1)) SetHidden(leaf, Chance(0.5));
      if (Chance(0.2)) SetColour(leaf, RandomColour());
      leaves.push_back(leaf);
    }
    Node group = NewNode(u"Group");
    for (const Node& leaf : leaves) {
      Add(Chance(0.5) ? static_cast<QELTDefaultVisualizationSceneGraphNode*>(group)
                      : static_cast<QELTDefaultVisualizationSceneGraphNode*>(root),
          leaf);
    }
    Add(root, group);
    if (Chance(0.3)) Add(root, leaves.front());  // one leaf under two parents
    QELTDefaultVisualizationCaptureArrayHandle captures(new QELTDefaultVisualizationCaptureArray);
    if (Chance(0.7)) {
      EXPECT_TRUE(captures->AddCapture(Capture()).IsSuccess());
    }
    Serve(model, root, captures, Chance(0.2) ? QELT_UNIT_NONE : QELT_UNIT_MILLIMETER);
  }

 private:
  int Pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(m_random); }
  bool Chance(double p) { return std::uniform_real_distribution<double>(0, 1)(m_random) < p; }

  float Coordinate() {
    if (Chance(0.04)) return std::nanf("");
    if (Chance(0.03)) return Chance(0.5) ? INFINITY : -INFINITY;
    if (Chance(0.02)) return Chance(0.5) ? 3.4e38f : -1e30f;
    return static_cast<float>(Pick(-1000, 1000)) / 10.0f;
  }

  std::vector<float> Block(int points) {
    std::vector<float> xyz;
    for (int i = 0; i < 3 * points; ++i) xyz.push_back(Coordinate());
    return xyz;
  }

  // Coordinate offsets, now and then outside the block or between points.
  std::vector<int> Offsets(int points, int count) {
    std::vector<int> offsets;
    for (int i = 0; i < count; ++i) {
      offsets.push_back(Chance(0.08) ? Pick(-6, 3 * points + 6) : 3 * Pick(0, points - 1));
    }
    return offsets;
  }

  QELTDefaultVisualizationColorHandle RandomColour() { return Colour(Pick(0, 255), Pick(0, 255), Pick(0, 255), Chance(0.2) ? Pick(0, 254) : 255); }

  QELTDefaultVisualizationMeshBodyHandle MeshBody() {
    QELTDefaultVisualizationMeshBodyHandle body(new QELTDefaultVisualizationMeshBody);
    for (int f = Pick(0, 3); f > 0; --f) {
      const int points = Pick(1, 9);
      const int formats[] = {qelt_io::kTessellationTriangleList, qelt_io::kTessellationTriangleStrip,
                             qelt_io::kTessellationTriangleFan, 7};
      std::vector<float> normals;
      if (Chance(0.5)) normals = Block(Chance(0.8) ? points : points + 1);
      EXPECT_TRUE(body->AddFace(Face(Block(points), formats[Pick(0, 3)], Offsets(points, Pick(3, 12)),
                                     Chance(0.5) ? static_cast<QELTVisualizationColor*>(RandomColour()) : nullptr,
                                     normals))
                      .IsSuccess());
    }
    const int points = Pick(1, 6);
    QELTDefaultVisualizationPointsArrayHandle shared = Points(Block(points));
    for (int e = Pick(0, 4); e > 0; --e) {
      EXPECT_TRUE(body->AddEdge(Polyline(shared, Pick(1, 3), Offsets(points, Pick(1, 5)))).IsSuccess());
    }
    return body;
  }

  QELTDefaultVisualizationWireBodyHandle WireBody() {
    QELTDefaultVisualizationWireBodyHandle body(new QELTDefaultVisualizationWireBody);
    for (int w = Pick(0, 3); w > 0; --w) {
      const int points = Pick(1, 6);
      EXPECT_TRUE(body->AddWire(Polyline(Points(Block(points)), Pick(1, 4), Offsets(points, Pick(1, 6)))).IsSuccess());
    }
    return body;
  }

  QELTDefaultVisualizationPointBodyHandle PointBody() {
    QELTDefaultVisualizationPointBodyHandle body(new QELTDefaultVisualizationPointBody);
    for (int s = Pick(0, 2); s > 0; --s) {
      const int points = Pick(1, 6);
      const std::vector<int> offsets = Offsets(points, Pick(0, 6));
      QELTDefaultVisualizationPointsHandle set(new QELTDefaultVisualizationPoints);
      EXPECT_TRUE(set->SetPoints(Points(Block(points)), offsets.data(), static_cast<int>(offsets.size()), nullptr,
                                 nullptr)
                      .IsSuccess());
      EXPECT_TRUE(body->AddPointSet(set).IsSuccess());
    }
    return body;
  }

  QELTDefaultVisualizationPMIBodyHandle PmiBody() {
    QELTDefaultVisualizationPMIBodyHandle body = Chance(0.5) ? FramePmiBody() : NotePmiBody(u"NOTE \xD800 lone");
    for (int t = Pick(0, 2); t > 0; --t) {
      float anchor[3] = {Coordinate(), Coordinate(), Coordinate()};
      float direction[3] = {Coordinate(), Coordinate(), 0};
      float normal[3] = {0, 0, Chance(0.9) ? 1.0f : 0.0f};
      QELTDefaultVisualizationTextPropertiesHandle properties(new QELTDefaultVisualizationTextProperties);
      EXPECT_TRUE(properties->SetTextProperties(anchor, direction, normal).IsSuccess());
      QELTDefaultVisualizationTextHandle text(new QELTDefaultVisualizationText);
      EXPECT_TRUE(text->SetText(QELTString(u"A\u25C6B"), properties, nullptr, nullptr).IsSuccess());
      EXPECT_TRUE(body->AddText(text).IsSuccess());
    }
    return body;
  }

  void Place(QELTDefaultVisualizationSceneGraphNode* node) {
    float matrix[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    const float angle = static_cast<float>(Pick(0, 359)) * 3.14159265f / 180.0f;
    const float scale = Chance(0.1) ? 0.0f : static_cast<float>(Pick(1, 30)) / 10.0f;
    matrix[0][0] = scale * std::cos(angle), matrix[0][1] = -scale * std::sin(angle);
    matrix[1][0] = scale * std::sin(angle), matrix[1][1] = scale * std::cos(angle);
    matrix[2][2] = Chance(0.1) ? -scale : scale;
    if (Chance(0.1)) matrix[0][2] = 0.7f;  // shear
    float t[3] = {Coordinate(), Coordinate(), Coordinate()};
    SetMatrix(node, matrix, t);
  }

  QELTDefaultVisualizationCaptureHandle Capture() {
    QELTDefaultVisualizationCameraHandle camera(new QELTDefaultVisualizationCamera);
    if (Chance(0.5)) {
      EXPECT_TRUE(camera->SetOrthographicCamera(Chance(0.2) ? 0.0f : static_cast<float>(Pick(1, 500))).IsSuccess());
    } else {
      EXPECT_TRUE(camera->SetPerspectiveCamera(static_cast<float>(Pick(0, 360))).IsSuccess());
    }
    const float eye[3] = {Coordinate(), Coordinate(), Coordinate()};
    const float target[3] = {Coordinate(), Coordinate(), Coordinate()};
    const float up[3] = {0, Chance(0.5) ? 1.0f : 0.0f, 1};
    camera->SetOrientation(eye, target, up);  // refused for equal points: then the camera has none
    QELTDefaultVisualizationCaptureHandle capture(new QELTDefaultVisualizationCapture);
    EXPECT_TRUE(capture->SetCamera(camera).IsSuccess());
    return capture;
  }

  std::mt19937 m_random;
};

TEST(GltfWriterTest, RandomModelsWithFaultyValuesAreAlwaysWritten) {
  for (unsigned seed = 1; seed <= 60; ++seed) {
    QELTImportedModel model;
    RandomModel(seed).Fill(model);
    const std::string path = Written("random-" + std::to_string(seed) + ".glb");
    std::string message;
    ASSERT_TRUE(QELTGltfWriter::Write(model.GetDocument(), path.c_str(), {}, message).IsSuccess())
        << "seed " << seed << ": " << message;
    const tinygltf::Model gltf = Load(path);
    EXPECT_FALSE(gltf.nodes.empty()) << "seed " << seed;
  }
}

}  // namespace
