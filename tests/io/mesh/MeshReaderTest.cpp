// The mesh reader on small files written by the tests and read by Assimp
// itself: node tree and transforms, shared bodies, faces with normals and
// colours, lines and points, cameras, units, and bad input.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "QELTImportedModel.h"
#include "QELTIoText.h"
#include "QELTMeshReader.h"
#include "QELTVisualizationRep.h"
#include "support/TestSupport.h"

namespace {

namespace fs = std::filesystem;

class MeshReaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_dir = fs::temp_directory_path() / ("qelt-mesh-" + std::to_string(::getpid()) + "-" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(m_dir);
  }
  void TearDown() override { fs::remove_all(m_dir); }

  std::string Write(const std::string& name, const std::string& bytes) {
    const std::string path = (m_dir / name).string();
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }

  // Reads `path`, expecting success.
  void Read(const std::string& path, QELTImportedModel& model) {
    std::string message;
    ASSERT_EQ(QELTMeshReader::Read(path.c_str(), QELTMeshReaderOptions(), model, message), QELT_S_OK) << message;
    EXPECT_TRUE(message.empty());
  }

  fs::path m_dir;
};

// ---- walking the model through its interfaces

QELTVisualizationSceneGraphNode* Root(QELTImportedModel& model) {
  QELTVisualizationSceneGraphNode* root = nullptr;
  EXPECT_EQ(model.GetExporter().GetSceneRoot(root), QELT_S_OK);
  return root;
}

QELTVisualizationSceneGraphNode* Child(QELTVisualizationSceneGraphNode* node, int index) {
  QELTVisualizationSceneGraphNode* child = nullptr;
  if (node == nullptr || !node->GetChildAt(index, child).IsSuccess()) return nullptr;
  return child;
}

std::string NameOf(QELTVisualizationSceneGraphNode* node) {
  QELTString name;
  node->GetName(name);
  return qelt_io::ToUtf8(name);
}

// The first node below `node` (depth first) with this name.
QELTVisualizationSceneGraphNode* Find(QELTVisualizationSceneGraphNode* node, const std::string& name) {
  std::vector<QELTVisualizationSceneGraphNode*> stack{node};
  while (!stack.empty()) {
    QELTVisualizationSceneGraphNode* at = stack.back();
    stack.pop_back();
    if (NameOf(at) == name) return at;
    int count = 0;
    at->GetChildCount(count);
    for (int i = count - 1; i >= 0; --i) stack.push_back(Child(at, i));
  }
  return nullptr;
}

QELTVisualizationMeshBody* MeshBodyOf(QELTVisualizationSceneGraphNode* node) {
  QELTVisualizationMeshBody* body = nullptr;
  if (node) node->GetVisualizationMeshBody(body);
  return body;
}

struct FaceData {
  std::vector<float> points, normals;
  std::vector<int> indices;
  unsigned short rgb[3] = {0, 0, 0};
  unsigned short alpha = 0;
  QELTVisualizationPointsArray* pointArray = nullptr;
};

FaceData ReadFace(QELTVisualizationMeshBody* body, int index) {
  FaceData data;
  QELTVisualizationMesh* face = nullptr;
  QELTVisualizationNormalsArray* normals = nullptr;
  QELTVisualizationTessellationArray* tessellation = nullptr;
  QELTVisualizationColor* color = nullptr;
  EXPECT_EQ(body->GetFace(index, face), QELT_S_OK);
  EXPECT_EQ(face->GetPoints(data.pointArray), QELT_S_OK);
  EXPECT_EQ(face->GetNormals(normals), QELT_S_OK);
  EXPECT_EQ(face->GetMeshDefinition(tessellation, color), QELT_S_OK);
  const float* xyz = nullptr;
  int count = 0;
  data.pointArray->GetPoints(xyz, count);
  data.points.assign(xyz, xyz + 3 * count);
  const float* n = nullptr;
  normals->GetNormals(n, count);
  data.normals.assign(n, n + 3 * count);
  int groups = 0;
  tessellation->GetTessellationCount(groups);
  EXPECT_EQ(groups, 1);
  QELTVisualizationTessellationArray::QELTVisualizationTessellationFormat format{};
  const int* indices = nullptr;
  tessellation->GetTessellationData(0, format, indices, count);
  EXPECT_EQ(format, 1) << "triangle list";
  data.indices.assign(indices, indices + count);
  if (color) {
    color->GetRGBColor(data.rgb);
    color->GetAlpha(data.alpha);
  }
  return data;
}

// ---- a glTF file with everything the reader maps

std::string Base64(const std::vector<unsigned char>& bytes) {
  static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  for (size_t i = 0; i < bytes.size(); i += 3) {
    const unsigned v =
        (bytes[i] << 16) | ((i + 1 < bytes.size() ? bytes[i + 1] : 0) << 8) | (i + 2 < bytes.size() ? bytes[i + 2] : 0);
    out += kAlphabet[(v >> 18) & 63];
    out += kAlphabet[(v >> 12) & 63];
    out += i + 1 < bytes.size() ? kAlphabet[(v >> 6) & 63] : '=';
    out += i + 2 < bytes.size() ? kAlphabet[v & 63] : '=';
  }
  return out;
}

