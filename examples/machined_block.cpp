// Plays both roads of the visualization library on a small machined block.
//
// Producer road: builds "Root" with a "Geometry" subtree (the block's faces as
// meshes, its edges as polylines, a datum axis as a wire body, two datum
// target points as a point body, attributes, a transform and a bounding
// volume) and a "PMI" subtree (a five-cell feature control frame sent as one
// string with U+25C6 between the cells, a datum label and a note), a view and
// a capture; registers a default exporter with a document in millimetres, and
// serves the same data once more through the merging exporter built on a
// geometry exporter and a PMI exporter.
//
// Consumer road: reaches each exporter through the document, preprocesses it,
// walks and prints the tree (with the resolved cell texts and their anchors),
// the views and captures, and the utilities' answers; writes one SVG per PMI
// body, drawn in its text plane.
//
// Usage: example_machined_block [output directory]   (default: machined_block-output)
// Exits with 1 and a message naming the step when any step reports a failure.

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "QELTDefaultVisualizationExporter.h"
#include "QELTIoText.h"
#include "QELTMivor.h"
#include "QELTPMIGeneratedBRepVizExporter.h"
#include "QELTSvgWriter.h"
#include "QELTVisualizationRep.h"
#include "QELTVizUtils.h"

namespace {

// ---------------------------------------------------------------------------
// Failure reporting

class StepFailure : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

const char* CodeName(long code) {
  switch (code) {
    case QELT_S_OK: return "QELT_S_OK";
    case QELT_E_FAIL: return "QELT_E_FAIL";
    case QELT_E_NOT_IMPLEMENTED: return "QELT_E_NOT_IMPLEMENTED";
    case QELT_E_NOT_FOUND: return "QELT_E_NOT_FOUND";
    case QELT_E_INVALID_ARGUMENT: return "QELT_E_INVALID_ARGUMENT";
    default: return "unknown code";
  }
}

std::string DescribeCode(long code) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%s (0x%lx)", CodeName(code), code);
  return buffer;
}

// Throws with the step's name unless `result` is QELT_S_OK.
void Require(QELTResult result, const std::string& step) {
  if (!result.IsSuccess()) {
    throw StepFailure(step + " failed: " + DescribeCode(result));
  }
}

void RequireThat(bool condition, const std::string& what) {
  if (!condition) {
    throw StepFailure(what);
  }
}

// ---------------------------------------------------------------------------
// Strings

std::string Utf8(const QELTString& text) { return qelt_io::ToUtf8(text); }

std::string Triple(const float* v) {
  char buffer[96];
  std::snprintf(buffer, sizeof buffer, "(%g, %g, %g)", v[0], v[1], v[2]);
  return buffer;
}

// ---------------------------------------------------------------------------
// Producer road: small builders. Every object is held by a handle from its
// creation, so a failing step releases everything on the way out.

// Tessellation and line formats as the readers and writers of this toolkit
// agree on them (io/common: 1 list, 2 strip, 3 fan); the library stores them
// without meaning.
const auto kTriangleList = QELTVisualizationTessellationArray::QELTVisualizationTessellationFormat(1);
const auto kTriangleFan = QELTVisualizationTessellationArray::QELTVisualizationTessellationFormat(3);
const auto kOpenLine = QELTVisualizationLineDefinitionArray::QELTVisualizationLineFormat(1);
const auto kClosedLine = QELTVisualizationLineDefinitionArray::QELTVisualizationLineFormat(2);

QELTDefaultVisualizationColorHandle NewColor(unsigned short r, unsigned short g, unsigned short b) {
  QELTDefaultVisualizationColorHandle color(new QELTDefaultVisualizationColor);
  const unsigned short rgb[3] = {r, g, b};
  Require(color->SetRGBColor(rgb), "SetRGBColor");
  Require(color->SetAlpha(255), "SetAlpha");
  return color;
}

QELTDefaultVisualizationEntityIDHandle NewEntityID(long id) {
  QELTDefaultVisualizationEntityIDHandle entity(new QELTDefaultVisualizationEntityID);
  Require(entity->SetLongEntityID(id), "SetLongEntityID");
  return entity;
}

QELTDefaultVisualizationPointsArrayHandle NewPoints(const float* xyz, int count) {
  QELTDefaultVisualizationPointsArrayHandle points(new QELTDefaultVisualizationPointsArray);
  Require(points->SetPoints(xyz, count), "SetPoints");
  return points;
}

QELTDefaultVisualizationPIDArrayHandle NewPIDs(std::initializer_list<const char16_t*> pids) {
  QELTDefaultVisualizationPIDArrayHandle list(new QELTDefaultVisualizationPIDArray);
  for (const char16_t* pid : pids) {
    Require(list->AddPID(QELTString(pid)), "AddPID");
  }
  return list;
}

// A polyline through `points` (shared), drawn by `indices` (coordinate
// offsets into the points block) in `format`.
QELTDefaultVisualizationPolylineHandle NewPolyline(
    QELTVisualizationPointsArray* points, QELTVisualizationLineDefinitionArray::QELTVisualizationLineFormat format,
    const std::vector<int>& indices, QELTVisualizationColor* color) {
  QELTDefaultVisualizationLineDefinitionArrayHandle line(new QELTDefaultVisualizationLineDefinitionArray);
  Require(line->SetLineDefinitionData(format, indices.data(), static_cast<int>(indices.size())),
          "SetLineDefinitionData");
  QELTDefaultVisualizationPolylineHandle polyline(new QELTDefaultVisualizationPolyline);
  Require(polyline->SetPolylineData(points, line, color, nullptr), "SetPolylineData");
  return polyline;
}

