#ifndef QELT_VISUALIZATION_POINTS_H
#define QELT_VISUALIZATION_POINTS_H

#include <cstdint>

#include "QELTBase.h"
#include "QELTVisualizationData.h"
#include "QELTVisualizationExport.h"
#include "QELTVisualizationHandle.h"

class QELTVisualizationColor;
class QELTVisualizationPointsArray;

// A point set: selected points of a points array drawn as markers. Indices
// are coordinate offsets into the points block (three times the point's
// number). Every object handed out is borrowed.
class QELT_VIS_API QELTVisualizationPoints : public QELTVisualizationData {
 public:
  // Marker shape; stored and handed back, never interpreted.
  enum QELTVisualizationMarkerStyle : std::int32_t { QELT_VIS_MARKER_STYLE_DEFAULT = 0 };

  QELTVisualizationPoints();
  ~QELTVisualizationPoints() override;

  // Writes the points array (borrowed) or null; QELT_E_FAIL for null.
  virtual QELTResult GetPoints(QELTVisualizationPointsArray*& points) const = 0;
  // Writes count = 0 first. QELT_E_FAIL, other outputs untouched, when no
  // points array is held. Otherwise writes the indices (borrowed; valid until
  // the point set is next set, emptied or destroyed), their count, the color
  // (borrowed, or null) and the marker style; QELT_S_OK only when both the
  // index pointer and the color are non-null. With no stored index and a
  // non-empty points array, the offsets of all its points are generated once
  // and stored first: until that first call, two threads must not read such
  // a point set at once.
  virtual QELTResult GetPointData(const int*& indices, int& count, QELTVisualizationColor*& color,
                                  QELTVisualizationMarkerStyle& style) const = 0;
  // Writes the marker style; always QELT_S_OK.
  virtual QELTResult GetMarkerStyle(QELTVisualizationMarkerStyle& style) const = 0;
};

QELT_VIS_DECLARE_HANDLE(QELTVisualizationPointsHandle, QELTVisualizationPoints);

#endif  // QELT_VISUALIZATION_POINTS_H