template <typename T>
void AppendBytes(std::vector<unsigned char>& bytes, const std::vector<T>& values) {
  const auto* raw = reinterpret_cast<const unsigned char*>(values.data());
  bytes.insert(bytes.end(), raw, raw + values.size() * sizeof(T));
}

// A unit square (two triangles, no normals) with its outline as LINES and
// its corners as POINTS, all three primitives of one mesh; the mesh is used
// by two nodes, "Left" and "Right" (moved by 5 along x); a perspective
// camera node "Eye" at (0, 0, 10) looks down -Z with +Y up (glTF's frame).
std::string SquareGltf() {
  const std::vector<float> positions = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0};
  const std::vector<uint16_t> triangles = {0, 1, 2, 0, 2, 3};
  const std::vector<uint16_t> lines = {0, 1, 1, 2, 2, 3};
  const std::vector<uint16_t> points = {0, 1, 2, 3};
  std::vector<unsigned char> buffer;
  AppendBytes(buffer, positions);  // 0..47
  AppendBytes(buffer, triangles);  // 48..59
  AppendBytes(buffer, lines);      // 60..71
  AppendBytes(buffer, points);     // 72..79
  return R"({"asset": {"version": "2.0"}, "scene": 0,
  "scenes": [{"nodes": [0, 1, 2]}],
  "nodes": [{"name": "Left", "mesh": 0},
            {"name": "Right", "mesh": 0, "translation": [5, 0, 0]},
            {"name": "Eye", "camera": 0, "translation": [0, 0, 10]}],
  "cameras": [{"name": "Eye", "type": "perspective", "perspective": {"yfov": 0.5, "aspectRatio": 2.0, "znear": 0.1}}],
  "materials": [{"name": "Violet", "pbrMetallicRoughness": {"baseColorFactor": [0.5, 0.2, 1.0, 1.0]}}],
  "meshes": [{"name": "Square", "primitives": [
      {"attributes": {"POSITION": 0}, "indices": 1, "material": 0, "mode": 4},
      {"attributes": {"POSITION": 0}, "indices": 2, "material": 0, "mode": 1},
      {"attributes": {"POSITION": 0}, "indices": 3, "material": 0, "mode": 0}]}],
  "buffers": [{"byteLength": 80, "uri": "data:application/octet-stream;base64,)" +
         Base64(buffer) + R"("}],
  "bufferViews": [{"buffer": 0, "byteOffset": 0, "byteLength": 48},
                  {"buffer": 0, "byteOffset": 48, "byteLength": 12},
                  {"buffer": 0, "byteOffset": 60, "byteLength": 12},
                  {"buffer": 0, "byteOffset": 72, "byteLength": 8}],
  "accessors": [{"bufferView": 0, "componentType": 5126, "count": 4, "type": "VEC3", "min": [0, 0, 0], "max": [1, 1, 0]},
                {"bufferView": 1, "componentType": 5123, "count": 6, "type": "SCALAR"},
                {"bufferView": 2, "componentType": 5123, "count": 6, "type": "SCALAR"},
                {"bufferView": 3, "componentType": 5123, "count": 4, "type": "SCALAR"}]})";
}

TEST_F(MeshReaderTest, GltfNodesShareOneBodyAndKeepTheirTransforms) {
  QELTImportedModel model;
  Read(Write("square.gltf", SquareGltf()), model);
  QELTUnit unit = QELT_UNIT_NONE;
  model.GetDocument().GetUnit(unit);
  EXPECT_EQ(unit, QELT_UNIT_METER);

  QELTVisualizationSceneGraphNode* root = Root(model);
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(NameOf(root), "Root");
  QELTVisualizationSceneGraphNode* geometry = Child(root, 0);
  ASSERT_NE(geometry, nullptr);
  EXPECT_EQ(NameOf(geometry), "Geometry");
  // glTF is +Y up, the model +Z up: the geometry node turns one into the other.
  QELTVisualizationTransform* upAxis = nullptr;
  ASSERT_EQ(geometry->GetTransform(upAxis), QELT_S_OK);
  float matrix[3][3], translation[3];
  upAxis->GetTransform(matrix, translation);
  const float expected[3][3] = {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}};
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) EXPECT_EQ(matrix[r][c], expected[r][c]) << r << "," << c;

  QELTVisualizationSceneGraphNode* left = Find(root, "Left");
  QELTVisualizationSceneGraphNode* right = Find(root, "Right");
  ASSERT_NE(left, nullptr);
  ASSERT_NE(right, nullptr);
  QELTVisualizationMeshBody* body = MeshBodyOf(left);
  ASSERT_NE(body, nullptr);
  EXPECT_EQ(MeshBodyOf(right), body) << "one body per mesh set, shared";
  EXPECT_EQ(body->GetReferenceCount(), 2u) << "held once by each node";
  QELTVisualizationTransform* moved = nullptr;
  ASSERT_EQ(right->GetTransform(moved), QELT_S_OK);
  moved->GetTransform(matrix, translation);
  EXPECT_EQ(translation[0], 5.0f);
  QELTVisualizationTransform* none = nullptr;
  EXPECT_NE(left->GetTransform(none), QELT_S_OK) << "an identity transform is left out";
}