// A polyline with its own points: `count` points, drawn in order.
QELTDefaultVisualizationPolylineHandle NewPath(const std::vector<float>& xyz, bool closed,
                                               QELTVisualizationColor* color) {
  const int count = static_cast<int>(xyz.size() / 3);
  QELTDefaultVisualizationPointsArrayHandle points = NewPoints(xyz.data(), count);
  std::vector<int> indices;
  for (int i = 0; i < count; ++i) {
    indices.push_back(3 * i);
  }
  return NewPolyline(points, closed ? kClosedLine : kOpenLine, indices, color);
}

QELTDefaultVisualizationSceneGraphNodeHandle NewNode(const QELTString& name) {
  QELTDefaultVisualizationSceneGraphNodeHandle node(new QELTDefaultVisualizationSceneGraphNode);
  Require(node->SetName(name), "SetName");
  return node;
}

void AddChild(QELTDefaultVisualizationSceneGraphNode* parent, QELTVisualizationSceneGraphNode* child) {
  Require(parent->AddChild(child), "AddChild");
}

// ---- the block: 60 x 40 x 10 mm --------------------------------------------

constexpr float kLength = 60.0f;
constexpr float kWidth = 40.0f;
constexpr float kHeight = 10.0f;

struct FaceSpec {
  const char* name;
  int corners[4];  // corner numbers, counter-clockwise seen from outside
  float normal[3];
  bool top;
};

// Corner k has x = bit 0, y = bit 1, z = bit 2 of k.
void Corner(int k, float* xyz) {
  xyz[0] = (k & 1) ? kLength : 0.0f;
  xyz[1] = (k & 2) ? kWidth : 0.0f;
  xyz[2] = (k & 4) ? kHeight : 0.0f;
}

constexpr FaceSpec kFaces[] = {
    {"bottom", {0, 2, 3, 1}, {0, 0, -1}, false}, {"top", {4, 5, 7, 6}, {0, 0, 1}, true},
    {"front", {0, 1, 5, 4}, {0, -1, 0}, false},  {"back", {2, 6, 7, 3}, {0, 1, 0}, false},
    {"left", {0, 4, 6, 2}, {-1, 0, 0}, false},   {"right", {1, 3, 7, 5}, {1, 0, 0}, false},
};

constexpr int kEdges[12][2] = {{0, 1}, {2, 3}, {4, 5}, {6, 7}, {0, 2}, {1, 3},
                               {4, 6}, {5, 7}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};

QELTDefaultVisualizationMeshHandle NewFace(const FaceSpec& face, int faceNumber) {
  float points[12];
  float normals[12];
  for (int i = 0; i < 4; ++i) {
    Corner(face.corners[i], points + 3 * i);
    for (int j = 0; j < 3; ++j) {
      normals[3 * i + j] = face.normal[j];
    }
  }
  QELTDefaultVisualizationPointsArrayHandle pointArray = NewPoints(points, 4);
  QELTDefaultVisualizationNormalsArrayHandle normalArray(new QELTDefaultVisualizationNormalsArray);
  Require(normalArray->SetNormals(normals, 4), "SetNormals");
  // Indices are coordinate offsets: point k starts at float 3k. The top face
  // comes as one fan, the others as two triangles.
  QELTDefaultVisualizationTessellationArrayHandle groups(new QELTDefaultVisualizationTessellationArray);
  int fan[] = {0, 3, 6, 9};
  int triangles[] = {0, 3, 6, 0, 6, 9};
  Require(face.top ? groups->AddTessellationData(kTriangleFan, fan, 4)
                   : groups->AddTessellationData(kTriangleList, triangles, 6),
          std::string("AddTessellationData of the ") + face.name + " face");
  QELTDefaultVisualizationColorHandle color = face.top ? NewColor(96, 160, 220) : NewColor(176, 180, 188);
  QELTDefaultVisualizationEntityIDHandle entity = NewEntityID(200 + faceNumber);
  QELTDefaultVisualizationMeshHandle mesh(new QELTDefaultVisualizationMesh);
  Require(mesh->SetMeshData(pointArray, normalArray, groups, color, entity),
          std::string("SetMeshData of the ") + face.name + " face");
  Require(mesh->SetSolid(true), "SetSolid");
  return mesh;
}

QELTDefaultVisualizationMeshBodyHandle NewBlockBody() {
  QELTDefaultVisualizationMeshBodyHandle body(new QELTDefaultVisualizationMeshBody);
  for (int i = 0; i < 6; ++i) {
    Require(body->AddFace(NewFace(kFaces[i], i)), "AddFace");
  }
  // All twelve edges share one points array holding the eight corners.
  float corners[24];
  for (int k = 0; k < 8; ++k) {
    Corner(k, corners + 3 * k);
  }
  QELTDefaultVisualizationPointsArrayHandle cornerArray = NewPoints(corners, 8);
  QELTDefaultVisualizationColorHandle edgeColor = NewColor(32, 32, 40);
  for (const auto& edge : kEdges) {
    Require(body->AddEdge(NewPolyline(cornerArray, kOpenLine, {3 * edge[0], 3 * edge[1]}, edgeColor)), "AddEdge");
  }
  Require(body->SetDisplayName(QELTString(u"Block 60x40x10")), "SetDisplayName");
  Require(body->SetPID(QELTString(u"BODY-1")), "SetPID");
  Require(body->SetEntityID(NewEntityID(100)), "SetEntityID");
  Require(body->SetGeometryType(QELTVisualizationBody::VIZ_GEOMETRY_PART), "SetGeometryType");
  return body;
}

