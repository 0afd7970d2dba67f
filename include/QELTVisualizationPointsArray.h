#ifndef QELT_VISUALIZATION_POINTS_ARRAY_H
#define QELT_VISUALIZATION_POINTS_ARRAY_H

#include "QELTBase.h"
#include "QELTVisualizationDataArray.h"
#include "QELTVisualizationExport.h"
#include "QELTVisualizationHandle.h"

// Vertex positions of one primitive as one flat float block: x, y, z of entry
// 0, then of entry 1, and so on. Counts passed through this interface are
// entry counts, never float counts. The array only grows. Primitives that are
// handed an array hold it by reference count.
class QELT_VIS_API QELTVisualizationPointsArray : public QELTVisualizationDataArray {
 public:
  QELTVisualizationPointsArray();
  ~QELTVisualizationPointsArray() override;

  // Writes null and 0 first; for a non-empty array writes the address of the
  // first float and the number of entries. QELT_E_FAIL when the array is
  // empty. The block is borrowed and read-only: valid until the array is next
  // appended to or destroyed.
  virtual QELTResult GetPoints(const float*& points, int& count) = 0;
  // Writes the number of entries, 0 included. QELT_E_FAIL when it is 0.
  virtual QELTResult GetPointCount(int& count) = 0;
  // True when the array holds no float. This interface's own answer is true.
  virtual bool IsEmpty();

 protected:
  // x, y, z of every entry in order; its length is always a multiple of 3.
  QELTDynamicArray<float> m_coordinates;
};

QELT_VIS_DECLARE_HANDLE(QELTVisualizationPointsArrayHandle, QELTVisualizationPointsArray);

#endif  // QELT_VISUALIZATION_POINTS_ARRAY_H
