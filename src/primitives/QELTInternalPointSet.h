#ifndef QELT_SRC_PRIMITIVES_INTERNAL_POINT_SET_H
#define QELT_SRC_PRIMITIVES_INTERNAL_POINT_SET_H

#include <new>

#include "QELTBase.h"
#include "QELTDefaultVisualizationPoints.h"

// The point set that a mesh or a polyline keeps, never exposed, as the holder
// of its points array.
namespace qelt_primitives {

// A new point set with one reference taken, or null when it cannot be created.
inline QELTDefaultVisualizationPoints* Create() {
  auto* pointSet = new (std::nothrow) QELTDefaultVisualizationPoints();
  if (pointSet) pointSet->RaiseReference();
  return pointSet;
}

// True when the point set exists and holds no points array yet.
inline bool CanTakePoints(const QELTDefaultVisualizationPoints* pointSet) {
  if (!pointSet) return false;
  QELTVisualizationPointsArray* points = nullptr;
  pointSet->GetPoints(points);
  return points == nullptr;
}

// Writes null first, then the held points array. QELT_E_FAIL when there is
// no point set or no array.
inline QELTResult GetPoints(const QELTDefaultVisualizationPoints* pointSet, QELTVisualizationPointsArray*& points) {
  points = nullptr;
  if (!pointSet) return QELT_E_FAIL;
  const QELTResult result = pointSet->GetPoints(points);
  return result.IsSuccess() && points ? QELT_S_OK : QELT_E_FAIL;
}

}  // namespace qelt_primitives

#endif  // QELT_SRC_PRIMITIVES_INTERNAL_POINT_SET_H
