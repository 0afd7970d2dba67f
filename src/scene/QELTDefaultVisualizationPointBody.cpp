#include "QELTDefaultVisualizationPointBody.h"

#include "QELTBodyCommon.h"

QELT_VIS_DEFINE_HANDLE(QELTDefaultVisualizationPointBodyHandle);

QELTDefaultVisualizationPointBody::QELTDefaultVisualizationPointBody() : m_geometryType(VIZ_GEOMETRY_UNDEFINED) {}

QELTDefaultVisualizationPointBody::~QELTDefaultVisualizationPointBody() { qelt_scene::ReleaseAllCounted(m_pointSets); }

QELT_SCENE_DEFINE_BODY_COMMON(QELTDefaultVisualizationPointBody, QELT_VIS_BODY_POINT)

QELTResult QELTDefaultVisualizationPointBody::GetPointSetCount(int& count) const {
  count = m_pointSets.Count();
  return QELT_S_OK;
}

QELTResult QELTDefaultVisualizationPointBody::GetPointSet(int index, QELTVisualizationPoints*& pointSet) {
  return qelt_scene::GetCountedAt(m_pointSets, index, pointSet);
}

QELTResult QELTDefaultVisualizationPointBody::AddPointSet(QELTVisualizationPoints* pointSet) {
  return qelt_scene::AddCounted(m_pointSets, pointSet);
}
