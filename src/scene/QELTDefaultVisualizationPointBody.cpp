/*
 * Represents a body as one list of point sets, read by index and extended at the end. The list
 * stores plain pointers whose references are managed by the counted-list helpers, so its
 * destructor must release them explicitly.
 */
#include "QELTDefaultVisualizationPointBody.h"

#include "model/QELTBodyCommon.h"
#include "model/QELTCountedList.h"

QELT_VIS_DEFINE_HANDLE(QELTDefaultVisualizationPointBodyHandle);

QELTDefaultVisualizationPointBody::QELTDefaultVisualizationPointBody() : m_geometryType(VIZ_GEOMETRY_UNDEFINED) {}

QELTDefaultVisualizationPointBody::~QELTDefaultVisualizationPointBody() { qelt_model::ReleaseAllCounted(m_pointSets); }

QELT_MODEL_DEFINE_BODY_IDENTITY(QELTDefaultVisualizationPointBody, QELT_VIS_BODY_POINT)
QELT_MODEL_DEFINE_BODY_GEOMETRY_TYPE(QELTDefaultVisualizationPointBody)

QELTResult QELTDefaultVisualizationPointBody::GetPointSetCount(int& count) const {
  count = m_pointSets.Count();
  return QELT_S_OK;
}

QELTResult QELTDefaultVisualizationPointBody::GetPointSet(int index, QELTVisualizationPoints*& pointSet) {
  return qelt_model::GetCountedAt(m_pointSets, index, pointSet);
}

// The same helper that guards the other bodies' lists handles the argument here, so its result is
// passed on unchanged and must be checked by the caller.
QELTResult QELTDefaultVisualizationPointBody::AddPointSet(QELTVisualizationPoints* pointSet) {
  return qelt_model::AddCounted(m_pointSets, pointSet);
}
