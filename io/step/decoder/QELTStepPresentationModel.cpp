#include "QELTStepPresentationModel.h"

#include <cmath>
#include <vector>

#include "QELTDefaultVisualizationColor.h"
#include "QELTDefaultVisualizationEntityID.h"
#include "QELTDefaultVisualizationLineDefinitionArray.h"
#include "QELTDefaultVisualizationMesh.h"
#include "QELTDefaultVisualizationNormalsArray.h"
#include "QELTDefaultVisualizationPointsArray.h"
#include "QELTDefaultVisualizationPolyline.h"
#include "QELTDefaultVisualizationTessellationArray.h"
#include "QELTIoConventions.h"

namespace qelt_step {

namespace {

QELTDefaultVisualizationPolyline* NewPolyline(const std::vector<Vec3>& points) {
  std::vector<float> coordinates;
  std::vector<int> indices;
  coordinates.reserve(points.size() * 3);
  for (const Vec3& p : points) {
    indices.push_back(static_cast<int>(coordinates.size()));  // offsets of each point's x
    coordinates.insert(coordinates.end(), {static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z)});
  }
  QELTDefaultVisualizationPointsArrayHandle array(new QELTDefaultVisualizationPointsArray);
  QELTDefaultVisualizationLineDefinitionArrayHandle definition(new QELTDefaultVisualizationLineDefinitionArray);
  const auto format =
      static_cast<QELTVisualizationLineDefinitionArray::QELTVisualizationLineFormat>(qelt_io::kLineOpenPolyline);
  if (array->SetPoints(coordinates.data(), static_cast<int>(points.size())) != QELT_S_OK ||
      definition->SetLineDefinitionData(format, indices.data(), static_cast<int>(indices.size())) != QELT_S_OK)
    return nullptr;
  QELTDefaultVisualizationPolylineHandle polyline(new QELTDefaultVisualizationPolyline);
  if (polyline->SetPolylineData(array, definition, nullptr, nullptr) != QELT_S_OK) return nullptr;
  QELTDefaultVisualizationPolyline* result = polyline;
  result->RaiseReference();
  polyline = QELTDefaultVisualizationPolylineHandle();
  result->LowerReference();
  return result;
}

unsigned short Component8(double value) {
  const double clamped = value < 0.0 ? 0.0 : (value > 1.0 ? 1.0 : value);
  return static_cast<unsigned short>(std::lround(clamped * 255.0));
}

// Per-point normals where the file gives none: the sum of the normals of the
// triangles around each point, weighted by their area, made unit.
std::vector<float> NormalsOfTriangles(const TessellatedFace& face) {
  std::vector<double> sums(face.points.size(), 0.0);
  for (std::size_t t = 0; t + 2 < face.triangles.size(); t += 3) {
    const float* a = &face.points[3 * static_cast<std::size_t>(face.triangles[t])];
    const float* b = &face.points[3 * static_cast<std::size_t>(face.triangles[t + 1])];
    const float* c = &face.points[3 * static_cast<std::size_t>(face.triangles[t + 2])];
    const double e1[3] = {double(b[0]) - a[0], double(b[1]) - a[1], double(b[2]) - a[2]};
    const double e2[3] = {double(c[0]) - a[0], double(c[1]) - a[1], double(c[2]) - a[2]};
    const double n[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2], e1[0] * e2[1] - e1[1] * e2[0]};
    for (int corner = 0; corner < 3; ++corner) {
      const std::size_t base = 3 * static_cast<std::size_t>(face.triangles[t + static_cast<std::size_t>(corner)]);
      for (int axis = 0; axis < 3; ++axis) sums[base + static_cast<std::size_t>(axis)] += n[axis];
    }
  }
  std::vector<float> normals(sums.size(), 0.0f);
  for (std::size_t i = 0; i + 2 < sums.size(); i += 3) {
    const double length = std::sqrt(sums[i] * sums[i] + sums[i + 1] * sums[i + 1] + sums[i + 2] * sums[i + 2]);
    if (!(length > 0.0) || !std::isfinite(length)) continue;
    for (std::size_t axis = 0; axis < 3; ++axis) normals[i + axis] = static_cast<float>(sums[i + axis] / length);
  }
  return normals;
}

