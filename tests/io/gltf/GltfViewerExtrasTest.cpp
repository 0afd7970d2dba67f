// What the glTF writer adds for the viewer page: where each face with a
// source entity lands among the triangles, the capture's section plane, and
// the form a text is drawn in when the lines stroke its symbols.

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <tiny_gltf.h>

#include "GltfFeatureEdges.h"
#include "GltfReadBack.h"
#include "GltfTestModels.h"
#include "QELTDefaultVisualizationCamera.h"
#include "QELTDefaultVisualizationCapture.h"
#include "QELTDefaultVisualizationCaptureArray.h"
#include "QELTDefaultVisualizationEntityID.h"
#include "QELTDefaultVisualizationFont.h"
#include "QELTDefaultVisualizationMeshBody.h"
#include "QELTDefaultVisualizationPMIBody.h"
#include "QELTDefaultVisualizationSceneGraphNode.h"
#include "QELTDefaultVisualizationText.h"
#include "QELTGltfWriter.h"
#include "QELTIoConventions.h"
#include "QELTIoText.h"
#include "pmi/PMITestSupport.h"

namespace {

using namespace gltf_test;

QELTDefaultVisualizationEntityIDHandle Entity(long number) {
  QELTDefaultVisualizationEntityIDHandle id(new QELTDefaultVisualizationEntityID);
  id->SetLongEntityID(number);
  return id;
}

// A square face of two triangles at height z, in the colour given.
QELTDefaultVisualizationMeshHandle Square(float z, QELTVisualizationColor* colour) {
  return Face({0, 0, z, 10, 0, z, 10, 10, z, 0, 10, z}, qelt_io::kTessellationTriangleList, {0, 3, 6, 0, 6, 9},
              colour);
}

// A note "⌀10" 5 high at the origin reading along +x, with a diameter sign
// stroked before it: a ring of radius 4 round (-6, 3) and a slash through it.
QELTDefaultVisualizationPMIBodyHandle StrokedDiameterNote() {
  QELTDefaultVisualizationPMIBodyHandle body(new QELTDefaultVisualizationPMIBody);
  body->SetPID(QELTString(u"PMI-DIM-1"));
  AddStrokedDiameter(body.operator->());
  QELTDefaultVisualizationFontHandle font(new QELTDefaultVisualizationFont);
  font->SetTextHeight(5);
  QELTDefaultVisualizationTextProperties* properties = pmitest::MakeProperties({0, 0, 0}, {1, 0, 0}, {0, 0, 1});
  properties->SetFont(QELTVisualizationFontHandle(font.operator->()));
  QELTDefaultVisualizationTextHandle text(new QELTDefaultVisualizationText);
  pmitest::MakeText(text.operator->(), QELTString(u"\u230010"), properties);
  body->AddText(text);
  return body;
}

// Root/Geometry/Plates: three faces, two from source entities #11 and #12
// in two colours (so on two primitives), one without; Root/PMI/Notes/Note;
// one capture with a section plane through z = 5 mm.
void BuildModel(QELTImportedModel& model) {
  Node root = NewNode(QELTVisualizationSceneGraphNode::QELT_VIS_NODE_ROOT);
  Node geometry = NewNode(QELTVisualizationSceneGraphNode::QELT_VIS_NODE_GEOMETRY);
  QELTDefaultVisualizationMeshBodyHandle plates(new QELTDefaultVisualizationMeshBody);
  QELTDefaultVisualizationMeshHandle first = Square(0, Colour(200, 0, 0));
  first->SetEntityID(Entity(11));
  QELTDefaultVisualizationMeshHandle unnamed = Square(5, Colour(0, 200, 0));
  QELTDefaultVisualizationMeshHandle second = Square(10, Colour(0, 200, 0));
  second->SetEntityID(Entity(12));
  plates->AddFace(first);
  plates->AddFace(unnamed);
  plates->AddFace(second);
  Add(geometry, Leaf(u"Plates", plates));
  Node pmi = NewNode(QELTVisualizationSceneGraphNode::QELT_VIS_NODE_PMI);
  Node notes = NewNode(QELTVisualizationSceneGraphNode::QELT_VIS_NODE_NOTES);
  Node note = NewNode(QELTVisualizationSceneGraphNode::QELT_VIS_NODE_NOTE);
  note->SetVisualizationPMIBody(StrokedDiameterNote());
  Add(notes, note);
  Add(pmi, notes);
  Add(root, geometry);
  Add(root, pmi);

  QELTDefaultVisualizationCameraHandle camera(new QELTDefaultVisualizationCamera);
  camera->SetOrthographicCamera(50.0f);
  const float eye[3] = {5, 5, 100}, target[3] = {5, 5, 0}, up[3] = {0, 1, 0};
  camera->SetOrientation(eye, target, up);
  QELTDefaultVisualizationCaptureHandle capture(new QELTDefaultVisualizationCapture);
  capture->SetDisplayName(QELTString(u"Cut"));
  capture->SetCamera(camera);
  const float point[3] = {0, 0, 5}, along[3] = {1, 0, 0}, across[3] = {0, 1, 0};
  capture->SetClippingPlane(point, along, across);
  QELTDefaultVisualizationCaptureArrayHandle captures(new QELTDefaultVisualizationCaptureArray);
  captures->AddCapture(capture);
  Serve(model, root, captures);
}

tinygltf::Model WriteAndLoad(bool featureEdges = false) {
  QELTImportedModel model;
  BuildModel(model);
  const std::string path = Written(featureEdges ? "viewer-extras-edges.glb" : "viewer-extras.glb");
  std::string message;
  QELTGltfWriterOptions options;
  options.featureEdges = featureEdges;
  EXPECT_TRUE(QELTGltfWriter::Write(model.GetDocument(), path.c_str(), options, message).IsSuccess()) << message;
  return Load(path);
}

const tinygltf::Node* NodeNamed(const tinygltf::Model& gltf, const std::string& name) {
  for (const tinygltf::Node& node : gltf.nodes) {
    if (node.name == name) return &node;
  }
  return nullptr;
}

TEST(GltfViewerExtrasTest, EachFaceFromASourceEntityNamesItsTrianglesInItsPrimitive) {
  const tinygltf::Model gltf = WriteAndLoad();
  const tinygltf::Node* plates = NodeNamed(gltf, "Plates");
  ASSERT_NE(plates, nullptr);
  const tinygltf::Mesh& mesh = gltf.meshes.at(static_cast<std::size_t>(plates->mesh));
  EXPECT_EQ(mesh.extras.Get("qelt").Get<std::string>(), "faces");
  // [primitive, runs, (entity step, triangles) x runs, primitive, ...]
  const tinygltf::Value& list = mesh.extras.Get("faces");
  ASSERT_TRUE(list.IsArray());
  auto at = [&](std::size_t i) { return i < list.ArrayLen() ? list.Get(static_cast<int>(i)).Get<int>() : -1; };
  std::map<int, std::pair<int, int>> ranges;  // entity: primitive, first triangle
  for (std::size_t i = 0; i < list.ArrayLen();) {
    const int primitive = at(i), runs = at(i + 1);
    i += 2;
    int entity = 0, first = 0;
    for (int r = 0; r < runs; ++r, i += 2) {
      entity += at(i);
      const int count = at(i + 1);
      ASSERT_EQ(count, 2) << entity;
      if (entity != 0) ranges[entity] = {primitive, first};
      const tinygltf::Primitive& p = mesh.primitives.at(static_cast<std::size_t>(primitive));
      ASSERT_EQ(p.mode, TINYGLTF_MODE_TRIANGLES);
      // The run's triangles are its face's own: at its height.
      const std::vector<float> xyz = Read<float>(gltf, p.attributes.at("POSITION"));
      const std::vector<std::uint32_t> indices = Read<std::uint32_t>(gltf, p.indices);
      const float z = entity == 11 ? 0.0f : entity == 12 ? 10.0f : 5.0f;
      for (int k = 3 * first; k < 3 * (first + count); ++k) {
        EXPECT_FLOAT_EQ(xyz.at(3 * indices.at(static_cast<std::size_t>(k)) + 2), z) << entity;
      }
      first += count;
    }
  }
  ASSERT_EQ(ranges.size(), 2u);
  EXPECT_EQ(ranges.at(12).second, 2) << "after the face without an entity, a run of entity 0 in the same primitive";
  EXPECT_NE(ranges.at(11).first, ranges.at(12).first) << "two colours, two primitives";
}

TEST(GltfViewerExtrasTest, ACapturesClippingPlaneIsItsSectionInMetresYUp) {
  const tinygltf::Model gltf = WriteAndLoad();
  const tinygltf::Node* cut = NodeNamed(gltf, "Cut");
  ASSERT_NE(cut, nullptr);
  const tinygltf::Value& section = cut->extras.Get("section");
  ASSERT_TRUE(section.IsObject());
  // The model's z = 5 mm is glTF y = 0.005 m; the normal x cross y = z is glTF +y.
  const double point[3] = {0, 0.005, 0}, normal[3] = {0, 1, 0};
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(section.Get("point").Get(i).GetNumberAsDouble(), point[i], 1e-9) << i;
    EXPECT_NEAR(section.Get("normal").Get(i).GetNumberAsDouble(), normal[i], 1e-9) << i;
  }
}

