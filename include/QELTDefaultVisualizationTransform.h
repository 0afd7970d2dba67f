#ifndef QELT_DEFAULT_VISUALIZATION_TRANSFORM_H
#define QELT_DEFAULT_VISUALIZATION_TRANSFORM_H

#include "QELTVisualizationTransform.h"

class QELT_VIS_API QELTDefaultVisualizationTransform : public QELTVisualizationTransform {
 public:
  // Identity matrix, zero translation.
  QELTDefaultVisualizationTransform();
  virtual ~QELTDefaultVisualizationTransform();

  QELTResult GetTransform(float (*const matrix)[3], float* const translation) override;

  // Copies nine matrix values and three translation values in, the values unchecked. QELT_S_OK;
  // QELT_E_INVALID_ARGUMENT, changing nothing, when either pointer is null.
  virtual QELTResult SetTransform(const float (*const matrix)[3], const float* const translation);

 private:
  float m_matrix[3][3];
  float m_translation[3];
};

#endif  // QELT_DEFAULT_VISUALIZATION_TRANSFORM_H