QELTDefaultVisualizationMesh* NewFace(const TessellatedFace& face) {
  const int pointCount = static_cast<int>(face.points.size() / 3);
  QELTDefaultVisualizationPointsArrayHandle points(new QELTDefaultVisualizationPointsArray);
  if (points->SetPoints(face.points.data(), pointCount) != QELT_S_OK) return nullptr;
  const std::vector<float> faceNormals =
      face.normals.size() == face.points.size() ? face.normals : NormalsOfTriangles(face);
  QELTDefaultVisualizationNormalsArrayHandle normals(new QELTDefaultVisualizationNormalsArray);
  if (normals->SetNormals(faceNormals.data(), pointCount) != QELT_S_OK) return nullptr;
  QELTDefaultVisualizationTessellationArrayHandle tessellation(new QELTDefaultVisualizationTessellationArray);
  // Tessellation groups name points by coordinate offset, as the reader's B-rep faces do.
  std::vector<int> triangles(face.triangles.size());
  for (std::size_t i = 0; i < triangles.size(); ++i) triangles[i] = 3 * face.triangles[i];
  const auto format = static_cast<QELTVisualizationTessellationArray::QELTVisualizationTessellationFormat>(
      qelt_io::kTessellationTriangleList);
  if (tessellation->AddTessellationData(format, triangles.data(), static_cast<int>(triangles.size())) != QELT_S_OK)
    return nullptr;
  QELTDefaultVisualizationColorHandle colour;
  if (face.colour.set) {
    colour = new QELTDefaultVisualizationColor;
    // The file's colour values are display (sRGB) values, as 8-bit colours of the model are.
    const unsigned short rgb[3] = {Component8(face.colour.red), Component8(face.colour.green),
                                   Component8(face.colour.blue)};
    colour->SetRGBColor(rgb);
  }
  QELTDefaultVisualizationEntityIDHandle id(new QELTDefaultVisualizationEntityID);
  id->SetLongEntityID(static_cast<long>(face.id));
  QELTDefaultVisualizationMesh* mesh = new QELTDefaultVisualizationMesh;
  mesh->RaiseReference();
  const QELTResult result = mesh->SetMeshData(points, normals, tessellation, colour, id);
  mesh->LowerReference();
  if (result != QELT_S_OK) {
    delete mesh;
    return nullptr;
  }
  return mesh;
}

}  // namespace

int AddCalloutWires(const Callout& callout, QELTDefaultVisualizationPMIBody& body,
                    QELTDefaultVisualizationWireBody* cellStrokes, int& strokes) {
  int added = 0;
  strokes = 0;
  for (std::size_t i = 0; i < callout.polylines.size(); ++i) {
    const Callout::Role role = i < callout.roles.size() ? callout.roles[i] : Callout::Role::Drawing;
    if (role == Callout::Role::BoxLine) continue;
    const bool inCell = role == Callout::Role::CellStroke;
    if (inCell && !cellStrokes) continue;
    QELTDefaultVisualizationPolylineHandle polyline(NewPolyline(callout.polylines[i]));
    if (!polyline.IsValid()) continue;
    if (inCell) {
      strokes += cellStrokes->AddWire(polyline) == QELT_S_OK ? 1 : 0;
    } else {
      added += body.AddWire(polyline) == QELT_S_OK ? 1 : 0;
    }
  }
  for (const CalloutFrame& frame : callout.frames) {
    for (const std::vector<Vec3>& line : FrameOutline(callout, frame)) {
      QELTDefaultVisualizationPolylineHandle polyline(NewPolyline(line));
      if (polyline.IsValid()) added += body.AddWire(polyline) == QELT_S_OK ? 1 : 0;
    }
  }
  return added;
}

QELTDefaultVisualizationMeshBody* NewTessellatedBody(const TessellatedGroup& group) {
  QELTDefaultVisualizationMeshBodyHandle body(new QELTDefaultVisualizationMeshBody);
  int faces = 0;
  for (const TessellatedFace& face : group.faces) {
    QELTDefaultVisualizationMesh* mesh = NewFace(face);
    if (!mesh) continue;
    if (body->AddFace(mesh) == QELT_S_OK) {
      ++faces;
    } else {
      delete mesh;
    }
  }
  if (faces == 0) return nullptr;
  QELTDefaultVisualizationMeshBody* result = body;
  result->RaiseReference();
  body = QELTDefaultVisualizationMeshBodyHandle();
  result->LowerReference();
  return result;
}

}  // namespace qelt_step
