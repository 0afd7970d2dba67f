/*
 * Stores a polyline: points, a line definition that joins them, a color and an entity identifier.
 * SetPolylineData accepts the data only while all four slots are free, and leaves the object
 * without data when the points cannot be held. A missing color or identifier is replaced by a
 * default object. Once the data is in, a second call is refused.
 */
#include "QELTDefaultVisualizationPolyline.h"

#include <new>

#include "model/QELTCountedMember.h"
#include "QELTDefaultVisualizationColor.h"
#include "QELTDefaultVisualizationEntityID.h"
#include "QELTDefaultVisualizationPoints.h"
#include "QELTInternalPointSet.h"
#include "QELTVisualizationLineDefinitionArray.h"
#include "QELTVisualizationPointsArray.h"

QELTDefaultVisualizationPolyline::QELTDefaultVisualizationPolyline() : m_pointSet(nullptr), m_lineDefinition(nullptr) {}

QELTDefaultVisualizationPolyline::~QELTDefaultVisualizationPolyline() {
  CleanUpPoints();
  CleanUpLineDefinition();
}

QELTResult QELTDefaultVisualizationPolyline::GetType(QELTString& type) {
  type = QELTVisualizationData::QELT_VIS_DATA_POLYLINE;
  return QELT_S_OK;
}

QELTResult QELTDefaultVisualizationPolyline::GetPoints(QELTVisualizationPointsArray*& points) const {
  return qelt_primitives::GetPoints(m_pointSet, points);
}

// Both a line definition and a color are needed for success; lacking either, both outputs are
// null, so a caller never gets one without the other.
QELTResult QELTDefaultVisualizationPolyline::GetLineDefinition(QELTVisualizationLineDefinitionArray*& lineDefinition,
                                                               QELTVisualizationColor*& color) const {
  lineDefinition = nullptr;
  color = nullptr;
  if (!m_lineDefinition || !m_color.IsValid()) return QELT_E_FAIL;
  lineDefinition = m_lineDefinition;
  color = m_color;
  return QELT_S_OK;
}

QELTResult QELTDefaultVisualizationPolyline::SetPolylineData(QELTVisualizationPointsArray* points,
                                                             QELTVisualizationLineDefinitionArray* lineDefinition,
                                                             QELTVisualizationColor* color,
                                                             QELTVisualizationEntityID* id) {
  if (!points || !lineDefinition) return QELT_E_INVALID_ARGUMENT;
  if (!CheckAddData()) return QELT_E_FAIL;
  // Points go first because nothing else has been taken yet if they fail.
  if (qelt_primitives::HoldPoints(m_pointSet, points) != QELT_S_OK) {
    CleanUpLineDefinition();
    CleanUpColor();
    CleanUpEntityID();
    return QELT_E_FAIL;
  }
  qelt_model::Hold(m_lineDefinition, lineDefinition);
  // The local handle keeps a newly created default alive until the setter has stored it in the
  // member.
  QELTVisualizationColorHandle defaultColor;
  SetWireColor(qelt_model::GivenOrDefault<QELTDefaultVisualizationColor>(color, defaultColor));
  QELTVisualizationEntityIDHandle defaultID;
  SetEntityID(qelt_model::GivenOrDefault<QELTDefaultVisualizationEntityID>(id, defaultID));
  return QELT_S_OK;
}

bool QELTDefaultVisualizationPolyline::CheckAddPoints() const { return qelt_primitives::CanTakePoints(m_pointSet); }

bool QELTDefaultVisualizationPolyline::CheckAddLineDefinition() const { return m_lineDefinition == nullptr; }

// A color or identifier set earlier is enough to block SetPolylineData.
bool QELTDefaultVisualizationPolyline::CheckAddData() const {
  return CheckAddPoints() && CheckAddLineDefinition() && CheckAddColor() && CheckAddEntityID();
}

void QELTDefaultVisualizationPolyline::CleanUpPoints() { qelt_model::Release(m_pointSet); }

void QELTDefaultVisualizationPolyline::CleanUpLineDefinition() { qelt_model::Release(m_lineDefinition); }

QELT_VIS_DEFINE_HANDLE(QELTDefaultVisualizationPolylineHandle);
