#include "QELTDefaultVisualizationWireBody.h"

#include "QELTBodyCommon.h"

QELT_VIS_DEFINE_HANDLE(QELTDefaultVisualizationWireBodyHandle);

QELTDefaultVisualizationWireBody::QELTDefaultVisualizationWireBody() : m_geometryType(VIZ_GEOMETRY_UNDEFINED) {}

QELTDefaultVisualizationWireBody::~QELTDefaultVisualizationWireBody() { qelt_scene::ReleaseAllCounted(m_wires); }

QELT_SCENE_DEFINE_BODY_COMMON(QELTDefaultVisualizationWireBody, QELT_VIS_BODY_WIRE)

QELTResult QELTDefaultVisualizationWireBody::GetWireCount(int& count) const {
  count = m_wires.Count();
  return QELT_S_OK;
}

QELTResult QELTDefaultVisualizationWireBody::GetWire(int index, QELTVisualizationWire*& wire) const {
  return qelt_scene::GetCountedAt(m_wires, index, wire);
}

QELTResult QELTDefaultVisualizationWireBody::AddWire(QELTVisualizationWire* wire) {
  return qelt_scene::AddCounted(m_wires, wire);
}
