#ifndef QELT_VISUALIZATION_TRANSFORM_H
#define QELT_VISUALIZATION_TRANSFORM_H

#include "QELTVisualizationExport.h"
#include "QELTBase.h"

// A 3x3 matrix with a translation. Not reference counted: its holder deletes it. The library never
// applies or combines transforms; element [i][j] is handed back where it was given.
class QELT_VIS_API QELTVisualizationTransform {
 public:
  QELTVisualizationTransform();
  virtual ~QELTVisualizationTransform();

  // Copies the nine matrix values into matrix[3][3] and the three translation values into
  // translation[3]. QELT_S_OK; QELT_E_INVALID_ARGUMENT, writing nothing, when
  // either pointer is null.
  virtual QELTResult GetTransform(float (*const matrix)[3], float* const translation) = 0;
};

#endif  // QELT_VISUALIZATION_TRANSFORM_H
