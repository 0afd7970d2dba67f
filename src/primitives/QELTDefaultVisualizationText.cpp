/*
 * Stores one text: its string, text properties, color and entity identifier. SetText fills them in
 * one call and only when all four are still empty, supplying default objects for a missing color
 * or identifier. The CheckAdd methods return true for an empty slot, which SetText needs, while
 * GetText reads two of the same checks the other way round, as signs of missing data. The
 * properties are counted by hand; the color and identifier sit in handles.
 */
#include "QELTDefaultVisualizationText.h"

#include <new>

#include "QELTDefaultVisualizationColor.h"
#include "QELTDefaultVisualizationEntityID.h"
#include "model/QELTCountedMember.h"

QELT_VIS_DEFINE_HANDLE(QELTDefaultVisualizationTextHandle);

using qelt_model::GivenOrDefault;

QELTDefaultVisualizationText::QELTDefaultVisualizationText() : m_properties(nullptr) {}

QELTDefaultVisualizationText::~QELTDefaultVisualizationText() {
  CleanUpColor();
  CleanUpEntityID();
  CleanUpTextString();
  CleanUpTextProperties();
}

QELTResult QELTDefaultVisualizationText::GetType(QELTString& type) {
  type = QELT_VIS_DATA_TEXT;
  return QELT_S_OK;
}

QELTResult QELTDefaultVisualizationText::GetEntityID(QELTVisualizationEntityID*& id) {
  id = m_entityID;
  return id != nullptr ? QELT_S_OK : QELT_E_FAIL;
}

QELTResult QELTDefaultVisualizationText::GetPID(QELTString& pid) const {
  pid = m_pid;
  return m_pid.length() > 0 ? QELT_S_OK : QELT_E_FAIL;
}

// Outputs are reset first, so a failure hands back an empty string and null pointers. An empty
// string is no failure: only properties and color are required.
QELTResult QELTDefaultVisualizationText::GetText(QELTString& text, QELTVisualizationTextProperties*& properties,
                                                 QELTVisualizationColor*& color) const {
  text = QELTString();
  properties = nullptr;
  color = nullptr;
  if (CheckAddColor() || CheckAddTextProperties()) return QELT_E_FAIL;
  text = m_text;
  properties = m_properties;
  color = m_color;
  return QELT_S_OK;
}

// Replaces the current identifier. Called before SetText it fills the slot and makes SetText fail,
// so it belongs after.
QELTResult QELTDefaultVisualizationText::SetEntityID(QELTVisualizationEntityID* id) {
  if (id == nullptr) return QELT_E_INVALID_ARGUMENT;
  m_entityID = QELTVisualizationEntityIDHandle(id);
  return QELT_S_OK;
}

QELTResult QELTDefaultVisualizationText::SetText(const QELTString& text, QELTVisualizationTextProperties* properties,
                                                 QELTVisualizationColor* color, QELTVisualizationEntityID* id) {
  if (properties == nullptr) return QELT_E_INVALID_ARGUMENT;
  // Even a text stored with an empty string blocks a second call, since its properties are already
  // set.
  if (!CheckAddData()) return QELT_E_FAIL;
  m_text = text;
  m_properties = properties;
  // This reference belongs to the object and is given back by CleanUpTextProperties.
  m_properties->RaiseReference();

  // A default object that cannot be created leaves its member unset; the text still succeeds.
  QELTVisualizationColorHandle defaultColor;
  SetTextColor(GivenOrDefault<QELTDefaultVisualizationColor>(color, defaultColor));
  QELTVisualizationEntityIDHandle defaultID;
  SetEntityID(GivenOrDefault<QELTDefaultVisualizationEntityID>(id, defaultID));
  return QELT_S_OK;
}

QELTResult QELTDefaultVisualizationText::SetTextColor(QELTVisualizationColor* color) {
  if (color == nullptr) return QELT_E_INVALID_ARGUMENT;
  m_color = QELTVisualizationColorHandle(color);
  return QELT_S_OK;
}

QELTResult QELTDefaultVisualizationText::SetPID(const QELTString& pid) {
  m_pid = pid;
  return QELT_S_OK;
}

bool QELTDefaultVisualizationText::CheckAddTextString() const { return m_text.length() == 0; }

bool QELTDefaultVisualizationText::CheckAddTextProperties() const { return m_properties == nullptr; }

bool QELTDefaultVisualizationText::CheckAddColor() const { return !m_color.IsValid(); }

bool QELTDefaultVisualizationText::CheckAddEntityID() const { return !m_entityID.IsValid(); }

// The PID is left out, so SetPID works in either order with SetText.
bool QELTDefaultVisualizationText::CheckAddData() const {
  return CheckAddTextString() && CheckAddTextProperties() && CheckAddColor() && CheckAddEntityID();
}

void QELTDefaultVisualizationText::CleanUpTextString() { m_text = QELTString(); }

void QELTDefaultVisualizationText::CleanUpTextProperties() { qelt_model::Release(m_properties); }

void QELTDefaultVisualizationText::CleanUpColor() { m_color = QELTVisualizationColorHandle(); }

void QELTDefaultVisualizationText::CleanUpEntityID() { m_entityID = QELTVisualizationEntityIDHandle(); }
