#ifndef QELT_VISUALIZATION_HIDDEN_H
#define QELT_VISUALIZATION_HIDDEN_H

#include "QELTVisualizationExport.h"
#include "QELTVisualizationHandle.h"
#include "QELTBase.h"

// Hidden flag of a scene graph node; reports whether the flag was ever set.
class QELT_VIS_API QELTVisualizationHidden : public QELTReferenceCount {
 public:
  QELTVisualizationHidden();
  virtual ~QELTVisualizationHidden();

  // Writes the flag, set or not. QELT_S_OK once the flag has been set, QELT_E_FAIL before.
  virtual QELTResult GetHidden(bool& hidden) const = 0;
};

QELT_VIS_DECLARE_HANDLE(QELTVisualizationHiddenHandle, QELTVisualizationHidden);

#endif  // QELT_VISUALIZATION_HIDDEN_H
