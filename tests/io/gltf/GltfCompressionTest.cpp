// Compressed output (QELTGltfWriterOptions::compress) against the plain .glb
// of the same model: every node with its name, extras, camera and placement;
// every triangle, segment and point back within 0.01% of the model's size
// after the meshopt streams are decoded and the grid is scaled back. The
// compressed file lands in $QELT_GLTF_TEST_OUTPUT for the validator test.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include <meshoptimizer.h>
#include <nlohmann/json.hpp>

#include "GltfReadBack.h"
#include "QELTDefaultVisualizationEntityID.h"
#include "QELTIoConventions.h"
#include "GltfTestModels.h"
#include "QELTGltfWriter.h"
#include "QELTImportedModel.h"

namespace {

using Json = nlohmann::json;
using Corner = std::array<double, 3>;
using Element = std::vector<Corner>;  // a triangle, a segment or a point

struct Glb {
  Json json;
  std::string bin;
};

Glb Parse(const std::string& bytes) {
  std::uint32_t jsonLength = 0, binLength = 0;
  std::memcpy(&jsonLength, bytes.data() + 12, 4);
  Glb glb;
  glb.json = Json::parse(bytes.substr(20, jsonLength));
  if (bytes.size() > 28 + jsonLength) {
    std::memcpy(&binLength, bytes.data() + 20 + jsonLength, 4);
    glb.bin = bytes.substr(28 + jsonLength, binLength);
  }
  return glb;
}

// The bytes an accessor reads, decoded from its view's meshopt stream when it has one.
std::string ViewBytes(const Glb& glb, int viewIndex) {
  const Json& view = glb.json["bufferViews"][viewIndex];
  if (!view.contains("extensions")) {
    return glb.bin.substr(view.value("byteOffset", 0u), view["byteLength"].get<std::size_t>());
  }
  const Json& meshopt = view["extensions"]["EXT_meshopt_compression"];
  const std::size_t count = meshopt["count"], stride = meshopt["byteStride"];
  const auto* source = reinterpret_cast<const unsigned char*>(glb.bin.data()) + meshopt.value("byteOffset", 0u);
  const std::size_t length = meshopt["byteLength"];
  std::string decoded(count * stride, '\0');
  const std::string mode = meshopt["mode"];
  int failed = 0;
  if (mode == "ATTRIBUTES") {
    failed = meshopt_decodeVertexBuffer(&decoded[0], count, stride, source, length);
  } else if (mode == "TRIANGLES") {
    failed = meshopt_decodeIndexBuffer(&decoded[0], count, stride, source, length);
  } else {
    failed = meshopt_decodeIndexSequence(&decoded[0], count, stride, source, length);
  }
  EXPECT_EQ(failed, 0) << "meshopt stream of view " << viewIndex;
  return decoded;
}

// Component `k` of element `i` of an accessor as a number (normalized
// integers scaled to -1..1 as glTF reads them).
std::vector<double> Values(const Glb& glb, int accessorIndex) {
  const Json& accessor = glb.json["accessors"][accessorIndex];
  const int type = accessor["componentType"];
  const std::size_t components = accessor["type"] == "VEC3" ? 3 : 1;
  const std::size_t size = type == 5126 || type == 5125 ? 4 : type == 5123 ? 2 : 1;
  const int viewIndex = accessor["bufferView"];
  const std::size_t stride = glb.json["bufferViews"][viewIndex].value("byteStride", size * components);
  const std::string bytes = ViewBytes(glb, viewIndex);
  const std::size_t offset = accessor.value("byteOffset", 0u);
  std::vector<double> values;
  for (std::size_t i = 0; i < accessor["count"].get<std::size_t>(); ++i) {
    for (std::size_t k = 0; k < components; ++k) {
      const char* at = bytes.data() + offset + i * stride + k * size;
      if (type == 5126) {
        float f;
        std::memcpy(&f, at, 4);
        values.push_back(f);
      } else if (type == 5125) {
        std::uint32_t u;
        std::memcpy(&u, at, 4);
        values.push_back(u);
      } else if (type == 5123) {
        std::uint16_t u;
        std::memcpy(&u, at, 2);
        values.push_back(u);
      } else {
        values.push_back(std::max(-1.0, static_cast<std::int8_t>(*at) / 127.0));
      }
    }
  }
  return values;
}

// A mesh's elements in the frame of the node that carries it: in the
// compressed file through its grid child's scale and translation.
// With `onlyPrimitive` set, the elements of that primitive from `first` on, `count` of them.
std::vector<Element> Elements(const Glb& glb, int meshIndex, const Json& grid, int onlyPrimitive = -1,
                              std::size_t first = 0, std::size_t count = 0) {
  Corner scale{1, 1, 1}, offset{0, 0, 0};
  for (int k = 0; k < 3; ++k) {
    if (grid.contains("scale")) scale[k] = grid["scale"][k];
    if (grid.contains("translation")) offset[k] = grid["translation"][k];
  }
  std::vector<Element> elements;
  int number = -1;
  for (const Json& primitive : glb.json["meshes"][meshIndex]["primitives"]) {
    if (++number != onlyPrimitive && onlyPrimitive >= 0) continue;
    const std::vector<double> xyz = Values(glb, primitive["attributes"]["POSITION"]);
    std::vector<double> indices;
    if (primitive.contains("indices")) {
      indices = Values(glb, primitive["indices"]);
    } else {
      for (std::size_t v = 0; v < xyz.size() / 3; ++v) indices.push_back(static_cast<double>(v));
    }
    const int mode = primitive.value("mode", 4);
    const std::size_t corners = mode == 4 ? 3 : mode == 1 ? 2 : 1;
    const std::size_t begin = onlyPrimitive >= 0 ? corners * first : 0;
    const std::size_t end = onlyPrimitive >= 0 ? corners * (first + count) : indices.size();
    for (std::size_t i = begin; i + corners <= end && i + corners <= indices.size(); i += corners) {
      Element element;
      for (std::size_t c = 0; c < corners; ++c) {
        const auto v = static_cast<std::size_t>(indices[i + c]);
        element.push_back({offset[0] + scale[0] * xyz[3 * v], offset[1] + scale[1] * xyz[3 * v + 1],
                           offset[2] + scale[2] * xyz[3 * v + 2]});
      }
      elements.push_back(element);
    }
  }
  return elements;
}

bool Near(const Element& a, const Element& b, std::size_t rotation, double tolerance) {
  for (std::size_t c = 0; c < a.size(); ++c) {
    for (int k = 0; k < 3; ++k) {
      if (std::fabs(a[c][k] - b[(c + rotation) % b.size()][k]) > tolerance) return false;
    }
  }
  return true;
}

// Every element of `plain` matched by its own element of `compressed`
// (triangles may start at another corner, their winding kept).
void ExpectSameElements(const std::vector<Element>& plain, std::vector<Element> compressed, double tolerance,
                        const std::string& what) {
  ASSERT_EQ(plain.size(), compressed.size()) << what;
  for (const Element& element : plain) {
    auto match = std::find_if(compressed.begin(), compressed.end(), [&](const Element& other) {
      for (std::size_t r = 0; r < other.size(); ++r) {
        if (other.size() == element.size() && Near(element, other, r, tolerance)) return true;
      }
      return false;
    });
    ASSERT_NE(match, compressed.end()) << what << ": an element has no match within " << tolerance;
    compressed.erase(match);
  }
}

double LargestExtent(const Glb& glb) {
  double low[3] = {1e300, 1e300, 1e300}, high[3] = {-1e300, -1e300, -1e300};
  for (const Json& accessor : glb.json["accessors"]) {
    if (!accessor.contains("min") || accessor["type"] != "VEC3") continue;
    for (int k = 0; k < 3; ++k) {
      low[k] = std::min(low[k], accessor["min"][k].get<double>());
      high[k] = std::max(high[k], accessor["max"][k].get<double>());
    }
  }
  return std::max({high[0] - low[0], high[1] - low[1], high[2] - low[2]});
}

std::string WriteDemo(bool compress) {
  QELTImportedModel model;
  gltf_test::BuildDemoPart(model);
  QELTGltfWriterOptions options;
  options.compress = compress;
  QELTGltfBytes bytes;
  QELTWriteReport report;
  EXPECT_EQ(QELTGltfWriter::WriteToMemory(model.GetDocument(), options, bytes, report), QELT_S_OK) << report.error;
  return bytes.file;
}

TEST(GltfCompressionTest, KeepsEveryNodeAndEveryElementWithinATenThousandthOfTheModel) {
  const std::string plainBytes = WriteDemo(false), compressedBytes = WriteDemo(true);
  std::ofstream(gltf_test::Written("demo-part-compressed.glb"), std::ios::binary) << compressedBytes;
  const Glb plain = Parse(plainBytes), compressed = Parse(compressedBytes);
  for (const char* extension : {"EXT_meshopt_compression", "KHR_mesh_quantization"}) {
    const Json& required = compressed.json["extensionsRequired"];
    EXPECT_NE(std::find(required.begin(), required.end(), extension), required.end()) << extension;
  }
  const Json& before = plain.json["nodes"];
  const Json& after = compressed.json["nodes"];
  const double tolerance = 1e-4 * LargestExtent(plain);
  std::size_t meshNodes = 0;
  for (std::size_t n = 0; n < before.size(); ++n) {
    for (const char* key : {"name", "extras", "camera", "matrix", "translation", "rotation", "scale"}) {
      EXPECT_EQ(before[n].value(key, Json()), after[n].value(key, Json())) << "node " << n << " " << key;
    }
    Json children = before[n].value("children", Json::array());
    if (!before[n].contains("mesh")) {
      EXPECT_EQ(after[n].value("children", Json::array()), children) << "node " << n;
      continue;
    }
    ++meshNodes;
    EXPECT_FALSE(after[n].contains("mesh")) << "node " << n << " hands its mesh to a child";
    const Json& afterChildren = after[n]["children"];
    ASSERT_EQ(afterChildren.size(), children.size() + 1) << "node " << n;
    const Json& grid = after[afterChildren.back().get<int>()];
    ASSERT_EQ(grid["mesh"], before[n]["mesh"]) << "node " << n;
    const int mesh = before[n]["mesh"];
    ExpectSameElements(Elements(plain, mesh, Json::object()), Elements(compressed, mesh, grid), tolerance,
                       "mesh " + std::to_string(mesh));
  }
  EXPECT_GT(meshNodes, 2u) << "the demo part has faces, wires and points";
  EXPECT_EQ(after.size(), before.size() + meshNodes);
  EXPECT_EQ(compressed.json["cameras"], plain.json["cameras"]);
}

TEST(GltfCompressionTest, TextContainersAreRefused) {
  QELTImportedModel model;
  gltf_test::BuildDemoPart(model);
  QELTGltfWriterOptions options;
  options.compress = true;
  options.container = QELTGltfWriterOptions::Container::TextEmbedded;
  QELTGltfBytes bytes;
  QELTWriteReport report;
  EXPECT_EQ(QELTGltfWriter::WriteToMemory(model.GetDocument(), options, bytes, report), QELT_E_FAIL);
  EXPECT_NE(report.error.find(".glb only"), std::string::npos) << report.error;
  EXPECT_TRUE(bytes.file.empty());
}

// Six faces from source entities #1..#6 side by side in one plane, each a
// strip of 40 triangles whose long edges it shares with its neighbours (the
// points there become one), all in one primitive and each face's triangles
// out of strip order: a reorder of the primitive's triangles moves them
// across the ranges the mesh's extras name.
void BuildNumberedFaces(QELTImportedModel& model) {
  QELTDefaultVisualizationMeshBodyHandle body(new QELTDefaultVisualizationMeshBody);
  for (int f = 0; f < 6; ++f) {
    std::vector<float> xyz;
    for (int i = 0; i <= 20; ++i) xyz.insert(xyz.end(), {float(i), float(f), 0, float(i), float(f + 1), 0});
    std::vector<int> offsets;
    for (int i = 0; i < 20; ++i) {
      const int k = (7 * i + f) % 20;  // a scrambled order of the quads
      offsets.insert(offsets.end(), {3 * (2 * k), 3 * (2 * k + 2), 3 * (2 * k + 1), 3 * (2 * k + 1), 3 * (2 * k + 2),
                                     3 * (2 * k + 3)});
    }
    QELTDefaultVisualizationMeshHandle face = gltf_test::Face(xyz, qelt_io::kTessellationTriangleList, offsets);
    QELTDefaultVisualizationEntityIDHandle id(new QELTDefaultVisualizationEntityID);
    id->SetLongEntityID(f + 1);
    face->SetEntityID(id);
    body->AddFace(face);
  }
  gltf_test::Node root = gltf_test::NewNode(QELTVisualizationSceneGraphNode::QELT_VIS_NODE_ROOT);
  gltf_test::Add(root, gltf_test::Leaf(u"Faces", body));
  gltf_test::Serve(model, root);
}

TEST(GltfCompressionTest, EveryFaceRangeOfTheMeshExtrasNamesTheSameTriangles) {
  std::string written[2];
  for (int compress = 0; compress < 2; ++compress) {
    QELTImportedModel model;
    BuildNumberedFaces(model);
    QELTGltfWriterOptions options;
    options.compress = compress == 1;
    QELTGltfBytes bytes;
    QELTWriteReport report;
    ASSERT_EQ(QELTGltfWriter::WriteToMemory(model.GetDocument(), options, bytes, report), QELT_S_OK) << report.error;
    written[compress] = bytes.file;
  }
  const Glb plain = Parse(written[0]), compressed = Parse(written[1]);
  const Json& after = compressed.json["nodes"];
  int checked = 0;
  for (std::size_t n = 0; n < plain.json["nodes"].size(); ++n) {
    if (!plain.json["nodes"][n].contains("mesh")) continue;
    const int mesh = plain.json["nodes"][n]["mesh"];
    const Json& grid = after[after[n]["children"].back().get<int>()];
    // [primitive, runs, (entity step, triangles) x runs, primitive, ...]
    const Json& list = plain.json["meshes"][mesh]["extras"]["faces"];
    EXPECT_EQ(compressed.json["meshes"][mesh]["extras"], plain.json["meshes"][mesh]["extras"]);
    for (std::size_t at = 0; at + 1 < list.size();) {
      const int primitive = list[at], runs = list[at + 1];
      at += 2;
      int entity = 0;
      std::size_t first = 0;
      for (int r = 0; r < runs; ++r, at += 2) {
        entity += list.at(at).get<int>();
        const std::size_t count = list.at(at + 1);
        ExpectSameElements(Elements(plain, mesh, Json::object(), primitive, first, count),
                           Elements(compressed, mesh, grid, primitive, first, count), 1e-4 * 20,
                           "face #" + std::to_string(entity));
        first += count;
        ++checked;
      }
    }
  }
  EXPECT_EQ(checked, 6);
}

}  // namespace
