#ifndef QELT_DEFAULT_VISUALIZATION_PID_ARRAY_H
#define QELT_DEFAULT_VISUALIZATION_PID_ARRAY_H

#include "QELTBase.h"
#include "QELTVisualizationExport.h"
#include "QELTVisualizationHandle.h"
#include "QELTVisualizationPIDArray.h"

// PID list that producers fill with copies of their strings.
class QELT_VIS_API QELTDefaultVisualizationPIDArray : public QELTVisualizationPIDArray {
 public:
  QELTDefaultVisualizationPIDArray();
  ~QELTDefaultVisualizationPIDArray() override;
  // Copying would leave two lists owning the same strings.
  QELTDefaultVisualizationPIDArray(const QELTDefaultVisualizationPIDArray&) = delete;
  QELTDefaultVisualizationPIDArray& operator=(const QELTDefaultVisualizationPIDArray&) = delete;

  QELTResult GetPIDCount(int& count) const override;
  QELTResult GetPID(int index, QELTString& pid) const override;

  // Appends a copy of `pid`. QELT_E_INVALID_ARGUMENT for an empty string,
  // QELT_E_FAIL when the list cannot grow; nothing is added on failure.
  virtual QELTResult AddPID(const QELTString& pid);

 private:
  // One copy per added PID, in order of addition.
  QELTDynamicArray<QELTString> m_pids;
};

QELT_VIS_DECLARE_HANDLE(QELTDefaultVisualizationPIDArrayHandle, QELTDefaultVisualizationPIDArray);

#endif  // QELT_DEFAULT_VISUALIZATION_PID_ARRAY_H
