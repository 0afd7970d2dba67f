/*
 * Stores a 3x3 matrix and a separate translation, both copied in and out by value so that no
 * caller's array is kept.
 */
#include "QELTDefaultVisualizationTransform.h"

#include <algorithm>

// Starts as the identity with no shift, so an object that was never set leaves a point such as (1,
// 2, 3) where it is.
QELTDefaultVisualizationTransform::QELTDefaultVisualizationTransform()
    : m_matrix{{1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}}, m_translation{0.0f, 0.0f, 0.0f} {}

QELTDefaultVisualizationTransform::~QELTDefaultVisualizationTransform() = default;

QELTResult QELTDefaultVisualizationTransform::GetTransform(float (*const matrix)[3], float* const translation) {
  if (!matrix || !translation) return QELT_E_INVALID_ARGUMENT;
  // The nine floats lie row after row, so one flat copy covers the matrix; matrix[1][0], for
  // example, is element 3.
  std::copy(&m_matrix[0][0], &m_matrix[0][0] + 9, &matrix[0][0]);
  std::copy(m_translation, m_translation + 3, translation);
  return QELT_S_OK;
}

QELTResult QELTDefaultVisualizationTransform::SetTransform(const float (*const matrix)[3],
                                                           const float* const translation) {
  if (!matrix || !translation) return QELT_E_INVALID_ARGUMENT;
  std::copy(&matrix[0][0], &matrix[0][0] + 9, &m_matrix[0][0]);
  std::copy(translation, translation + 3, m_translation);
  return QELT_S_OK;
}
