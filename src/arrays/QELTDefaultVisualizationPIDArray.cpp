/*
 * Keeps a list of non-empty PID strings and hands them out by index as copies.
 */
#include "QELTDefaultVisualizationPIDArray.h"

QELTDefaultVisualizationPIDArray::QELTDefaultVisualizationPIDArray() = default;

QELTDefaultVisualizationPIDArray::~QELTDefaultVisualizationPIDArray() = default;

QELTResult QELTDefaultVisualizationPIDArray::GetPIDCount(int& count) const {
  count = m_pids.Count();
  return QELT_S_OK;
}

QELTResult QELTDefaultVisualizationPIDArray::GetPID(int index, QELTString& pid) const {
  // Cleared first so that a failed call does not leave the caller's old text in place.
  pid = QELTString();
  // An empty list fails as such whatever the index, before the range check.
  if (m_pids.Count() == 0) return QELT_E_FAIL;
  if (index < 0 || index >= m_pids.Count()) return QELT_E_INVALID_ARGUMENT;
  pid = m_pids[index];
  return QELT_S_OK;
}

QELTResult QELTDefaultVisualizationPIDArray::AddPID(const QELTString& pid) {
  if (pid.length() == 0) return QELT_E_INVALID_ARGUMENT;
  return m_pids.Add(pid) ? QELT_S_OK : QELT_E_FAIL;
}

QELT_VIS_DEFINE_HANDLE(QELTDefaultVisualizationPIDArrayHandle);
