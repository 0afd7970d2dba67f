#ifndef QELT_SRC_PRIMITIVES_INTERNAL_POINT_SET_H
#define QELT_SRC_PRIMITIVES_INTERNAL_POINT_SET_H

#include <new>

#include "QELTBase.h"
#include "QELTDefaultVisualizationColor.h"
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

// The color every internal point set holds. A point set without a color creates a
// default one, but nobody reads an internal point set's color, so one object serves
// them all instead of one per mesh or polyline. It holds one reference of its own and
// is never destroyed, so a mesh released during program exit still finds it.
inline QELTVisualizationColor* SharedColor() {
  static QELTVisualizationColor* const color = [] {
    auto* created = new (std::nothrow) QELTDefaultVisualizationColor();
    if (created) created->RaiseReference();
    return created;
  }();
  return color;
}

// Holds `points` in the point set, which is created on first use (a mesh or polyline
// that never takes points never creates it). QELT_E_FAIL when it cannot be created,
// or when it refuses the points, in which case it is emptied again.
inline QELTResult HoldPoints(QELTDefaultVisualizationPoints*& pointSet, QELTVisualizationPointsArray* points) {
  if (!pointSet) pointSet = Create();
  if (!pointSet) return QELT_E_FAIL;
  if (pointSet->SetPoints(points, SharedColor(), nullptr) == QELT_S_OK) return QELT_S_OK;
  pointSet->RemovePoints();
  return QELT_E_FAIL;
}

// True when the point set holds no points array yet (also when it does not exist yet).
inline bool CanTakePoints(const QELTDefaultVisualizationPoints* pointSet) {
  if (!pointSet) return true;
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
