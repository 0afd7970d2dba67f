/*
 * Keeps normals as one flat float block and leaves argument checks and triple counting to the
 * shared qelt_arrays helpers.
 */
#include "QELTDefaultVisualizationNormalsArray.h"

#include "QELTFloatTriples.h"

QELTDefaultVisualizationNormalsArray::QELTDefaultVisualizationNormalsArray() = default;
QELTDefaultVisualizationNormalsArray::~QELTDefaultVisualizationNormalsArray() = default;

QELTResult QELTDefaultVisualizationNormalsArray::GetNormals(const float*& normals, int& count) {
  return qelt_arrays::Read(m_components, normals, count);
}

QELTResult QELTDefaultVisualizationNormalsArray::AddNormal(float* const normal) {
  return qelt_arrays::Append(m_components, normal, 1);
}

// Adds behind the normals already held rather than replacing them: 2 held and 3 passed give 5,
// stored as 15 floats.
QELTResult QELTDefaultVisualizationNormalsArray::SetNormals(const float* const normals, int count) {
  return qelt_arrays::Append(m_components, normals, count);
}

QELT_VIS_DEFINE_HANDLE(QELTDefaultVisualizationNormalsArrayHandle);
