#include "QELTDefaultVisualizationPIDArray.h"

#include <new>

QELTDefaultVisualizationPIDArray::QELTDefaultVisualizationPIDArray() = default;

QELTDefaultVisualizationPIDArray::~QELTDefaultVisualizationPIDArray() {
  for (int i = 0; i < m_pids.Count(); ++i) delete m_pids[i];
  m_pids.Clear();
}

QELTResult QELTDefaultVisualizationPIDArray::GetPIDCount(int& count) const {
  count = m_pids.Count();
  return QELT_S_OK;
}

QELTResult QELTDefaultVisualizationPIDArray::GetPID(int index, QELTString& pid) const {
  pid = QELTString();
  if (m_pids.Count() == 0) return QELT_E_FAIL;
  if (index < 0 || index >= m_pids.Count()) return QELT_E_INVALID_ARGUMENT;
  pid = *m_pids[index];
  return QELT_S_OK;
}

QELTResult QELTDefaultVisualizationPIDArray::AddPID(const QELTString& pid) {
  if (pid.length() == 0) return QELT_E_INVALID_ARGUMENT;
  auto* copy = new (std::nothrow) QELTString(pid);
  if (!copy || !m_pids.Add(copy)) {
    delete copy;
    return QELT_E_FAIL;
  }
  return QELT_S_OK;
}

QELT_VIS_DEFINE_HANDLE(QELTDefaultVisualizationPIDArrayHandle);
