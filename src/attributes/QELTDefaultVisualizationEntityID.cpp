/*
 * Identifies an entity by a 32-bit number or by a string, with at most one of them known at a
 * time. Each setter refuses while the other kind holds a known value, and setting a kind back to
 * its unknown value opens the way for the other. The string lives on the heap, is owned by this
 * object and is allocated on the first string set.
 */
#include "QELTDefaultVisualizationEntityID.h"

#include <new>

namespace {

// Gives null for a null source and also when the string object cannot be allocated.
QELTString* CopyOf(const QELTString* text) { return text ? new (std::nothrow) QELTString(*text) : nullptr; }

}  // namespace

QELTDefaultVisualizationEntityID::QELTDefaultVisualizationEntityID()
    : m_numericID(static_cast<int32_t>(QELT_VIS_ENTITY_ID_NUM_UNKNOWN)), m_stringID(nullptr) {}

QELTDefaultVisualizationEntityID::QELTDefaultVisualizationEntityID(const QELTDefaultVisualizationEntityID& other)
    : QELTVisualizationEntityID(), m_numericID(other.m_numericID), m_stringID(CopyOf(other.m_stringID)) {}

QELTDefaultVisualizationEntityID& QELTDefaultVisualizationEntityID::operator=(
    const QELTDefaultVisualizationEntityID& other) {
  if (&other == this) return *this;
  // Copied before the old string is deleted, so an exception thrown while copying leaves this
  // object unchanged.
  QELTString* copy = CopyOf(other.m_stringID);
  delete m_stringID;
  m_stringID = copy;
  m_numericID = other.m_numericID;
  return *this;
}

QELTDefaultVisualizationEntityID::~QELTDefaultVisualizationEntityID() { delete m_stringID; }

QELTResult QELTDefaultVisualizationEntityID::GetLongEntityID(long& id) const {
  id = m_numericID;
  return id != QELT_VIS_ENTITY_ID_NUM_UNKNOWN ? QELT_S_OK : QELT_E_FAIL;
}

QELTResult QELTDefaultVisualizationEntityID::GetStringEntityID(QELTString& id) const {
  id = m_stringID ? *m_stringID : QELT_VIS_ENTITY_ID_STR_UNKNOWN;
  return id.equals(QELT_VIS_ENTITY_ID_STR_UNKNOWN) ? QELT_E_FAIL : QELT_S_OK;
}

QELTResult QELTDefaultVisualizationEntityID::SetLongEntityID(long id) {
  // The identifier is a 32-bit field; a wider value would be truncated into a
  // different identifier.
  if (id < INT32_MIN || id > INT32_MAX) return QELT_E_INVALID_ARGUMENT;
  if (HoldsStringID()) return QELT_E_FAIL;
  m_numericID = static_cast<int32_t>(id);
  return QELT_S_OK;
}

QELTResult QELTDefaultVisualizationEntityID::SetStringEntityID(const QELTString& id) {
  if (m_numericID != QELT_VIS_ENTITY_ID_NUM_UNKNOWN) return QELT_E_FAIL;
  if (!m_stringID) {
    m_stringID = new (std::nothrow) QELTString();
    if (!m_stringID) return QELT_E_FAIL;
  }
  *m_stringID = id;
  return QELT_S_OK;
}

// A string that was set to the unknown value does not count as held, so a number may still follow
// it.
bool QELTDefaultVisualizationEntityID::HoldsStringID() const {
  return m_stringID && !m_stringID->equals(QELT_VIS_ENTITY_ID_STR_UNKNOWN);
}

QELT_VIS_DEFINE_HANDLE(QELTDefaultVisualizationEntityIDHandle);