TEST_F(MeshReaderTest, GltfTrianglesLinesAndPointsShareThePoints) {
  QELTImportedModel model;
  Read(Write("square.gltf", SquareGltf()), model);
  QELTVisualizationSceneGraphNode* left = Find(Root(model), "Left");
  QELTVisualizationMeshBody* body = MeshBodyOf(left);
  ASSERT_NE(body, nullptr);
  int faces = 0, edges = 0;
  body->GetFaceCount(faces);
  body->GetEdgeCount(edges);
  ASSERT_EQ(faces, 1);
  EXPECT_EQ(edges, 1) << "three segments that continue one another form one polyline";
  const FaceData face = ReadFace(body, 0);
  EXPECT_EQ(face.points.size(), 12u);
  EXPECT_EQ(face.indices.size(), 6u);
  for (int index : face.indices) EXPECT_EQ(index % 3, 0) << "coordinate offsets";
  // The file has no normals: computed ones are unit vectors along +Z.
  ASSERT_EQ(face.normals.size(), 12u);
  for (size_t i = 0; i < face.normals.size(); i += 3) {
    EXPECT_FLOAT_EQ(face.normals[i + 2], 1.0f) << "normal " << i / 3;
  }
  // Linear (0.5, 0.2, 1.0) in sRGB.
  EXPECT_EQ(face.rgb[0], 188);
  EXPECT_EQ(face.rgb[1], 124);
  EXPECT_EQ(face.rgb[2], 255);
  EXPECT_EQ(face.alpha, 255);

  QELTVisualizationWire* edge = nullptr;
  ASSERT_EQ(body->GetEdge(0, edge), QELT_S_OK);
  QELTVisualizationPointsArray* edgePoints = nullptr;
  QELTVisualizationLineDefinitionArray* line = nullptr;
  QELTVisualizationColor* edgeColor = nullptr;
  ASSERT_EQ(edge->GetPoints(edgePoints), QELT_S_OK);
  ASSERT_EQ(edge->GetLineDefinition(line, edgeColor), QELT_S_OK);
  QELTVisualizationLineDefinitionArray::QELTVisualizationLineFormat format{};
  const int* indices = nullptr;
  int count = 0;
  line->GetLineDefinitionData(format, indices, count);
  EXPECT_EQ(count, 4);
  // Assimp keeps each glTF primitive's points apart; the polyline shares its own mesh's array.
  int pointCount = 0;
  edgePoints->GetPointCount(pointCount);
  EXPECT_GE(pointCount, 4);

  QELTVisualizationPointBody* pointBody = nullptr;
  ASSERT_EQ(left->GetVisualizationPointBody(pointBody), QELT_S_OK);
  int sets = 0;
  pointBody->GetPointSetCount(sets);
  EXPECT_EQ(sets, 1);
}

TEST_F(MeshReaderTest, GltfCameraBecomesACaptureAndAView) {
  QELTImportedModel model;
  Read(Write("square.gltf", SquareGltf()), model);
  QELTVisualizationCaptureArray* captures = nullptr;
  ASSERT_EQ(model.GetExporter().GetCaptures(captures), QELT_S_OK);
  int count = 0;
  captures->GetCaptureCount(count);
  ASSERT_EQ(count, 1);
  QELTVisualizationCapture* capture = nullptr;
  captures->GetCapture(0, capture);
  QELTVisualizationCamera* camera = nullptr;
  ASSERT_EQ(capture->GetCamera(camera), QELT_S_OK);
  float angle = 0;
  ASSERT_EQ(camera->GetPerspectiveViewAngle(angle), QELT_S_OK);
  EXPECT_NEAR(angle, 0.5 * 180 / M_PI, 1e-3) << "the vertical field of view in degrees";
  float eye[3], target[3], up[3];
  ASSERT_EQ(camera->GetOrientation(eye, target, up), QELT_S_OK);
  // In the model's Z-up world: the camera stands at y = -10 and looks along +Y, +Z up.
  EXPECT_NEAR(eye[0], 0, 1e-5);
  EXPECT_NEAR(eye[1], -10, 1e-5);
  EXPECT_NEAR(eye[2], 0, 1e-5);
  EXPECT_NEAR(target[1] - eye[1], 1, 1e-5);
  EXPECT_NEAR(up[2], 1, 1e-5);
  QELTVisualizationViewArray* views = nullptr;
  ASSERT_EQ(model.GetExporter().GetViews(views), QELT_S_OK);
  views->GetViewCount(count);
  EXPECT_EQ(count, 1);
}

