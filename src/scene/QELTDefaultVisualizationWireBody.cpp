/*
 * Represents a body as one list of wires, appended through AddWire and read back by index. The
 * destructor passes the list to ReleaseAllCounted, the counterpart of the AddCounted call in
 * AddWire, because plain pointers in the list would not give back their references by themselves.
 */
#include "QELTDefaultVisualizationWireBody.h"

#include "model/QELTBodyCommon.h"
#include "model/QELTCountedList.h"

QELT_VIS_DEFINE_HANDLE(QELTDefaultVisualizationWireBodyHandle);

QELTDefaultVisualizationWireBody::QELTDefaultVisualizationWireBody() : m_geometryType(VIZ_GEOMETRY_UNDEFINED) {}

QELTDefaultVisualizationWireBody::~QELTDefaultVisualizationWireBody() { qelt_model::ReleaseAllCounted(m_wires); }

QELT_MODEL_DEFINE_BODY_IDENTITY(QELTDefaultVisualizationWireBody, QELT_VIS_BODY_WIRE)
QELT_MODEL_DEFINE_BODY_GEOMETRY_TYPE(QELTDefaultVisualizationWireBody)

QELTResult QELTDefaultVisualizationWireBody::GetWireCount(int& count) const {
  count = m_wires.Count();
  return QELT_S_OK;
}

QELTResult QELTDefaultVisualizationWireBody::GetWire(int index, QELTVisualizationWire*& wire) const {
  return qelt_model::GetCountedAt(m_wires, index, wire);
}

QELTResult QELTDefaultVisualizationWireBody::AddWire(QELTVisualizationWire* wire) {
  return qelt_model::AddCounted(m_wires, wire);
}
