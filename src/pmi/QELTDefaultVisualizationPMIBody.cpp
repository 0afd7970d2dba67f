/*
 * Holds the wires and texts of a PMI body in counted lists and hands them out by index. Wires have
 * a second role: text resolution compares them with a text's direction and splits a framed text at
 * the borders they form. That work is put off until a text query finds m_textsResolved false, and
 * its result then goes into the same text list. Wires and texts therefore belong in the body
 * before the first text query.
 */
#include "QELTDefaultVisualizationPMIBody.h"

#include <new>

#include "QELTVisualizationText.h"
#include "QELTVisualizationWire.h"
#include "model/QELTBodyCommon.h"
#include "model/QELTCountedList.h"

QELT_VIS_DEFINE_HANDLE(QELTDefaultVisualizationPMIBodyHandle);

QELTDefaultVisualizationPMIBody::QELTDefaultVisualizationPMIBody() : m_textsResolved(false) {}

QELTDefaultVisualizationPMIBody::~QELTDefaultVisualizationPMIBody() {
  CleanUpWires();
  CleanUpTexts();
  CleanUpEntityID();
  CleanUpLineSegments();
}

QELT_MODEL_DEFINE_BODY_IDENTITY(QELTDefaultVisualizationPMIBody, QELT_VIS_BODY_PMI)

QELTVisualizationBody::VizGeometryType_t QELTDefaultVisualizationPMIBody::GetGeometryType() const {
  return VIZ_GEOMETRY_UNDEFINED;
}

bool QELTDefaultVisualizationPMIBody::IsPart() const { return false; }
bool QELTDefaultVisualizationPMIBody::IsConstruction() const { return false; }
bool QELTDefaultVisualizationPMIBody::IsZRACG() const { return false; }

QELTResult QELTDefaultVisualizationPMIBody::GetWireCount(int& count) const {
  count = m_wires.Count();
  return QELT_S_OK;
}

QELTResult QELTDefaultVisualizationPMIBody::GetWire(int index, QELTVisualizationWire*& wire) const {
  return qelt_model::GetCountedAt(m_wires, index, wire);
}

// The resolution changes only the mutable cached state (texts, borders, the
// resolved flag), which is why a const query may run it.
QELTResult QELTDefaultVisualizationPMIBody::GetTextCount(int& count) const {
  // Counting first would miss the cells: one text with three tokens and four matching borders
  // becomes three texts, the first replaced in place and two appended.
  if (!m_textsResolved) const_cast<QELTDefaultVisualizationPMIBody*>(this)->ResolveText();
  count = m_texts.Count();
  return QELT_S_OK;
}

QELTResult QELTDefaultVisualizationPMIBody::GetText(int index, QELTVisualizationText*& text) const {
  text = nullptr;
  if (index < 0 || index >= m_texts.Count()) return QELT_E_INVALID_ARGUMENT;
  if (!m_textsResolved) const_cast<QELTDefaultVisualizationPMIBody*>(this)->ResolveText();
  text = m_texts[index];
  // A null entry in the list is reported as a failure, distinct from a bad index.
  return text ? QELT_S_OK : QELT_E_FAIL;
}

QELTResult QELTDefaultVisualizationPMIBody::AddWire(QELTVisualizationWire* wire) {
  return qelt_model::AddCounted(m_wires, wire);
}

// The resolved flag is left as it is, so a text added after resolution stays unsplit.
QELTResult QELTDefaultVisualizationPMIBody::AddText(QELTVisualizationText* text) {
  return qelt_model::AddCounted(m_texts, text);
}

QELTResult QELTDefaultVisualizationPMIBody::SetGeometryType(VizGeometryType_t) { return QELT_E_FAIL; }

void QELTDefaultVisualizationPMIBody::CleanUpWires() { qelt_model::ReleaseAllCounted(m_wires); }

void QELTDefaultVisualizationPMIBody::CleanUpTexts() { qelt_model::ReleaseAllCounted(m_texts); }

void QELTDefaultVisualizationPMIBody::CleanUpEntityID() { m_entityID = QELTVisualizationEntityIDHandle(); }

void QELTDefaultVisualizationPMIBody::CleanUpLineSegments() { m_lineSegments.Clear(); }