TEST_F(MeshReaderTest, VertexColoursSplitAMeshIntoOneFacePerColour) {
  // Two triangles, one red and one blue by their vertex colours.
  const std::string ply =
      "ply\nformat ascii 1.0\nelement vertex 6\nproperty float x\nproperty float y\nproperty float z\n"
      "property uchar red\nproperty uchar green\nproperty uchar blue\nelement face 2\n"
      "property list uchar int vertex_indices\nend_header\n"
      "0 0 0 255 0 0\n1 0 0 255 0 0\n0 1 0 255 0 0\n"
      "2 0 0 0 0 255\n3 0 0 0 0 255\n2 1 0 0 0 255\n"
      "3 0 1 2\n3 3 4 5\n";
  QELTImportedModel model;
  Read(Write("two.ply", ply), model);
  QELTUnit unit = QELT_UNIT_MILLIMETER;
  model.GetDocument().GetUnit(unit);
  EXPECT_EQ(unit, QELT_UNIT_MILLIMETER) << "a PLY file names no unit: the document keeps none";
  QELTVisualizationMeshBody* body = nullptr;
  std::vector<QELTVisualizationSceneGraphNode*> stack{Root(model)};
  while (!stack.empty() && body == nullptr) {
    QELTVisualizationSceneGraphNode* node = stack.back();
    stack.pop_back();
    body = MeshBodyOf(node);
    int count = 0;
    node->GetChildCount(count);
    for (int i = 0; i < count; ++i) stack.push_back(Child(node, i));
  }
  ASSERT_NE(body, nullptr);
  int faces = 0;
  body->GetFaceCount(faces);
  ASSERT_EQ(faces, 2);
  const FaceData first = ReadFace(body, 0);
  const FaceData second = ReadFace(body, 1);
  EXPECT_EQ(first.pointArray, second.pointArray) << "the faces of one mesh share its points";
  EXPECT_EQ(first.indices.size(), 3u);
  EXPECT_EQ(second.indices.size(), 3u);
  const std::vector<std::vector<unsigned short>> colours = {{first.rgb[0], first.rgb[1], first.rgb[2]},
                                                            {second.rgb[0], second.rgb[1], second.rgb[2]}};
  EXPECT_NE(std::find(colours.begin(), colours.end(), std::vector<unsigned short>{255, 0, 0}), colours.end());
  EXPECT_NE(std::find(colours.begin(), colours.end(), std::vector<unsigned short>{0, 0, 255}), colours.end());
}

TEST_F(MeshReaderTest, ObjMaterialColourAndAnInnerNodesOwnGeometry) {
  Write("cube.mtl", "newmtl Orange\nKd 1.0 0.5 0.0\n");
  const std::string obj =
      "mtllib cube.mtl\no Plate\nv 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nvn 0 0 1\nusemtl Orange\n"
      "f 1//1 2//1 3//1\nf 1//1 3//1 4//1\n";
  QELTImportedModel model;
  Read(Write("plate.obj", obj), model);
  QELTVisualizationSceneGraphNode* plate = Find(Root(model), "Plate");
  ASSERT_NE(plate, nullptr);
  QELTVisualizationMeshBody* body = MeshBodyOf(plate);
  ASSERT_NE(body, nullptr);
  const FaceData face = ReadFace(body, 0);
  EXPECT_EQ(face.rgb[0], 255);
  EXPECT_EQ(face.rgb[1], 128) << "OBJ colours are taken as sRGB";
  EXPECT_EQ(face.rgb[2], 0);
  EXPECT_EQ(face.points.size(), 12u);
  for (size_t i = 0; i < face.normals.size(); i += 3) EXPECT_FLOAT_EQ(face.normals[i + 2], 1.0f);
  // Every node that holds bodies is a leaf: the file's root holds none here.
  bool leaf = false;
  plate->IsLeaf(leaf);
  EXPECT_TRUE(leaf);
}

