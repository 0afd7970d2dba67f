#ifndef QELT_DEFAULT_VISUALIZATION_NORMALS_ARRAY_H
#define QELT_DEFAULT_VISUALIZATION_NORMALS_ARRAY_H

#include "QELTBase.h"
#include "QELTVisualizationExport.h"
#include "QELTVisualizationHandle.h"
#include "QELTVisualizationNormalsArray.h"

// Normals array that producers fill; behaves as the points array does.
class QELT_VIS_API QELTDefaultVisualizationNormalsArray : public QELTVisualizationNormalsArray {
 public:
  QELTDefaultVisualizationNormalsArray();
  ~QELTDefaultVisualizationNormalsArray() override;

  QELTResult GetNormals(const float*& normals, int& count) override;

  // Appends one normal, normal[0..2]; only reads it. QELT_E_INVALID_ARGUMENT
  // for a null normal, QELT_E_FAIL when the storage cannot grow; the array is
  // unchanged on failure.
  virtual QELTResult AddNormal(float* const normal);
  // Appends `count` normals (3 * count floats) in one block copy.
  // QELT_E_INVALID_ARGUMENT, array unchanged, for a null block, count <= 0, or
  // a total float count that would not fit in an int; QELT_E_FAIL, array
  // unchanged, when the storage cannot grow.
  virtual QELTResult SetNormals(const float* const normals, int count);
};

QELT_VIS_DECLARE_HANDLE(QELTDefaultVisualizationNormalsArrayHandle, QELTDefaultVisualizationNormalsArray);

#endif  // QELT_DEFAULT_VISUALIZATION_NORMALS_ARRAY_H