TEST(GltfViewerExtrasTest, ATextWhoseSymbolTheLinesStrokeIsDrawnWithoutIt) {
  const tinygltf::Model gltf = WriteAndLoad();
  const tinygltf::Node* note = NodeNamed(gltf, qelt_io::ToUtf8(QELTVisualizationSceneGraphNode::QELT_VIS_NODE_NOTE));
  ASSERT_NE(note, nullptr);
  const tinygltf::Value& text = note->extras.Get("texts").Get(0);
  EXPECT_EQ(text.Get("text").Get<std::string>(), "\u230010");
  EXPECT_EQ(text.Get("drawn").Get<std::string>(), "10");
  EXPECT_FALSE(text.Has("drawnOffset")) << "the ring stands before the anchor";
}

}  // namespace

namespace {

// Two triangles sharing the edge (0,0,0)-(1,0,0): one in the plane z = 0,
// the other its continuation across the edge folded up by `degrees`.
std::vector<float> Hinge(double degrees) {
  const double a = degrees * 3.14159265358979323846 / 180.0;
  return {0, 0, 0, 1, 0, 0, 0.5f, -1, 0, 0, 0, 0, 1, 0, 0, 0.5f, static_cast<float>(std::cos(a)), static_cast<float>(std::sin(a))};
}

std::size_t EdgeCount(const std::vector<float>& positions, const std::vector<std::uint32_t>& triangles) {
  qelt_gltf::FeatureEdges edges;
  edges.AddFace(positions, triangles);
  return edges.Segments().size() / 6;
}

TEST(GltfFeatureEdgesTest, DrawsWhereTheSurfaceFoldsPastTheAngleOrEnds) {
  struct Case {
    const char* name;
    std::vector<float> positions;
    std::vector<std::uint32_t> triangles;
    std::size_t edges;
  };
  const std::vector<Case> cases = {
      {"a flat square: its four sides, not its diagonal", {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0}, {0, 1, 2, 0, 2, 3}, 4},
      // the hinge's open sides (4) and, past 30 degrees, the fold (1)
      {"a gentle fold is no edge", Hinge(20), {0, 2, 1, 3, 4, 5}, 4},
      {"a sharp fold is one", Hinge(100), {0, 2, 1, 3, 4, 5}, 5},
      {"a degenerate triangle neither folds nor ends anything", {0, 0, 0, 1, 0, 0, 2, 0, 0}, {0, 1, 2}, 0},
      {"an index past the face's points is left out", {0, 0, 0, 1, 0, 0, 0, 1, 0}, {0, 1, 2, 0, 1, 9}, 3},
  };
  for (const Case& c : cases) EXPECT_EQ(EdgeCount(c.positions, c.triangles), c.edges) << c.name;
}

TEST(GltfFeatureEdgesTest, FacesThatMeetAlongAnEdgeShareIt) {
  // A cube's six faces, each with points of its own: twelve edges, each once.
  static const float kCorner[8][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0},
                                      {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
  static const int kFaces[6][4] = {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4}, {2, 3, 7, 6}, {1, 2, 6, 5}, {0, 4, 7, 3}};
  qelt_gltf::FeatureEdges edges;
  for (const auto& face : kFaces) {
    std::vector<float> positions;
    for (int k : face) positions.insert(positions.end(), kCorner[k], kCorner[k] + 3);
    edges.AddFace(positions, {0, 1, 2, 0, 2, 3});
  }
  EXPECT_EQ(edges.Segments().size() / 6, 12u);
}

TEST(GltfViewerExtrasTest, ABodyWithoutEdgesGetsItsFeatureEdgesAsLinesWhenAsked) {
  for (const bool asked : {false, true}) {
    const tinygltf::Model gltf = WriteAndLoad(asked);
    const tinygltf::Node* plates = NodeNamed(gltf, "Plates");
    ASSERT_NE(plates, nullptr);
    std::size_t segments = 0;
    for (const tinygltf::Primitive& p : gltf.meshes.at(static_cast<std::size_t>(plates->mesh)).primitives) {
      if (p.mode == TINYGLTF_MODE_LINE) segments += gltf.accessors.at(static_cast<std::size_t>(p.indices)).count / 2;
    }
    // the four sides of each of the three squares
    EXPECT_EQ(segments, asked ? 12u : 0u) << asked;
  }
}

}  // namespace