QELTDefaultVisualizationSceneGraphNodeHandle NewBlockNode() {
  QELTDefaultVisualizationSceneGraphNodeHandle node = NewNode(QELTString(u"Block"));
  Require(node->SetVisualizationMeshBody(NewBlockBody()), "SetVisualizationMeshBody");
  // The node takes sole charge of its transform and bounding volume.
  auto transform = std::make_unique<QELTDefaultVisualizationTransform>();
  const float matrix[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  const float translation[3] = {0, 0, 0};
  Require(transform->SetTransform(matrix, translation), "SetTransform");
  Require(node->SetTransform(transform.get()), "SetTransform on the node");
  transform.release();
  auto volume = std::make_unique<QELTDefaultVisualizationBoundingVolume>();
  float lower[3] = {0, 0, 0};
  float upper[3] = {kLength, kWidth, kHeight};
  float centre[3] = {kLength / 2, kWidth / 2, kHeight / 2};
  Require(volume->SetBoundingBox(lower, upper), "SetBoundingBox");
  Require(volume->SetBoundingSphere(centre,
                                    std::sqrt(centre[0] * centre[0] + centre[1] * centre[1] + centre[2] * centre[2])),
          "SetBoundingSphere");
  Require(node->SetBoundingVolume(volume.get()), "SetBoundingVolume");
  volume.release();
  return node;
}

QELTDefaultVisualizationSceneGraphNodeHandle NewAxisNode() {
  QELTDefaultVisualizationWireBodyHandle body(new QELTDefaultVisualizationWireBody);
  Require(body->AddWire(NewPath({30, 20, -5, 30, 20, 15}, false, NewColor(220, 60, 60))), "AddWire");
  Require(body->SetDisplayName(QELTString(u"Datum axis")), "SetDisplayName");
  Require(body->SetPID(QELTString(u"AXIS-1")), "SetPID");
  Require(body->SetGeometryType(QELTVisualizationBody::VIZ_GEOMETRY_CONSTRUCTION), "SetGeometryType");
  QELTDefaultVisualizationSceneGraphNodeHandle node = NewNode(QELTVisualizationSceneGraphNode::QELT_VIS_NODE_WIREFRAME);
  Require(node->SetVisualizationWireBody(body), "SetVisualizationWireBody");
  return node;
}

QELTDefaultVisualizationSceneGraphNodeHandle NewTargetPointsNode() {
  const float targets[] = {10, 10, 0, 50, 10, 0};
  QELTDefaultVisualizationPointsHandle pointSet(new QELTDefaultVisualizationPoints);
  Require(pointSet->SetPoints(NewPoints(targets, 2), NewColor(240, 200, 40), nullptr), "SetPoints of the point set");
  QELTDefaultVisualizationPointBodyHandle body(new QELTDefaultVisualizationPointBody);
  Require(body->AddPointSet(pointSet), "AddPointSet");
  Require(body->SetDisplayName(QELTString(u"Datum targets")), "SetDisplayName");
  Require(body->SetPID(QELTString(u"TARGETS-1")), "SetPID");
  QELTDefaultVisualizationSceneGraphNodeHandle node = NewNode(QELTVisualizationSceneGraphNode::QELT_VIS_NODE_POINTSET);
  Require(node->SetVisualizationPointBody(body), "SetVisualizationPointBody");
  return node;
}

QELTDefaultVisualizationSceneGraphNodeHandle NewGeometryNode() {
  QELTDefaultVisualizationSceneGraphNodeHandle geometry =
      NewNode(QELTVisualizationSceneGraphNode::QELT_VIS_NODE_GEOMETRY);
  QELTDefaultVisualizationAttributesHandle attributes(new QELTDefaultVisualizationAttributes);
  Require(attributes->SetColor(QELTVisualizationColorHandle(NewColor(176, 180, 188))), "SetColor");
  QELTDefaultVisualizationHiddenHandle hidden(new QELTDefaultVisualizationHidden);
  Require(hidden->SetHidden(false), "SetHidden");
  Require(attributes->SetHidden(QELTVisualizationHiddenHandle(hidden)), "SetHidden on the attributes");
  Require(geometry->SetAttributes(attributes), "SetAttributes");
  AddChild(geometry, NewBlockNode());
  AddChild(geometry, NewAxisNode());
  AddChild(geometry, NewTargetPointsNode());
  return geometry;
}

// ---- PMI in the plane z = 10, reading along +x --------------------------------

constexpr float kPlaneZ = kHeight;
const float kDirection[3] = {1, 0, 0};
const float kNormal[3] = {0, 0, 1};
constexpr float kTextHeight = 5.0f;

QELTDefaultVisualizationTextHandle NewText(const char16_t* string, float x, float y) {
  QELTDefaultVisualizationFontHandle font(new QELTDefaultVisualizationFont);
  Require(font->SetFontName(QELTString(u"Sans")), "SetFontName");
  Require(font->SetTextHeight(kTextHeight), "SetTextHeight");
  QELTDefaultVisualizationTextPropertiesHandle properties(new QELTDefaultVisualizationTextProperties);
  float anchor[3] = {x, y, kPlaneZ};
  float direction[3] = {kDirection[0], kDirection[1], kDirection[2]};
  float normal[3] = {kNormal[0], kNormal[1], kNormal[2]};
  Require(properties->SetTextProperties(anchor, direction, normal), "SetTextProperties");
  Require(properties->SetFont(QELTVisualizationFontHandle(font)), "SetFont");
  QELTDefaultVisualizationTextHandle text(new QELTDefaultVisualizationText);
  Require(text->SetText(QELTString(string), properties, NewColor(0, 0, 0), nullptr), "SetText");
  return text;
}

QELTDefaultVisualizationPMIBodyHandle NewPMIBody(const char16_t* name, const char16_t* pid) {
  QELTDefaultVisualizationPMIBodyHandle body(new QELTDefaultVisualizationPMIBody);
  Require(body->SetDisplayName(QELTString(name)), "SetDisplayName");
  Require(body->SetPID(QELTString(pid)), "SetPID");
  return body;
}

QELTDefaultVisualizationSceneGraphNodeHandle NewPMILeaf(const QELTString& name, QELTVisualizationPMIBody* body) {
  QELTDefaultVisualizationSceneGraphNodeHandle node = NewNode(name);
  Require(node->SetVisualizationPMIBody(body), "SetVisualizationPMIBody");
  return node;
}

// Feature control frame: position, diameter 0.1 at maximum material, datums
// A, B and C. Cells of 8, 24, 8, 8 and 8 mm, 8 mm high, lower left corner at
// (x0, y0). The frame is one closed polyline, each inner border an open one;
// the text arrives unsplit, anchored in the first cell.
constexpr float kFrameX = 5.0f;
constexpr float kFrameY = 46.0f;
constexpr float kCellHeight = 8.0f;
constexpr float kCellWidths[] = {8, 24, 8, 8, 8};
constexpr int kCellCount = 5;
const char16_t kFrameText[] = u"\u2316\u25C6\u23000.1 \u24C2\u25C6A\u25C6B\u25C6C";

QELTDefaultVisualizationSceneGraphNodeHandle NewFeatureControlFrameNode() {
  QELTDefaultVisualizationPMIBodyHandle body = NewPMIBody(u"Position 0.1 M | A | B | C", u"PMI-FCF-1");
  QELTDefaultVisualizationColorHandle ink = NewColor(20, 20, 20);
  float width = 0;
  for (float cell : kCellWidths) {
    width += cell;
  }
  const float x0 = kFrameX, y0 = kFrameY, x1 = kFrameX + width, y1 = kFrameY + kCellHeight;
  Require(body->AddWire(NewPath({x0, y0, kPlaneZ, x1, y0, kPlaneZ, x1, y1, kPlaneZ, x0, y1, kPlaneZ}, true, ink)),
          "AddWire (frame)");
  float x = x0;
  for (int i = 0; i + 1 < kCellCount; ++i) {
    x += kCellWidths[i];
    Require(body->AddWire(NewPath({x, y0, kPlaneZ, x, y1, kPlaneZ}, false, ink)), "AddWire (cell border)");
  }
  // Baseline 1.5 mm above the frame's bottom, 2 mm into the first cell.
  Require(body->AddText(NewText(kFrameText, x0 + 2.0f, y0 + 1.5f)), "AddText (frame)");
  QELTDefaultVisualizationSceneGraphNodeHandle tolerances =
      NewNode(QELTVisualizationSceneGraphNode::QELT_VIS_NODE_GEOMTOLS);
  AddChild(tolerances, NewPMILeaf(QELTVisualizationSceneGraphNode::QELT_VIS_NODE_GEOMTOL_POSITION, body));
  return tolerances;
}

QELTDefaultVisualizationSceneGraphNodeHandle NewDatumNode() {
  QELTDefaultVisualizationPMIBodyHandle body = NewPMIBody(u"Datum A", u"PMI-DATUM-A");
  QELTDefaultVisualizationColorHandle ink = NewColor(20, 20, 20);
  const float x0 = 70, y0 = 16, side = 8;
  Require(
      body->AddWire(NewPath(
          {x0, y0, kPlaneZ, x0 + side, y0, kPlaneZ, x0 + side, y0 + side, kPlaneZ, x0, y0 + side, kPlaneZ}, true, ink)),
      "AddWire (datum frame)");
  // Leader from the frame to the block's right face, ending in a triangle.
  Require(body->AddWire(NewPath({x0, y0 + side / 2, kPlaneZ, kLength, y0 + side / 2, kPlaneZ}, false, ink)),
          "AddWire (datum leader)");
  Require(body->AddWire(NewPath({kLength, y0 + side / 2 - 2, kPlaneZ, kLength + 3, y0 + side / 2, kPlaneZ, kLength,
                                 y0 + side / 2 + 2, kPlaneZ},
                                true, ink)),
          "AddWire (datum triangle)");
  Require(body->AddText(NewText(u"A", x0 + 2.3f, y0 + 1.5f)), "AddText (datum)");
  QELTDefaultVisualizationSceneGraphNodeHandle datums = NewNode(QELTVisualizationSceneGraphNode::QELT_VIS_NODE_DATUMS);
  AddChild(datums, NewPMILeaf(QELTVisualizationSceneGraphNode::QELT_VIS_NODE_DATUM_SIMPLE, body));
  return datums;
}

QELTDefaultVisualizationSceneGraphNodeHandle NewNoteNode() {
  QELTDefaultVisualizationPMIBodyHandle body = NewPMIBody(u"General note", u"PMI-NOTE-1");
  Require(body->AddText(NewText(u"BREAK ALL SHARP EDGES 0.5 MAX", 0.0f, -12.0f)), "AddText (note)");
  QELTDefaultVisualizationSceneGraphNodeHandle notes = NewNode(QELTVisualizationSceneGraphNode::QELT_VIS_NODE_NOTES);
  AddChild(notes, NewPMILeaf(QELTVisualizationSceneGraphNode::QELT_VIS_NODE_NOTE, body));
  return notes;
}

QELTDefaultVisualizationSceneGraphNodeHandle NewPMINode() {
  QELTDefaultVisualizationSceneGraphNodeHandle pmi = NewNode(QELTVisualizationSceneGraphNode::QELT_VIS_NODE_PMI);
  AddChild(pmi, NewFeatureControlFrameNode());
  AddChild(pmi, NewDatumNode());
  AddChild(pmi, NewNoteNode());
  return pmi;
}

// ---- views and captures ------------------------------------------------------

QELTDefaultVisualizationViewArrayHandle NewViews() {
  QELTDefaultVisualizationViewHandle view(new QELTDefaultVisualizationView);
  Require(view->SetDisplayName(QELTString(u"Top view")), "SetDisplayName (view)");
  Require(view->SetIsHidden(false), "SetIsHidden (view)");
  const float point[3] = {0, 0, kPlaneZ}, first[3] = {1, 0, 0}, second[3] = {0, 1, 0};
  Require(view->SetViewAxis(point, first, second), "SetViewAxis");
  Require(view->SetAnnotationPIDs(NewPIDs({u"PMI-FCF-1", u"PMI-DATUM-A", u"PMI-NOTE-1"})), "SetAnnotationPIDs (view)");
  Require(view->SetEntityID(NewEntityID(500)), "SetEntityID (view)");
  Require(view->SetPID(QELTString(u"VIEW-1")), "SetPID (view)");
  QELTDefaultVisualizationViewArrayHandle views(new QELTDefaultVisualizationViewArray);
  Require(views->AddView(view), "AddView");
  return views;
}

QELTDefaultVisualizationCameraHandle NewCamera() {
  QELTDefaultVisualizationCameraHandle camera(new QELTDefaultVisualizationCamera);
  Require(camera->SetCameraName(QELTString(u"Inspection camera")), "SetCameraName");
  Require(camera->SetOrthographicCamera(1.5f), "SetOrthographicCamera");
  const float eye[3] = {130, -90, 110}, target[3] = {30, 20, 5}, up[3] = {0, 0, 1};
  Require(camera->SetOrientation(eye, target, up), "SetOrientation");
  return camera;
}

QELTDefaultVisualizationCaptureArrayHandle NewCaptures() {
  QELTDefaultVisualizationCaptureHandle capture(new QELTDefaultVisualizationCapture);
  Require(capture->SetDisplayName(QELTString(u"Inspection: position of the block")), "SetDisplayName (capture)");
  Require(capture->SetIsHidden(false), "SetIsHidden (capture)");
  Require(capture->SetIsActive(true), "SetIsActive");
  Require(capture->SetCamera(NewCamera()), "SetCamera");
  // Cuts the block at half its height.
  const float point[3] = {0, 0, kHeight / 2}, first[3] = {1, 0, 0}, second[3] = {0, 1, 0};
  Require(capture->SetClippingPlane(point, first, second), "SetClippingPlane");
  Require(capture->SetAnnotationPIDs(NewPIDs({u"PMI-FCF-1", u"PMI-DATUM-A"})), "SetAnnotationPIDs (capture)");
  Require(capture->SetBodyPIDs(NewPIDs({u"BODY-1"})), "SetBodyPIDs");
  Require(capture->SetZRACGPIDs(NewPIDs({u"AXIS-1"})), "SetZRACGPIDs");
  capture->SetManagesGeometry(true);
  Require(capture->SetEntityID(NewEntityID(600)), "SetEntityID (capture)");
  Require(capture->SetPID(QELTString(u"CAPTURE-1")), "SetPID (capture)");
  QELTDefaultVisualizationCaptureArrayHandle captures(new QELTDefaultVisualizationCaptureArray);
  Require(captures->AddCapture(capture), "AddCapture");
  return captures;
}

// ---------------------------------------------------------------------------
// Consumer road

struct Printer {
  int framedCellCount = 0;        // texts of the feature control frame after resolution
  bool optionsExplained = false;  // the "not implemented" answer of option calls is said once
};

void Line(int depth, const std::string& text) { std::printf("%*s%s\n", 2 * depth, "", text.c_str()); }

std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Format(const char* format, ...) {
  char buffer[512];
  va_list arguments;
  va_start(arguments, format);
  std::vsnprintf(buffer, sizeof buffer, format, arguments);
  va_end(arguments);
  return buffer;
}

// "1 face", "6 faces".
std::string Count(int n, const char* noun) { return Format("%d %s%s", n, noun, n == 1 ? "" : "s"); }

std::string BodyHeader(QELTVisualizationBody* body) {
  QELTString name, pid;
  body->GetDisplayName(name);
  body->GetPID(pid);
  const char* kind = body->IsPart() ? ", part" : body->IsConstruction() ? ", construction" : "";
  return "\"" + Utf8(name) + "\" PID " + (pid.length() > 0 ? Utf8(pid) : "-") + kind;
}

void PrintAttributes(QELTVisualizationSceneGraphNode* node, int depth) {
  QELTVisualizationAttributes* attributes = nullptr;
  if (!node->GetAttributes(attributes).IsSuccess()) {
    return;
  }
  QELTVisualizationColorHandle color;
  unsigned short rgb[3] = {0, 0, 0};
  std::string text = "attributes:";
  if (attributes->GetColor(color).IsSuccess() && color->GetRGBColor(rgb).IsSuccess()) {
    text += Format(" color %u,%u,%u", rgb[0], rgb[1], rgb[2]);
  }
  QELTVisualizationHiddenHandle hidden;
  bool isHidden = false;
  if (attributes->GetHidden(hidden).IsSuccess() && hidden->GetHidden(isHidden).IsSuccess()) {
    text += isHidden ? " hidden" : " shown";
  }
  Line(depth, text);
}

void PrintPlacement(QELTVisualizationSceneGraphNode* node, int depth) {
  QELTVisualizationTransform* transform = nullptr;
  if (node->GetTransform(transform).IsSuccess()) {
    float matrix[3][3];
    float translation[3];
    Require(transform->GetTransform(matrix, translation), "GetTransform");
    Line(depth, "transform: rows " + Triple(matrix[0]) + " " + Triple(matrix[1]) + " " + Triple(matrix[2]) +
                    ", translation " + Triple(translation));
  }
  QELTVisualizationBoundingVolume* volume = nullptr;
  if (node->GetBoundingVolume(volume).IsSuccess()) {
    float lower[3], upper[3], centre[3], radius = 0;
    Require(volume->GetBoundingBox(lower, upper), "GetBoundingBox");
    Require(volume->GetBoundingSphere(centre, radius), "GetBoundingSphere");
    Line(depth, "bounding box " + Triple(lower) + " - " + Triple(upper) + ", sphere " + Triple(centre) +
                    Format(" r %.2f", radius));
  }
}

void PrintMeshBody(QELTVisualizationMeshBody* body, int depth) {
  int faces = 0, edges = 0, points = 0, groups = 0, indices = 0;
  Require(body->GetFaceCount(faces), "GetFaceCount");
  Require(body->GetEdgeCount(edges), "GetEdgeCount");
  for (int i = 0; i < faces; ++i) {
    QELTVisualizationMesh* face = nullptr;
    QELTVisualizationPointsArray* pointArray = nullptr;
    QELTVisualizationTessellationArray* tessellation = nullptr;
    QELTVisualizationColor* color = nullptr;
    Require(body->GetFace(i, face), "GetFace");
    Require(face->GetPoints(pointArray), "GetPoints (face)");
    Require(face->GetMeshDefinition(tessellation, color), "GetMeshDefinition");
    int count = 0;
    Require(pointArray->GetPointCount(count), "GetPointCount");
    points += count;
    int groupCount = 0;
    Require(tessellation->GetTessellationCount(groupCount), "GetTessellationCount");
    groups += groupCount;
    for (int g = 0; g < groupCount; ++g) {
      QELTVisualizationTessellationArray::QELTVisualizationTessellationFormat format{};
      const int* groupIndices = nullptr;
      int groupSize = 0;
      Require(tessellation->GetTessellationData(g, format, groupIndices, groupSize), "GetTessellationData");
      indices += groupSize;
    }
  }
  Line(depth, "mesh body " + BodyHeader(body) + ": " + Count(faces, "face") + " (" + Count(points, "point") + ", " +
                  Count(groups, "tessellation group") + ", " + Format("%d indices", indices) + "), " +
                  Count(edges, "edge"));
}

int WirePointCount(QELTVisualizationWire* wire) {
  QELTVisualizationLineDefinitionArray* line = nullptr;
  QELTVisualizationColor* color = nullptr;
  QELTVisualizationLineDefinitionArray::QELTVisualizationLineFormat format{};
  const int* indices = nullptr;
  int count = 0;
  Require(wire->GetLineDefinition(line, color), "GetLineDefinition");
  Require(line->GetLineDefinitionData(format, indices, count), "GetLineDefinitionData");
  return count;
}

void PrintWireBody(QELTVisualizationWireBody* body, int depth) {
  int wires = 0, points = 0;
  Require(body->GetWireCount(wires), "GetWireCount");
  for (int i = 0; i < wires; ++i) {
    QELTVisualizationWire* wire = nullptr;
    Require(body->GetWire(i, wire), "GetWire");
    points += WirePointCount(wire);
  }
  Line(depth, "wire body " + BodyHeader(body) + ": " + Count(wires, "wire") + ", " + Count(points, "point"));
}

void PrintPointBody(QELTVisualizationPointBody* body, int depth) {
  int sets = 0, points = 0;
  Require(body->GetPointSetCount(sets), "GetPointSetCount");
  for (int i = 0; i < sets; ++i) {
    QELTVisualizationPoints* pointSet = nullptr;
    const int* indices = nullptr;
    int count = 0;
    QELTVisualizationColor* color = nullptr;
    QELTVisualizationPoints::QELTVisualizationMarkerStyle style{};
    Require(body->GetPointSet(i, pointSet), "GetPointSet");
    Require(pointSet->GetPointData(indices, count, color, style), "GetPointData");
    points += count;
  }
  Line(depth, "point body " + BodyHeader(body) + ": " + Count(sets, "point set") + ", " + Count(points, "point"));
}

// One text of a PMI body and its anchor, as the consumer reads them.
std::string TextLine(int index, QELTVisualizationText* text) {
  QELTString string;
  QELTVisualizationTextProperties* properties = nullptr;
  QELTVisualizationColor* color = nullptr;
  Require(text->GetText(string, properties, color), "GetText (text)");
  float anchor[3], direction[3], normal[3];
  Require(properties->GetTextProperties(anchor, direction, normal), "GetTextProperties");
  return Format("text %d \"%s\" at ", index, Utf8(string).c_str()) + Triple(anchor);
}

void PrintPMIBody(QELTVisualizationPMIBody* body, int depth, Printer& printer) {
  int wires = 0, texts = 0;
  Require(body->GetWireCount(wires), "GetWireCount (PMI)");
  // The first text query resolves the framed texts into one text per cell.
  Require(body->GetTextCount(texts), "GetTextCount");
  Line(depth, "PMI body " + BodyHeader(body) + ": " + Count(wires, "wire") + ", " + Count(texts, "text"));
  for (int i = 0; i < texts; ++i) {
    QELTVisualizationText* text = nullptr;
    Require(body->GetText(i, text), "GetText (PMI)");
    Line(depth + 1, TextLine(i, text));
  }
  QELTString pid;
  body->GetPID(pid);
  if (Utf8(pid) == "PMI-FCF-1") {
    printer.framedCellCount = texts;
  }
}

void PrintBodies(QELTVisualizationSceneGraphNode* node, int depth, Printer& printer) {
  QELTVisualizationMeshBody* mesh = nullptr;
  QELTVisualizationWireBody* wire = nullptr;
  QELTVisualizationPointBody* point = nullptr;
  QELTVisualizationPMIBody* pmi = nullptr;
  if (node->GetVisualizationMeshBody(mesh).IsSuccess()) PrintMeshBody(mesh, depth);
  if (node->GetVisualizationWireBody(wire).IsSuccess()) PrintWireBody(wire, depth);
  if (node->GetVisualizationPointBody(point).IsSuccess()) PrintPointBody(point, depth);
  if (node->GetVisualizationPMIBody(pmi).IsSuccess()) PrintPMIBody(pmi, depth, printer);
}

// Walks the tree depth first with an explicit stack, the node before its
// children, children in index order.
void PrintTree(QELTVisualizationSceneGraphNode* root, Printer& printer) {
  std::vector<std::pair<QELTVisualizationSceneGraphNode*, int>> stack{{root, 0}};
  while (!stack.empty()) {
    auto [node, depth] = stack.back();
    stack.pop_back();
    QELTString name;
    bool leaf = false;
    Require(node->GetName(name), "GetName");
    Require(node->IsLeaf(leaf), "IsLeaf");
    Line(depth, Utf8(name) + (leaf ? "" : "/"));
    PrintAttributes(node, depth + 1);
    PrintPlacement(node, depth + 1);
    PrintBodies(node, depth + 1, printer);
    int count = 0;
    Require(node->GetChildCount(count), "GetChildCount");
    for (int i = count - 1; i >= 0; --i) {
      QELTVisualizationSceneGraphNode* child = nullptr;
      Require(node->GetChildAt(i, child), "GetChildAt");
      stack.push_back({child, depth + 1});
    }
  }
}

std::string PIDList(QELTVisualizationPIDArray* pids) {
  int count = 0;
  Require(pids->GetPIDCount(count), "GetPIDCount");
  std::string text;
  for (int i = 0; i < count; ++i) {
    QELTString pid;
    Require(pids->GetPID(i, pid), "GetPID");
    text += (i ? ", " : "") + Utf8(pid);
  }
  return text;
}

void PrintViews(QELTVisualizationExporter* exporter) {
  QELTVisualizationViewArray* views = nullptr;
  Require(exporter->GetViews(views), "GetViews");
  int count = 0;
  Require(views->GetViewCount(count), "GetViewCount");
  for (int i = 0; i < count; ++i) {
    QELTVisualizationView* view = nullptr;
    QELTString name;
    float point[3], first[3], second[3];
    QELTVisualizationPIDArray* pids = nullptr;
    Require(views->GetView(i, view), "GetView");
    Require(view->GetDisplayName(name), "GetDisplayName (view)");
    Require(view->GetViewAxis(point, first, second), "GetViewAxis");
    Require(view->GetAnnotationPIDs(pids), "GetAnnotationPIDs (view)");
    Line(1, "view \"" + Utf8(name) + "\": axis at " + Triple(point) + " along " + Triple(first) + " and " +
                Triple(second) + "; annotations " + PIDList(pids));
  }
}

void PrintCaptures(QELTVisualizationExporter* exporter) {
  QELTVisualizationCaptureArray* captures = nullptr;
  Require(exporter->GetCaptures(captures), "GetCaptures");
  int count = 0;
  Require(captures->GetCaptureCount(count), "GetCaptureCount");
  for (int i = 0; i < count; ++i) {
    QELTVisualizationCapture* capture = nullptr;
    QELTString name, cameraName;
    QELTVisualizationCamera* camera = nullptr;
    float zoom = 0, a = 0, b = 0, c = 0, d = 0;
    bool active = false;
    QELTVisualizationPIDArray *annotations = nullptr, *bodies = nullptr, *zracg = nullptr;
    Require(captures->GetCapture(i, capture), "GetCapture");
    Require(capture->GetDisplayName(name), "GetDisplayName (capture)");
    Require(capture->GetIsActive(active), "GetIsActive");
    Require(capture->GetCamera(camera), "GetCamera");
    Require(camera->GetCameraName(cameraName), "GetCameraName");
    Require(camera->GetOrthographicZoomFactor(zoom), "GetOrthographicZoomFactor");
    Require(capture->GetClippingPlaneCoefficients(a, b, c, d), "GetClippingPlaneCoefficients");
    Require(capture->GetAnnotationPIDs(annotations), "GetAnnotationPIDs (capture)");
    Require(capture->GetBodyPIDs(bodies), "GetBodyPIDs");
    Require(capture->GetZRACGPIDs(zracg), "GetZRACGPIDs");
    Line(1, "capture \"" + Utf8(name) + "\"" + (active ? " (active)" : "") + ": camera \"" + Utf8(cameraName) +
                Format("\" orthographic, zoom %g", zoom));
    Line(2, Format("clipping plane %gx %+gy %+gz %+g = 0", a, b, c, d));
    Line(2, "annotations " + PIDList(annotations) + "; bodies " + PIDList(bodies) + "; ZRA construction " +
                PIDList(zracg) + (capture->GetManagesGeometry() ? "; manages geometry" : ""));
  }
}

const char* YesNo(bool value) { return value ? "yes" : "no"; }

// The consumer road for one document.
void Consume(QELTDocument& document, const char* label, Printer& printer, bool printTree) {
  std::printf("\n== consumer road: %s\n", label);
  QELTRepType type("Visualization");
  QELTExportRepresentation* representation = nullptr;
  Require(document.GetExportRep(type, representation), "GetExportRep(\"Visualization\")");
  auto* exporter = static_cast<QELTVisualizationExporter*>(representation);

  // The default exporter does not implement options; its preprocessing still
  // runs, so only other failures stop the road.
  const QELTResult preprocessed = QELTVizUtils::PreProcess(exporter);
  RequireThat(preprocessed.IsSuccess() || preprocessed == QELT_E_NOT_IMPLEMENTED,
              "QELTVizUtils::PreProcess failed: " + DescribeCode(preprocessed));
  std::string note;
  if (preprocessed == QELT_E_NOT_IMPLEMENTED && !printer.optionsExplained) {
    note = " (the exporter takes no options: its option calls answer \"not implemented\" by design)";
    printer.optionsExplained = true;
  }
  Line(0, "PreProcess: done" + note);

  QELTUnit unit = QELT_UNIT_NONE;
  Require(exporter->GetVisualizationUnit(unit), "GetVisualizationUnit");
  Line(0, Format("unit: %d%s", static_cast<int>(unit), unit == QELT_UNIT_MILLIMETER ? " (millimetre)" : ""));
  bool assembly = true;
  Require(exporter->GetIsAssemblyExporter(assembly), "GetIsAssemblyExporter");
  Line(0, std::string("assembly exporter: ") + YesNo(assembly));

  QELTVisualizationSceneGraphNode* root = nullptr;
  Require(exporter->GetSceneRoot(root), "GetSceneRoot");
  if (printTree) {
    Line(0, "scene:");
    PrintTree(root, printer);
    Line(0, "views and captures:");
    PrintViews(exporter);
    PrintCaptures(exporter);
  } else {
    int count = 0;
    Require(root->GetChildCount(count), "GetChildCount");
    std::string children;
    for (int i = 0; i < count; ++i) {
      QELTVisualizationSceneGraphNode* child = nullptr;
      QELTString name;
      Require(root->GetChildAt(i, child), "GetChildAt");
      Require(child->GetName(name), "GetName");
      children += (i ? ", " : "") + Utf8(name);
    }
    QELTString rootName;
    Require(root->GetName(rootName), "GetName (root)");
    Line(0, "merged scene: " + Utf8(rootName) + " with children " + children);
  }
  Line(0, "utilities:");
  Line(1, std::string("HasNoBRepViz: ") + YesNo(QELTVizUtils::HasNoBRepViz(&document)));
  Line(1, std::string("HasPmiVizButNoBRepViz: ") + YesNo(QELTVizUtils::HasPmiVizButNoBRepViz(&document)));
  Line(1, std::string("IsXCAD3DRepWriterON: ") + YesNo(QELTVizUtils::IsXCAD3DRepWriterON()));
}

// The whole model of the producer road.
struct Model {
  QELTDefaultVisualizationSceneGraphNodeHandle root;
  QELTDefaultVisualizationSceneGraphNodeHandle geometry;
  QELTDefaultVisualizationSceneGraphNodeHandle pmi;
  QELTDefaultVisualizationViewArrayHandle views;
  QELTDefaultVisualizationCaptureArrayHandle captures;
};

Model Produce() {
  Model model;
  model.root = NewNode(QELTVisualizationSceneGraphNode::QELT_VIS_NODE_ROOT);
  model.geometry = NewGeometryNode();
  model.pmi = NewPMINode();
  AddChild(model.root, model.geometry);
  AddChild(model.root, model.pmi);
  model.views = NewViews();
  model.captures = NewCaptures();
  return model;
}

void Serve(QELTDefaultVisualizationExporter& exporter, QELTDefaultVisualizationSceneGraphNode* root,
           const Model& model) {
  Require(exporter.SetSceneRoot(root), "SetSceneRoot");
  Require(exporter.SetViews(model.views), "SetViews");
  Require(exporter.SetCaptures(model.captures), "SetCaptures");
}

int Run(const std::string& outputDirectory) {
  std::filesystem::create_directories(outputDirectory);
  Printer printer;

  std::printf("== producer road: block 60 x 40 x 10 mm with a feature control frame, a datum and a note\n");
  const Model model = Produce();
  std::printf("feature control frame sent as one text, cells split by U+25C6: \"%s\"\n",
              Utf8(QELTString(kFrameText)).c_str());
  QELTDocument document;
  document.SetUnit(QELT_UNIT_MILLIMETER);
  QELTDefaultVisualizationExporter exporter(&document);
  Serve(exporter, model.root, model);
  document.SetExportRep(&exporter);
  std::printf("registered a QELTDefaultVisualizationExporter with a document in millimetres\n");

  // The same data from two sources: one exporter serves the geometry, the
  // other the PMI; the merging exporter hangs both under one root.
  QELTDocument geometryDocument, pmiDocument, mergedDocument;
  QELTDefaultVisualizationExporter geometrySource(&geometryDocument);
  QELTDefaultVisualizationExporter pmiSource(&pmiDocument);
  QELTDefaultVisualizationSceneGraphNodeHandle geometryRoot =
      NewNode(QELTVisualizationSceneGraphNode::QELT_VIS_NODE_ROOT);
  QELTDefaultVisualizationSceneGraphNodeHandle pmiRoot = NewNode(QELTVisualizationSceneGraphNode::QELT_VIS_NODE_ROOT);
  AddChild(geometryRoot, model.geometry);
  AddChild(pmiRoot, model.pmi);
  Serve(geometrySource, geometryRoot, model);
  Serve(pmiSource, pmiRoot, model);
  mergedDocument.SetUnit(QELT_UNIT_MILLIMETER);
  QELTPMIGeneratedBRepVizExporter merged(&mergedDocument, &geometrySource, &pmiSource);
  mergedDocument.SetExportRep(&merged);
  std::printf("registered a QELTPMIGeneratedBRepVizExporter on a geometry and a PMI exporter\n");

  Consume(document, "default exporter", printer, true);
  Consume(mergedDocument, "merging exporter", printer, false);

  RequireThat(printer.framedCellCount == kCellCount,
              Format("the feature control frame resolved into %d texts, expected one per cell (%d)",
                     printer.framedCellCount, kCellCount));
  std::vector<std::string> svgFiles;
  QELTWriteReport report;
  const QELTResult drawn =
      QELTSvgWriter::Write(document, outputDirectory.c_str(), QELTSvgWriterOptions(), svgFiles, report);
  RequireThat(drawn.IsSuccess(), "QELTSvgWriter::Write failed: " + DescribeCode(drawn) + ": " + report.error);
  std::printf("\nSVG of each PMI body, drawn in its text plane:\n");
  for (const std::string& file : svgFiles) {
    std::printf("  %s\n", file.c_str());
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string outputDirectory = argc > 1 ? argv[1] : "machined_block-output";
  try {
    return Run(outputDirectory);
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "machined_block: %s\n", failure.what());
  }
  return 1;
}
