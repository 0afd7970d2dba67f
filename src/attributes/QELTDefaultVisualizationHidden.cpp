/*
 * Keeps a hidden flag together with a second flag telling whether it was ever set, so that an
 * explicit false differs from no value.
 */
#include "QELTDefaultVisualizationHidden.h"

QELT_VIS_DEFINE_HANDLE(QELTDefaultVisualizationHiddenHandle);

QELTDefaultVisualizationHidden::QELTDefaultVisualizationHidden() : m_hidden(false), m_hiddenSet(false) {}

QELTDefaultVisualizationHidden::QELTDefaultVisualizationHidden(const QELTDefaultVisualizationHidden& other)
    : QELTVisualizationHidden(), m_hidden(other.m_hidden), m_hiddenSet(other.m_hiddenSet) {}

QELTDefaultVisualizationHidden& QELTDefaultVisualizationHidden::operator=(const QELTDefaultVisualizationHidden& other) {
  m_hidden = other.m_hidden;
  m_hiddenSet = other.m_hiddenSet;
  return *this;
}

QELTDefaultVisualizationHidden::~QELTDefaultVisualizationHidden() = default;

QELTResult QELTDefaultVisualizationHidden::GetHidden(bool& hidden) const {
  // Reads false with QELT_E_FAIL until the flag has been set here or copied from an object where
  // it was set.
  hidden = m_hidden;
  return m_hiddenSet ? QELT_S_OK : QELT_E_FAIL;
}

QELTResult QELTDefaultVisualizationHidden::SetHidden(bool hidden) {
  m_hidden = hidden;
  m_hiddenSet = true;
  return QELT_S_OK;
}
