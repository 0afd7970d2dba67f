#ifndef QELT_VISUALIZATION_NORMALS_ARRAY_H
#define QELT_VISUALIZATION_NORMALS_ARRAY_H

#include "QELTBase.h"
#include "QELTVisualizationDataArray.h"
#include "QELTVisualizationExport.h"
#include "QELTVisualizationHandle.h"

// Vertex normals of one mesh as one flat float block: x, y, z of normal 0,
// then of normal 1, and so on. Counts are entry counts. The array only grows;
// normals are stored as given, never normalised.
class QELT_VIS_API QELTVisualizationNormalsArray : public QELTVisualizationDataArray {
 public:
  QELTVisualizationNormalsArray();
  ~QELTVisualizationNormalsArray() override;

  // Writes null and 0 first; for a non-empty array writes the address of the
  // first float and the number of entries. QELT_E_FAIL when the array is
  // empty. The block is borrowed and read-only: valid until the array is next
  // appended to or destroyed.
  virtual QELTResult GetNormals(const float*& normals, int& count) = 0;

 protected:
  // x, y, z of every normal in order; its length is always a multiple of 3.
  QELTDynamicArray<float> m_components;
};

QELT_VIS_DECLARE_HANDLE(QELTVisualizationNormalsArrayHandle, QELTVisualizationNormalsArray);

#endif  // QELT_VISUALIZATION_NORMALS_ARRAY_H