TEST_F(MeshReaderTest, BadInputFailsWithAMessage) {
  std::vector<unsigned char> noise(4096);
  uint32_t state = 12345;
  for (auto& byte : noise) {
    state = state * 1103515245u + 12345u;
    byte = static_cast<unsigned char>(state >> 16);
  }
  const std::string valid = SquareGltf();
  struct Case {
    const char* name;
    std::string file;
    std::string bytes;
    QELTResult expected;
  };
  const Case cases[] = {
      {"empty file", "empty.stl", "", QELT_E_FAIL},
      {"random bytes", "noise.ply", std::string(noise.begin(), noise.end()), QELT_E_FAIL},
      {"glTF cut in the middle", "cut.gltf", valid.substr(0, valid.size() / 2), QELT_E_FAIL},
      {"text that is no model", "notes.off", "these are my notes\n", QELT_E_FAIL},
  };
  for (const Case& c : cases) {
    QELTImportedModel model;
    std::string message;
    const std::string path = Write(c.file, c.bytes);
    EXPECT_EQ(QELTMeshReader::Read(path.c_str(), QELTMeshReaderOptions(), model, message), c.expected)
        << "case " << c.name;
    EXPECT_NE(message.find(path), std::string::npos) << "case " << c.name << ": " << message;
  }
  QELTImportedModel model;
  std::string message;
  const std::string missing = (m_dir / "missing.obj").string();
  EXPECT_EQ(QELTMeshReader::Read(missing.c_str(), QELTMeshReaderOptions(), model, message), QELT_E_NOT_FOUND);
  EXPECT_NE(message.find(missing), std::string::npos);
  EXPECT_EQ(QELTMeshReader::Read("", QELTMeshReaderOptions(), model, message), QELT_E_INVALID_ARGUMENT);
  EXPECT_EQ(QELTMeshReader::Read(nullptr, QELTMeshReaderOptions(), model, message), QELT_E_INVALID_ARGUMENT);
}

// A value the file gives that the model refuses ends the read with a message
// naming it, instead of leaving the object out without a word: a camera's
// view angle of 7 rad (401 degrees) is beyond what the model's camera takes.
TEST_F(MeshReaderTest, AValueTheModelRefusesFailsTheReadNamingIt) {
  std::string gltf = SquareGltf();
  const std::string angle = R"("yfov": 0.5)";
  ASSERT_NE(gltf.find(angle), std::string::npos);
  gltf.replace(gltf.find(angle), angle.size(), R"("yfov": 7.0)");
  QELTImportedModel model;
  std::string message;
  const std::string path = Write("wide-camera.gltf", gltf);
  EXPECT_EQ(QELTMeshReader::Read(path.c_str(), QELTMeshReaderOptions(), model, message), QELT_E_FAIL);
  EXPECT_NE(message.find(path), std::string::npos) << message;
  EXPECT_NE(message.find("the model refused a perspective camera"), std::string::npos) << message;
}

// ---- STL, read without Assimp

// A binary STL: `header` padded to 80 bytes, the triangle count `count`
// (the number of facets unless a case says otherwise), then one 50-byte
// record per facet (normal, three corners, attribute).
struct Facet {
  float normal[3];
  float corners[9];
  uint16_t attribute;
};

std::string BinaryStl(const std::string& header, const std::vector<Facet>& facets, int64_t count = -1) {
  std::string bytes = header.substr(0, 80);
  bytes.resize(80, ' ');
  const uint32_t n = count < 0 ? static_cast<uint32_t>(facets.size()) : static_cast<uint32_t>(count);
  bytes.append(reinterpret_cast<const char*>(&n), 4);
  for (const Facet& facet : facets) {
    bytes.append(reinterpret_cast<const char*>(facet.normal), 12);
    bytes.append(reinterpret_cast<const char*>(facet.corners), 36);
    bytes.append(reinterpret_cast<const char*>(&facet.attribute), 2);
  }
  return bytes;
}

std::string AsciiStl(const std::string& name, const std::vector<Facet>& facets) {
  std::string text = "solid " + name + "\n";
  for (const Facet& f : facets) {
    text += qelt_io::Format("  facet normal %g %g %g\n    outer loop\n", f.normal[0], f.normal[1], f.normal[2]);
    for (int k = 0; k < 3; ++k) {
      text += qelt_io::Format("      vertex %g %g %g\n", f.corners[3 * k], f.corners[3 * k + 1], f.corners[3 * k + 2]);
    }
    text += "    endloop\n  endfacet\n";
  }
  return text + "endsolid " + name + "\n";
}

// The unit square as two facets facing +Z that share the edge (1,0,0)-(0,1,0).
const std::vector<Facet> kSquare = {
    {{0, 0, 1}, {0, 0, 0, 1, 0, 0, 0, 1, 0}, 0},
    {{0, 0, 1}, {1, 0, 0, 1, 1, 0, 0, 1, 0}, 0},
};

