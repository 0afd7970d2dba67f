#ifndef QELT_VISUALIZATION_PID_ARRAY_H
#define QELT_VISUALIZATION_PID_ARRAY_H

#include "QELTBase.h"
#include "QELTVisualizationDataArray.h"
#include "QELTVisualizationExport.h"
#include "QELTVisualizationHandle.h"

// An ordered list of PIDs, the string identifiers of entities. It never holds
// an empty string; the same PID may occur more than once.
class QELT_VIS_API QELTVisualizationPIDArray : public QELTVisualizationDataArray {
 public:
  QELTVisualizationPIDArray();
  ~QELTVisualizationPIDArray() override;

  // Writes the number of PIDs; always QELT_S_OK.
  virtual QELTResult GetPIDCount(int& count) const = 0;
  // Writes the empty string first. QELT_E_FAIL when the list is empty (for
  // any index); QELT_E_INVALID_ARGUMENT when index is outside [0, count);
  // otherwise writes a copy of PID number `index`, QELT_S_OK.
  virtual QELTResult GetPID(int index, QELTString& pid) const = 0;
};

QELT_VIS_DECLARE_HANDLE(QELTVisualizationPIDArrayHandle, QELTVisualizationPIDArray);

#endif  // QELT_VISUALIZATION_PID_ARRAY_H
