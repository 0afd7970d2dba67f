/*
 * Holds the entity ID, color and PID of a wire, the first two through handles and the PID as a
 * string. The getters write their output before they report, so a missing value arrives as null or
 * empty together with QELT_E_FAIL. Points and line definitions are not provided at this level:
 * both getters null their outputs and return QELT_E_NOT_IMPLEMENTED.
 */
#include "QELTDefaultVisualizationWire.h"

QELTDefaultVisualizationWire::QELTDefaultVisualizationWire() = default;

QELTDefaultVisualizationWire::~QELTDefaultVisualizationWire() {
  CleanUpColor();
  CleanUpEntityID();
}

QELTResult QELTDefaultVisualizationWire::GetType(QELTString& type) {
  type = QELTVisualizationData::QELT_VIS_DATA_WIRE;
  return QELT_S_OK;
}

QELTResult QELTDefaultVisualizationWire::GetEntityID(QELTVisualizationEntityID*& id) {
  id = m_entityID;
  return id ? QELT_S_OK : QELT_E_FAIL;
}

QELTResult QELTDefaultVisualizationWire::GetPID(QELTString& pid) const {
  pid = m_pid;
  return pid.length() > 0 ? QELT_S_OK : QELT_E_FAIL;
}

QELTResult QELTDefaultVisualizationWire::GetPoints(QELTVisualizationPointsArray*& points) const {
  // Nulled so that a caller who ignores the result does not go on with an old pointer.
  points = nullptr;
  return QELT_E_NOT_IMPLEMENTED;
}

QELTResult QELTDefaultVisualizationWire::GetLineDefinition(QELTVisualizationLineDefinitionArray*& lineDefinition,
                                                           QELTVisualizationColor*& color) const {
  lineDefinition = nullptr;
  color = nullptr;
  return QELT_E_NOT_IMPLEMENTED;
}

QELTResult QELTDefaultVisualizationWire::SetEntityID(QELTVisualizationEntityID* id) {
  // Null is refused rather than taken as "clear"; emptying the slot is the job of CleanUpEntityID.
  if (!id) return QELT_E_INVALID_ARGUMENT;
  m_entityID = QELTVisualizationEntityIDHandle(id);
  return QELT_S_OK;
}

QELTResult QELTDefaultVisualizationWire::SetWireColor(QELTVisualizationColor* color) {
  if (!color) return QELT_E_INVALID_ARGUMENT;
  // Replaces any color already held, since the setter does not consult CheckAddColor; a caller
  // that wants to keep the first one must ask before calling.
  m_color = QELTVisualizationColorHandle(color);
  return QELT_S_OK;
}

QELTResult QELTDefaultVisualizationWire::SetPID(const QELTString& pid) {
  m_pid = pid;
  return QELT_S_OK;
}

// True while the color slot is still empty, and true again after CleanUpColor.
bool QELTDefaultVisualizationWire::CheckAddColor() const { return !m_color.IsValid(); }

bool QELTDefaultVisualizationWire::CheckAddEntityID() const { return !m_entityID.IsValid(); }

// Assigning an empty handle drops the held color and makes CheckAddColor return true again.
void QELTDefaultVisualizationWire::CleanUpColor() { m_color = QELTVisualizationColorHandle(); }

void QELTDefaultVisualizationWire::CleanUpEntityID() { m_entityID = QELTVisualizationEntityIDHandle(); }

QELT_VIS_DEFINE_HANDLE(QELTDefaultVisualizationWireHandle);