TEST_F(MeshReaderTest, StlBinaryAndAsciiGiveTheSameJoinedSquare) {
  // A binary header may begin with "solid" too: the size that matches the count tells.
  const std::string paths[] = {Write("square.stl", BinaryStl("made by a test", kSquare)),
                               Write("ascii.stl", AsciiStl("Plate", kSquare)),
                               Write("solidheader.stl", BinaryStl("solid Plate made by a CAD program", kSquare))};
  const std::string names[] = {"square", "Plate", "solidheader"};
  for (int i = 0; i < 3; ++i) {
    QELTImportedModel model;
    Read(paths[i], model);
    EXPECT_TRUE(model.GetWarnings().empty()) << paths[i];
    QELTVisualizationSceneGraphNode* node = Find(Root(model), names[i]);
    ASSERT_NE(node, nullptr) << "node named after the solid or the file: " << names[i];
    const FaceData face = ReadFace(MeshBodyOf(node), 0);
    EXPECT_EQ(face.points, (std::vector<float>{0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0})) << paths[i];
    EXPECT_EQ(face.indices, (std::vector<int>{0, 3, 6, 3, 9, 6})) << paths[i];
    EXPECT_EQ(face.normals, (std::vector<float>{0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1})) << paths[i];
    EXPECT_EQ(std::vector<unsigned short>(face.rgb, face.rgb + 3), (std::vector<unsigned short>{255, 255, 255}));
  }
  QELTMeshReaderOptions unjoined;
  unjoined.joinIdenticalVertices = false;
  QELTImportedModel model;
  std::string message;
  ASSERT_EQ(QELTMeshReader::Read(paths[0].c_str(), unjoined, model, message), QELT_S_OK) << message;
  EXPECT_EQ(ReadFace(MeshBodyOf(Find(Root(model), "square")), 0).points.size(), 18u) << "a point per corner";
}

TEST_F(MeshReaderTest, AsciiStlNumbersReadAsTheNearestFloat) {
  // Short decimals, and words with too many digits or too large a power of
  // ten for the quick road, halfway cases and the ends of the float range.
  const char* const words[] = {"0.1",        "-0",          "+2.5",        "1.",           ".5",
                               "16777216",   "16777217",    "1677721.7",   "123456789",    "1.5e-10",
                               "1E3",        "9999999e10",  "1e-11",       "3.4028235e38", "1e-45",
                               "0.30000001", "1.00000006",  "-129.4567",   "0.000123457",  "2.5e+07",
                               "7",          "-1e-5",       "65504.5",     "1e10",         "-3.25e-3",
                               "0.0",        "42.125"};
  std::string text = "solid numbers\n";
  std::vector<float> expected;
  for (std::size_t w = 0; w + 9 <= std::size(words); w += 9) {
    text += "facet normal 0 0 1\nouter loop\n";
    for (int k = 0; k < 3; ++k) {
      text += "vertex";
      for (int c = 0; c < 3; ++c) {
        text += std::string(" ") + words[w + 3 * k + c];
        expected.push_back(std::strtof(words[w + 3 * k + c], nullptr));
      }
      text += "\n";
    }
    text += "endloop\nendfacet\n";
  }
  text += "endsolid numbers\n";
  QELTMeshReaderOptions unjoined;
  unjoined.joinIdenticalVertices = false;
  QELTImportedModel model;
  std::string message;
  const std::string path = Write("numbers.stl", text);
  ASSERT_EQ(QELTMeshReader::Read(path.c_str(), unjoined, model, message), QELT_S_OK) << message;
  const FaceData face = ReadFace(MeshBodyOf(Find(Root(model), "numbers")), 0);
  ASSERT_EQ(face.points.size(), expected.size());
  for (std::size_t k = 0; k < expected.size(); ++k) {
    EXPECT_EQ(std::memcmp(&face.points[k], &expected[k], sizeof(float)), 0)
        << words[k] << " read as " << face.points[k] << ", not " << expected[k];
  }
}

TEST_F(MeshReaderTest, AsciiStlSolidsKeepTheirOwnFacets) {
  // The first solid is long enough to be read in several batches and to be
  // sized from its first facets; the second is short and follows at once.
  std::vector<Facet> strip;
  for (int i = 0; i < 1100; ++i) {
    const float x = static_cast<float>(i);
    strip.push_back({{0, 0, 1}, {x, 0, 0, x + 1, 0, 0, x, 1, 0}, 0});
  }
  QELTImportedModel model;
  Read(Write("two.stl", AsciiStl("strip", strip) + AsciiStl("square", kSquare)), model);
  const FaceData first = ReadFace(MeshBodyOf(Find(Root(model), "strip")), 0);
  const FaceData second = ReadFace(MeshBodyOf(Find(Root(model), "square")), 0);
  EXPECT_EQ(first.indices.size(), 3 * strip.size());
  EXPECT_EQ(first.points.size(), 3 * (2 * strip.size() + 1)) << "corners on the strip's two edges are joined";
  EXPECT_EQ(std::vector<float>(first.points.end() - 6, first.points.end()), (std::vector<float>{1100, 0, 0, 1099, 1, 0}))
      << "the last facet's new corners, last";
  EXPECT_EQ(second.points, (std::vector<float>{0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0}));
}

