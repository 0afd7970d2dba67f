#include "QELTDefaultVisualizationPMIBody.h"

#include <new>

#include "QELTVisualizationText.h"
#include "QELTVisualizationWire.h"

QELT_VIS_DEFINE_HANDLE(QELTDefaultVisualizationPMIBodyHandle);

namespace {

// Appends `item` and takes one reference on it; a list that cannot grow takes
// none.
template <class T>
QELTResult AddCounted(QELTDynamicArray<T*>& list, T* item) {
  if (!item) return QELT_E_INVALID_ARGUMENT;
  if (!list.Add(item)) return QELT_E_FAIL;
  item->RaiseReference();
  return QELT_S_OK;
}

// Gives back the reference held on every element, then empties the list.
template <class T>
void ReleaseAllCounted(QELTDynamicArray<T*>& list) {
  for (int i = 0; i < list.Count(); ++i) qeltReleaseReference(list[i]);
  list.Clear();
}

}  // namespace

QELTDefaultVisualizationPMIBody::QELTDefaultVisualizationPMIBody() : m_textsResolved(false) {}

QELTDefaultVisualizationPMIBody::~QELTDefaultVisualizationPMIBody() {
  CleanUpWires();
  CleanUpTexts();
  CleanUpEntityID();
  CleanUpLineSegments();
}

QELTResult QELTDefaultVisualizationPMIBody::GetType(QELTString& type) {
  type = QELTVisualizationBody::QELT_VIS_BODY_PMI;
  return QELT_S_OK;
}

QELTResult QELTDefaultVisualizationPMIBody::GetDisplayName(QELTString& name) const {
  name = m_displayName;
  return name.length() > 0 ? QELT_S_OK : QELT_E_FAIL;
}

QELTResult QELTDefaultVisualizationPMIBody::GetEntityID(QELTVisualizationEntityID*& id) {
  id = m_entityID;
  return id ? QELT_S_OK : QELT_E_FAIL;
}

QELTResult QELTDefaultVisualizationPMIBody::GetPID(QELTString& pid) const {
  pid = m_pid;
  return pid.length() > 0 ? QELT_S_OK : QELT_E_FAIL;
}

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
  wire = nullptr;
  if (index < 0 || index >= m_wires.Count()) return QELT_E_INVALID_ARGUMENT;
  wire = m_wires[index];
  return wire ? QELT_S_OK : QELT_E_FAIL;
}

// The resolution changes only the mutable cached state (texts, borders, the
// resolved flag), which is why a const query may run it.
QELTResult QELTDefaultVisualizationPMIBody::GetTextCount(int& count) const {
  if (!m_textsResolved) const_cast<QELTDefaultVisualizationPMIBody*>(this)->ResolveText();
  count = m_texts.Count();
  return QELT_S_OK;
}

QELTResult QELTDefaultVisualizationPMIBody::GetText(int index, QELTVisualizationText*& text) const {
  text = nullptr;
  if (index < 0 || index >= m_texts.Count()) return QELT_E_INVALID_ARGUMENT;
  if (!m_textsResolved) const_cast<QELTDefaultVisualizationPMIBody*>(this)->ResolveText();
  text = m_texts[index];
  return text ? QELT_S_OK : QELT_E_FAIL;
}

QELTResult QELTDefaultVisualizationPMIBody::SetDisplayName(const QELTString& name) {
  m_displayName = name;
  return QELT_S_OK;
}

QELTResult QELTDefaultVisualizationPMIBody::SetEntityID(QELTVisualizationEntityID* id) {
  if (!id) return QELT_E_INVALID_ARGUMENT;
  m_entityID = QELTVisualizationEntityIDHandle(id);
  return QELT_S_OK;
}

QELTResult QELTDefaultVisualizationPMIBody::AddWire(QELTVisualizationWire* wire) { return AddCounted(m_wires, wire); }

QELTResult QELTDefaultVisualizationPMIBody::AddText(QELTVisualizationText* text) { return AddCounted(m_texts, text); }

QELTResult QELTDefaultVisualizationPMIBody::SetPID(const QELTString& pid) {
  m_pid = pid;
  return QELT_S_OK;
}

QELTResult QELTDefaultVisualizationPMIBody::SetGeometryType(VizGeometryType_t) { return QELT_E_FAIL; }

void QELTDefaultVisualizationPMIBody::CleanUpWires() { ReleaseAllCounted(m_wires); }

void QELTDefaultVisualizationPMIBody::CleanUpTexts() { ReleaseAllCounted(m_texts); }

void QELTDefaultVisualizationPMIBody::CleanUpEntityID() { m_entityID = QELTVisualizationEntityIDHandle(); }

void QELTDefaultVisualizationPMIBody::CleanUpLineSegments() {
  for (int i = 0; i < m_lineSegments.Count(); ++i) delete m_lineSegments[i];
  m_lineSegments.Clear();
}
