#include "GltfTestModels.h"

#include <cmath>
#include <memory>

#include <gtest/gtest.h>

#include "QELTIoConventions.h"

namespace gltf_test {

namespace {

using Format = QELTVisualizationTessellationArray::QELTVisualizationTessellationFormat;
using LineFormat = QELTVisualizationLineDefinitionArray::QELTVisualizationLineFormat;

void Require(QELTResult result, const char* step) { ASSERT_TRUE(result.IsSuccess()) << step; }

constexpr float kLength = 60.0f, kWidth = 40.0f, kHeight = 10.0f;

void Corner(int k, float* xyz) {
  xyz[0] = (k & 1) ? kLength : 0.0f;
  xyz[1] = (k & 2) ? kWidth : 0.0f;
  xyz[2] = (k & 4) ? kHeight : 0.0f;
}

struct BlockFace {
  int corners[4];  // counter-clockwise seen from outside
  float normal[3];
  int format;
};

// The top face is a fan, the front face a strip, the rest lists.
constexpr BlockFace kBlockFaces[] = {
    {{0, 2, 3, 1}, {0, 0, -1}, qelt_io::kTessellationTriangleList},
    {{4, 5, 7, 6}, {0, 0, 1}, qelt_io::kTessellationTriangleFan},
    {{0, 1, 5, 4}, {0, -1, 0}, qelt_io::kTessellationTriangleStrip},
    {{2, 6, 7, 3}, {0, 1, 0}, qelt_io::kTessellationTriangleList},
    {{0, 4, 6, 2}, {-1, 0, 0}, qelt_io::kTessellationTriangleList},
    {{1, 3, 7, 5}, {1, 0, 0}, qelt_io::kTessellationTriangleList},
};

constexpr int kBlockEdges[12][2] = {{0, 1}, {2, 3}, {4, 5}, {6, 7}, {0, 2}, {1, 3},
                                    {4, 6}, {5, 7}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};

std::vector<int> Offsets(int format) {
  switch (format) {
    case qelt_io::kTessellationTriangleFan: return {0, 3, 6, 9};
    // Strip order 0 1 3 2 covers the quad 0 1 2 3 with the same winding.
    case qelt_io::kTessellationTriangleStrip: return {0, 3, 9, 6};
    default: return {0, 3, 6, 0, 6, 9};
  }
}

QELTDefaultVisualizationTextHandle Text(const char16_t* string, float x, float y) {
  QELTDefaultVisualizationFontHandle font(new QELTDefaultVisualizationFont);
  Require(font->SetTextHeight(5.0f), "SetTextHeight");
  QELTDefaultVisualizationTextPropertiesHandle properties(new QELTDefaultVisualizationTextProperties);
  float anchor[3] = {x, y, kHeight};
  float direction[3] = {1, 0, 0};
  float normal[3] = {0, 0, 1};
  Require(properties->SetTextProperties(anchor, direction, normal), "SetTextProperties");
  Require(properties->SetFont(QELTVisualizationFontHandle(font)), "SetFont");
  QELTDefaultVisualizationTextHandle text(new QELTDefaultVisualizationText);
  Require(text->SetText(QELTString(string), properties, Colour(20, 20, 20), nullptr), "SetText");
  return text;
}

}  // namespace

QELTDefaultVisualizationColorHandle Colour(int r, int g, int b, int a) {
  QELTDefaultVisualizationColorHandle colour(new QELTDefaultVisualizationColor);
  const unsigned short rgb[3] = {static_cast<unsigned short>(r), static_cast<unsigned short>(g),
                                 static_cast<unsigned short>(b)};
  Require(colour->SetRGBColor(rgb), "SetRGBColor");
  Require(colour->SetAlpha(static_cast<unsigned short>(a)), "SetAlpha");
  return colour;
}

QELTDefaultVisualizationPointsArrayHandle Points(const std::vector<float>& xyz) {
  QELTDefaultVisualizationPointsArrayHandle points(new QELTDefaultVisualizationPointsArray);
  Require(points->SetPoints(xyz.data(), static_cast<int>(xyz.size() / 3)), "SetPoints");
  return points;
}

QELTDefaultVisualizationMeshHandle Face(const std::vector<float>& xyz, int format, const std::vector<int>& offsets,
                                        QELTVisualizationColor* colour, const std::vector<float>& normals) {
  QELTDefaultVisualizationNormalsArrayHandle normalArray;
  if (!normals.empty()) {
    normalArray = QELTDefaultVisualizationNormalsArrayHandle(new QELTDefaultVisualizationNormalsArray);
    Require(normalArray->SetNormals(normals.data(), static_cast<int>(normals.size() / 3)), "SetNormals");
  } else {
    normalArray = QELTDefaultVisualizationNormalsArrayHandle(new QELTDefaultVisualizationNormalsArray);
  }
  QELTDefaultVisualizationTessellationArrayHandle groups(new QELTDefaultVisualizationTessellationArray);
  std::vector<int> copy = offsets;
  Require(groups->AddTessellationData(Format(format), copy.data(), static_cast<int>(copy.size())),
          "AddTessellationData");
  QELTDefaultVisualizationMeshHandle mesh(new QELTDefaultVisualizationMesh);
  Require(mesh->SetMeshData(Points(xyz), normalArray, groups, colour, nullptr), "SetMeshData");
  return mesh;
}

QELTDefaultVisualizationPolylineHandle Polyline(QELTVisualizationPointsArray* points, int format,
                                                const std::vector<int>& offsets, QELTVisualizationColor* colour) {
  QELTDefaultVisualizationLineDefinitionArrayHandle line(new QELTDefaultVisualizationLineDefinitionArray);
  Require(line->SetLineDefinitionData(LineFormat(format), offsets.data(), static_cast<int>(offsets.size())),
          "SetLineDefinitionData");
  QELTDefaultVisualizationPolylineHandle polyline(new QELTDefaultVisualizationPolyline);
  Require(polyline->SetPolylineData(points, line, colour, nullptr), "SetPolylineData");
  return polyline;
}

QELTDefaultVisualizationPolylineHandle Path(const std::vector<float>& xyz, bool closed) {
  std::vector<int> offsets;
  for (std::size_t i = 0; i < xyz.size() / 3; ++i) {
    offsets.push_back(static_cast<int>(3 * i));
  }
  return Polyline(Points(xyz), closed ? qelt_io::kLineClosed : qelt_io::kLineOpenPolyline, offsets);
}

QELTDefaultVisualizationMeshBodyHandle BlockBody() {
  QELTDefaultVisualizationMeshBodyHandle body(new QELTDefaultVisualizationMeshBody);
  QELTDefaultVisualizationColorHandle grey = Colour(176, 180, 188);
  QELTDefaultVisualizationColorHandle blue = Colour(96, 160, 220);
  for (const BlockFace& face : kBlockFaces) {
    std::vector<float> xyz(12), normals(12);
    for (int i = 0; i < 4; ++i) {
      Corner(face.corners[i], &xyz[3 * i]);
      for (int j = 0; j < 3; ++j) {
        normals[3 * i + j] = face.normal[j];
      }
    }
    QELTDefaultVisualizationMeshHandle mesh =
        Face(xyz, face.format, Offsets(face.format), face.normal[2] > 0 ? static_cast<QELTVisualizationColor*>(blue) : static_cast<QELTVisualizationColor*>(grey), normals);
    Require(mesh->SetSolid(true), "SetSolid");
    Require(body->AddFace(mesh), "AddFace");
  }
  std::vector<float> corners(24);
  for (int k = 0; k < 8; ++k) {
    Corner(k, &corners[3 * k]);
  }
  QELTDefaultVisualizationPointsArrayHandle cornerArray = Points(corners);
  QELTDefaultVisualizationColorHandle ink = Colour(32, 32, 40);
  for (const auto& edge : kBlockEdges) {
    Require(body->AddEdge(Polyline(cornerArray, qelt_io::kLineOpenPolyline, {3 * edge[0], 3 * edge[1]}, ink)),
            "AddEdge");
  }
  Require(body->SetDisplayName(QELTString(u"Block 60x40x10")), "SetDisplayName");
  Require(body->SetPID(QELTString(u"BODY-1")), "SetPID");
  return body;
}

Node NewNode(const QELTString& name) {
  Node node(new QELTDefaultVisualizationSceneGraphNode);
  Require(node->SetName(name), "SetName");
  return node;
}

Node NewNode(const char16_t* name) { return NewNode(QELTString(name)); }

Node Leaf(const char16_t* name, QELTVisualizationMeshBody* body) {
  Node node = NewNode(name);
  Require(node->SetVisualizationMeshBody(body), "SetVisualizationMeshBody");
  return node;
}

void Add(QELTDefaultVisualizationSceneGraphNode* parent, QELTVisualizationSceneGraphNode* child) {
  Require(parent->AddChild(child), "AddChild");
}

void SetMatrix(QELTDefaultVisualizationSceneGraphNode* node, const float (&matrix)[3][3], const float (&t)[3]) {
  auto transform = std::make_unique<QELTDefaultVisualizationTransform>();
  Require(transform->SetTransform(matrix, t), "SetTransform");
  Require(node->SetTransform(transform.release()), "SetTransform on the node");
}

QELTDefaultVisualizationAttributesHandle AttributesOf(QELTDefaultVisualizationSceneGraphNode* node) {
  QELTVisualizationAttributes* held = nullptr;
  if (node->GetAttributes(held).IsSuccess()) {
    return QELTDefaultVisualizationAttributesHandle(static_cast<QELTDefaultVisualizationAttributes*>(held));
  }
  QELTDefaultVisualizationAttributesHandle attributes(new QELTDefaultVisualizationAttributes);
  Require(node->SetAttributes(attributes), "SetAttributes");
  return attributes;
}

void SetHidden(QELTDefaultVisualizationSceneGraphNode* node, bool hidden) {
  QELTDefaultVisualizationHiddenHandle flag(new QELTDefaultVisualizationHidden);
  Require(flag->SetHidden(hidden), "SetHidden");
  Require(AttributesOf(node)->SetHidden(QELTVisualizationHiddenHandle(flag)), "SetHidden on the attributes");
}

void SetColour(QELTDefaultVisualizationSceneGraphNode* node, QELTVisualizationColor* colour) {
  Require(AttributesOf(node)->SetColor(QELTVisualizationColorHandle(colour)), "SetColor on the attributes");
}

QELTDefaultVisualizationPMIBodyHandle FramePmiBody() {
  QELTDefaultVisualizationPMIBodyHandle body(new QELTDefaultVisualizationPMIBody);
  Require(body->SetDisplayName(QELTString(u"Position 0.1 | A | B | C")), "SetDisplayName");
  Require(body->SetPID(QELTString(u"PMI-FCF-1")), "SetPID");
  const float widths[] = {8, 24, 8, 8, 8};
  const float x0 = 5, y0 = 46, y1 = 54, z = kHeight;
  const float x1 = x0 + 56;
  Require(body->AddWire(Path({x0, y0, z, x1, y0, z, x1, y1, z, x0, y1, z}, true)), "AddWire (frame)");
  float x = x0;
  for (int i = 0; i < 4; ++i) {
    x += widths[i];
    Require(body->AddWire(Path({x, y0, z, x, y1, z})), "AddWire (border)");
  }
  Require(body->AddText(Text(u"\u2316\u25C6\u23000.1\u25C6A\u25C6B\u25C6C", x0 + 2, y0 + 1.5f)), "AddText");
  return body;
}

QELTDefaultVisualizationPMIBodyHandle NotePmiBody(const char16_t* text) {
  QELTDefaultVisualizationPMIBodyHandle body(new QELTDefaultVisualizationPMIBody);
  Require(body->SetDisplayName(QELTString(u"General note")), "SetDisplayName");
  Require(body->SetPID(QELTString(u"PMI-NOTE-1")), "SetPID");
  Require(body->AddText(Text(text, 0, -12)), "AddText");
  return body;
}

void AddStrokedDiameter(QELTDefaultVisualizationPMIBody* body) {
  std::vector<float> ring;
  for (int i = 0; i <= 24; ++i) {
    const double a = 2 * 3.14159265358979 * i / 24;
    ring.insert(ring.end(), {static_cast<float>(-6 + 4 * std::cos(a)), static_cast<float>(3 + 4 * std::sin(a)), 0});
  }
  Require(body->AddWire(Path(ring)), "AddWire");
  Require(body->AddWire(Path({-9, -3, 0, -3, 9, 0})), "AddWire");
}

void Serve(QELTImportedModel& model, QELTDefaultVisualizationSceneGraphNode* root,
           QELTDefaultVisualizationCaptureArray* captures, QELTUnit unit) {
  model.GetDocument().SetUnit(unit);
  Require(model.GetExporter().SetSceneRoot(root), "SetSceneRoot");
  if (captures != nullptr) {
    Require(model.GetExporter().SetCaptures(captures), "SetCaptures");
  }
}

void BuildDemoPart(QELTImportedModel& model) {
  Node root = NewNode(QELTVisualizationSceneGraphNode::QELT_VIS_NODE_ROOT);
  Node geometry = NewNode(QELTVisualizationSceneGraphNode::QELT_VIS_NODE_GEOMETRY);
  SetColour(geometry, Colour(176, 180, 188));
  Add(geometry, Leaf(u"Block", BlockBody()));

  QELTDefaultVisualizationWireBodyHandle axis(new QELTDefaultVisualizationWireBody);
  Require(axis->AddWire(Path({30, 20, -5, 30, 20, 15})), "AddWire (axis)");
  Require(axis->SetDisplayName(QELTString(u"Datum axis")), "SetDisplayName");
  Node axisNode = NewNode(QELTVisualizationSceneGraphNode::QELT_VIS_NODE_WIREFRAME);
  Require(axisNode->SetVisualizationWireBody(axis), "SetVisualizationWireBody");
  Add(geometry, axisNode);

  QELTDefaultVisualizationPointsHandle targets(new QELTDefaultVisualizationPoints);
  Require(targets->SetPoints(Points({10, 10, 0, 50, 10, 0}), Colour(240, 200, 40), nullptr), "SetPoints");
  QELTDefaultVisualizationPointBodyHandle pointBody(new QELTDefaultVisualizationPointBody);
  Require(pointBody->AddPointSet(targets), "AddPointSet");
  Require(pointBody->SetDisplayName(QELTString(u"Datum targets")), "SetDisplayName");
  Node pointNode = NewNode(QELTVisualizationSceneGraphNode::QELT_VIS_NODE_POINTSET);
  Require(pointNode->SetVisualizationPointBody(pointBody), "SetVisualizationPointBody");
  Add(geometry, pointNode);

  Node pmi = NewNode(QELTVisualizationSceneGraphNode::QELT_VIS_NODE_PMI);
  Node tolerances = NewNode(QELTVisualizationSceneGraphNode::QELT_VIS_NODE_GEOMTOLS);
  Node frame = NewNode(QELTVisualizationSceneGraphNode::QELT_VIS_NODE_GEOMTOL_POSITION);
  Require(frame->SetVisualizationPMIBody(FramePmiBody()), "SetVisualizationPMIBody");
  Add(tolerances, frame);
  Node notes = NewNode(QELTVisualizationSceneGraphNode::QELT_VIS_NODE_NOTES);
  Node note = NewNode(QELTVisualizationSceneGraphNode::QELT_VIS_NODE_NOTE);
  Require(note->SetVisualizationPMIBody(NotePmiBody(u"BREAK ALL SHARP EDGES 0.5 MAX")), "SetVisualizationPMIBody");
  Add(notes, note);
  Add(pmi, tolerances);
  Add(pmi, notes);
  Add(root, geometry);
  Add(root, pmi);

  QELTDefaultVisualizationCameraHandle camera(new QELTDefaultVisualizationCamera);
  Require(camera->SetCameraName(QELTString(u"Inspection camera")), "SetCameraName");
  Require(camera->SetOrthographicCamera(120.0f), "SetOrthographicCamera");
  const float eye[3] = {130, -90, 110}, target[3] = {30, 20, 5}, up[3] = {0, 0, 1};
  Require(camera->SetOrientation(eye, target, up), "SetOrientation");
  QELTDefaultVisualizationCaptureHandle capture(new QELTDefaultVisualizationCapture);
  Require(capture->SetDisplayName(QELTString(u"Inspection")), "SetDisplayName");
  Require(capture->SetPID(QELTString(u"CAPTURE-1")), "SetPID");
  Require(capture->SetIsActive(true), "SetIsActive");
  Require(capture->SetCamera(camera), "SetCamera");
  QELTDefaultVisualizationPIDArrayHandle pids(new QELTDefaultVisualizationPIDArray);
  Require(pids->AddPID(QELTString(u"PMI-FCF-1")), "AddPID");
  Require(capture->SetAnnotationPIDs(pids), "SetAnnotationPIDs");
  QELTDefaultVisualizationCaptureArrayHandle captures(new QELTDefaultVisualizationCaptureArray);
  Require(captures->AddCapture(capture), "AddCapture");
  Serve(model, root, captures);
}

}  // namespace gltf_test
