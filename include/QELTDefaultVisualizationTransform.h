#ifndef QELT_DEFAULT_VISUALIZATION_TRANSFORM_H
#define QELT_DEFAULT_VISUALIZATION_TRANSFORM_H

#include "QELTVisualizationTransform.h"

class QELT_VIS_API QELTDefaultVisualizationTransform : public QELTVisualizationTransform {
 public:
  // Identity matrix, zero translation.
  QELTDefaultVisualizationTransform();
  virtual ~QELTDefaultVisualizationTransform();

  QELTResult GetTransform(float (*const matrix)[3], float* const translation) override;

  // Copies nine matrix values and three translation values in, unchecked; neither pointer is
  // tested for null. QELT_S_OK.
  virtual QELTResult SetTransform(const float (*const matrix)[3], const float* const translation);

 private:
  float m_matrix[3][3];
  float m_translation[3];
};

#endif  // QELT_DEFAULT_VISUALIZATION_TRANSFORM_H
