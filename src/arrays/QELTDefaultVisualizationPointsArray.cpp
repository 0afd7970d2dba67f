/*
 * Keeps points as one flat float block of coordinates, with argument checks and triple counting
 * shared with the normals through the qelt_arrays helpers.
 */
#include "QELTDefaultVisualizationPointsArray.h"

#include "QELTFloatTriples.h"

// The base answer is empty; an array that can hold points must override this.
bool QELTVisualizationPointsArray::IsEmpty() { return true; }

QELTDefaultVisualizationPointsArray::QELTDefaultVisualizationPointsArray() = default;
QELTDefaultVisualizationPointsArray::~QELTDefaultVisualizationPointsArray() = default;

QELTResult QELTDefaultVisualizationPointsArray::GetPoints(const float*& points, int& count) {
  return qelt_arrays::Read(m_coordinates, points, count);
}

QELTResult QELTDefaultVisualizationPointsArray::GetPointCount(int& count) {
  // Three floats make a point, so 12 floats count as 4.
  count = m_coordinates.Count() / 3;
  return count != 0 ? QELT_S_OK : QELT_E_FAIL;
}

bool QELTDefaultVisualizationPointsArray::IsEmpty() { return m_coordinates.Count() == 0; }

QELTResult QELTDefaultVisualizationPointsArray::AddPoint(const float* const point) {
  return qelt_arrays::Append(m_coordinates, point, 1);
}

// Appends to the points already held instead of replacing them.
QELTResult QELTDefaultVisualizationPointsArray::SetPoints(const float* const points, int count) {
  return qelt_arrays::Append(m_coordinates, points, count);
}

QELT_VIS_DEFINE_HANDLE(QELTDefaultVisualizationPointsArrayHandle);
