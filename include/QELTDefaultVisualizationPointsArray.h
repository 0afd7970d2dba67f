#ifndef QELT_DEFAULT_VISUALIZATION_POINTS_ARRAY_H
#define QELT_DEFAULT_VISUALIZATION_POINTS_ARRAY_H

#include "QELTBase.h"
#include "QELTVisualizationExport.h"
#include "QELTVisualizationHandle.h"
#include "QELTVisualizationPointsArray.h"

// Points array that producers fill. Input blocks are copied; the caller keeps
// them. Values are stored unchanged (no checks for NaN or infinity).
class QELT_VIS_API QELTDefaultVisualizationPointsArray : public QELTVisualizationPointsArray {
 public:
  QELTDefaultVisualizationPointsArray();
  ~QELTDefaultVisualizationPointsArray() override;

  QELTResult GetPoints(const float*& points, int& count) override;
  QELTResult GetPointCount(int& count) override;
  bool IsEmpty() override;

  // Appends one entry, point[0], point[1], point[2]. QELT_E_INVALID_ARGUMENT
  // for a null point, QELT_E_FAIL when the storage cannot grow; the array is
  // unchanged on failure.
  virtual QELTResult AddPoint(const float* const point);
  // Appends `count` entries (3 * count floats from `points`) after the present
  // ones, in one block copy. QELT_E_INVALID_ARGUMENT, array unchanged, for a
  // null block, count <= 0, or a total float count that would not fit in an
  // int; QELT_E_FAIL, array unchanged, when the storage cannot grow.
  virtual QELTResult SetPoints(const float* const points, int count);
};

QELT_VIS_DECLARE_HANDLE(QELTDefaultVisualizationPointsArrayHandle, QELTDefaultVisualizationPointsArray);

#endif  // QELT_DEFAULT_VISUALIZATION_POINTS_ARRAY_H