TEST_F(MeshReaderTest, StlNormalsComeFromTheWindingWhereTheFileHasNone) {
  // Corners of the second facet in reverse order: it faces -Z; neither facet states a normal.
  std::vector<Facet> facets = kSquare;
  facets[0].normal[2] = 0;
  facets[1] = {{0, 0, 0}, {1, 0, 0, 0, 1, 0, 1, 1, 0}, 0};
  QELTImportedModel model;
  Read(Write("nonormals.stl", AsciiStl("n", facets)), model);
  const FaceData face = ReadFace(MeshBodyOf(Find(Root(model), "n")), 0);
  ASSERT_EQ(face.normals.size(), 18u) << "a corner's normal differs between the facets: no point is shared";
  EXPECT_EQ(face.normals[2], 1.0f);
  EXPECT_EQ(face.normals[11], -1.0f);
}

TEST_F(MeshReaderTest, StlFacetColoursInBothConventions) {
  struct Case {
    const char* name;
    std::string header;
    uint16_t first, second;  // the facets' attributes
    std::vector<std::vector<unsigned short>> colours;
  };
  const Case cases[] = {
      // bit 15 set: a colour with blue in the low five bits; clear: the default white
      {"bit 15 marks a colour", "plain", 0x8000 | 31 << 10, 0, {{255, 0, 0}, {255, 255, 255}}},
      // after COLOR= and its default: bit 15 clear gives red in the low bits, set the default
      {"COLOR= header", std::string("COLOR=") + char(0) + char(0) + char(255) + char(255), 31, 0x8000,
       {{0, 0, 255}, {255, 0, 0}}},
  };
  for (const Case& c : cases) {
    std::vector<Facet> facets = kSquare;
    facets[0].attribute = c.first;
    facets[1].attribute = c.second;
    QELTImportedModel model;
    Read(Write("colours.stl", BinaryStl(c.header, facets)), model);
    QELTVisualizationMeshBody* body = MeshBodyOf(Find(Root(model), "colours"));
    ASSERT_NE(body, nullptr) << c.name;
    int faces = 0;
    body->GetFaceCount(faces);
    ASSERT_EQ(faces, 2) << c.name;
    std::vector<std::vector<unsigned short>> colours;
    for (int f = 0; f < faces; ++f) {
      const FaceData face = ReadFace(body, f);
      colours.push_back({face.rgb[0], face.rgb[1], face.rgb[2]});
    }
    std::sort(colours.begin(), colours.end());
    std::vector<std::vector<unsigned short>> expected = c.colours;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(colours, expected) << c.name;
  }
}

TEST_F(MeshReaderTest, BadStlFailsOrWarnsWithAMessage) {
  std::vector<Facet> withNan = kSquare;
  withNan[1].corners[4] = std::nanf("");
  const std::string square = AsciiStl("s", kSquare);
  struct Case {
    const char* name;
    std::string bytes;
    QELTResult expected;
    const char* says;  // in the message on failure, in a warning on success
  };
  const Case cases[] = {
      {"binary cut after one facet", BinaryStl("x", kSquare).substr(0, 134), QELT_E_FAIL, "truncated binary STL"},
      {"count larger than the file", BinaryStl("x", kSquare, 3), QELT_E_FAIL, "counts 3 triangles"},
      {"count of four billion", BinaryStl("x", kSquare, 0xFFFFFFFFll), QELT_E_FAIL, "counts 4294967295 triangles"},
      {"shorter than a header", "not an stl", QELT_E_FAIL, "not an STL file"},
      {"ASCII cut inside a facet", square.substr(0, square.find("endloop")), QELT_E_FAIL, "ends inside a facet"},
      {"ASCII word that is not STL", "solid s\n  facet normal 0 0 1\n    outer loop\n  vertx 0 0 0\n", QELT_E_FAIL,
       "line 4: 'vertx'"},
      {"vertex with two numbers", "solid s\nfacet normal 0 0 1\nouter loop\nvertex 0 0\n", QELT_E_FAIL,
       "line 4: 'vertex' takes three numbers"},
      {"ASCII with junk after the solid", square + "garbage\n", QELT_E_FAIL, "where 'solid' was expected"},
      {"count smaller than the file", BinaryStl("x", kSquare, 1), QELT_S_OK, "50 bytes after the last of the 1"},
      {"a corner that is not a number", BinaryStl("x", withNan), QELT_S_OK, "1 faces skipped"},
      {"a facet of four vertices",
       "solid s\nfacet normal 0 0 1\nouter loop\nvertex 0 0 0\nvertex 1 0 0\nvertex 1 1 0\nvertex 0 1 0\n"
       "endloop\nendfacet\nendsolid\n",
       QELT_S_OK, "1 facets without exactly three vertices"},
      {"no endsolid", square.substr(0, square.find("endsolid")), QELT_S_OK, "without 'endsolid'"},
      {"an empty solid", "solid nothing\nendsolid nothing\n", QELT_S_OK, "holds no triangles"},
      {"no facets at all", BinaryStl("x", {}), QELT_S_OK, "holds no triangles"},
  };
  for (const Case& c : cases) {
    QELTImportedModel model;
    std::string message;
    const std::string path = Write("bad.stl", c.bytes);
    ASSERT_EQ(QELTMeshReader::Read(path.c_str(), QELTMeshReaderOptions(), model, message), c.expected)
        << c.name << ": " << message;
    if (c.expected == QELT_E_FAIL) {
      EXPECT_NE(message.find(path + ": "), std::string::npos) << c.name << ": " << message;
      EXPECT_NE(message.find(c.says), std::string::npos) << c.name << ": " << message;
    } else {
      std::string warnings;
      for (const std::string& warning : model.GetWarnings()) warnings += warning + "\n";
      EXPECT_NE(warnings.find(c.says), std::string::npos) << c.name << ": " << warnings;
    }
  }
}

// ---- text encodings and empty files

std::string Utf16(const std::string& ascii, bool little, bool mark) {
  std::string out;
  if (mark) out += little ? "\xFF\xFE" : "\xFE\xFF";
  for (char c : ascii) {
    out += little ? std::string{c, '\0'} : std::string{'\0', c};
  }
  return out;
}

TEST_F(MeshReaderTest, Utf16ObjReadsLikeUtf8) {
  const std::string obj = "o Plate\nv 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nf 1 2 3\nf 1 3 4\n";
  struct Case {
    const char* name;
    std::string bytes;
  };
  const Case cases[] = {
      {"UTF-8", obj},
      {"UTF-16 little-endian with a byte order mark", Utf16(obj, true, true)},
      {"UTF-16 big-endian with a byte order mark", Utf16(obj, false, true)},
      {"UTF-16 little-endian without a mark", Utf16(obj, true, false)},
  };
  for (const Case& c : cases) {
    QELTImportedModel model;
    Read(Write("plate.obj", c.bytes), model);
    EXPECT_TRUE(model.GetWarnings().empty()) << c.name;
    QELTVisualizationSceneGraphNode* plate = Find(Root(model), "Plate");
    ASSERT_NE(plate, nullptr) << c.name;
    const FaceData face = ReadFace(MeshBodyOf(plate), 0);
    EXPECT_EQ(face.points.size(), 12u) << c.name;
    EXPECT_EQ(face.indices.size(), 6u) << c.name;
  }
}

TEST_F(MeshReaderTest, AFileWithoutGeometryWarns) {
  QELTImportedModel model;
  Read(Write("nothing.obj", "o Name\nusemtl none\n"), model);
  ASSERT_EQ(model.GetWarnings().size(), 1u);
  EXPECT_EQ(model.GetWarnings()[0], "the file holds no triangles, lines or points: the model is empty");
}

// Units and up axes as the formats state them, on Assimp's own test models
// (Debian package assimp-testmodels; skipped without it).
TEST(MeshReaderPackageTest, UnitAndUpAxisFollowTheFormat) {
  struct Case {
    const char* file;
    QELTUnit unit;
    bool yUp;
  };
  const Case cases[] = {
      {"FBX/box.fbx", QELT_UNIT_METER, true},       // UnitScaleFactor 100 cm, UpAxis Y
      {"Collada/duck.dae", QELT_UNIT_METER, true},  // <unit meter="0.01"> applied by Assimp
      {"X3D/ComputerKeyboard.x3d", QELT_UNIT_METER, true},
      {"OBJ/box.obj", QELT_UNIT_NONE, false},
      {"STL/Spider_binary.stl", QELT_UNIT_NONE, false},
  };
  const std::string models = "/usr/share/assimp/models/";
  if (!fs::exists(models)) {
    GTEST_SKIP() << "assimp-testmodels is not installed";
  }
  for (const Case& c : cases) {
    QELTImportedModel model;
    std::string message;
    ASSERT_EQ(QELTMeshReader::Read((models + c.file).c_str(), QELTMeshReaderOptions(), model, message), QELT_S_OK)
        << c.file << ": " << message;
    QELTUnit unit = QELT_UNIT_NONE;
    model.GetDocument().GetUnit(unit);
    EXPECT_EQ(unit, c.unit) << "case " << c.file;
    QELTVisualizationSceneGraphNode* geometry = Child(Root(model), 0);
    ASSERT_NE(geometry, nullptr) << "case " << c.file;
    QELTVisualizationTransform* transform = nullptr;
    EXPECT_EQ(geometry->GetTransform(transform).IsSuccess(), c.yUp) << "case " << c.file;
  }
}

TEST(MeshReaderExtensionsTest, ListsAssimpsFormatsButNotStep) {
  const std::vector<std::string> extensions = QELTMeshReader::Extensions();
  for (const char* expected : {"obj", "stl", "ply", "gltf", "glb", "fbx", "dae", "3mf", "off"}) {
    EXPECT_NE(std::find(extensions.begin(), extensions.end(), expected), extensions.end()) << expected;
  }
  for (const char* step : {"stp", "step"}) {
    EXPECT_EQ(std::find(extensions.begin(), extensions.end(), step), extensions.end()) << step;
  }
}

}  // namespace
