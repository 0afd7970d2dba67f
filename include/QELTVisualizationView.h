#ifndef QELT_VISUALIZATION_VIEW_H
#define QELT_VISUALIZATION_VIEW_H

#include "QELTBase.h"
#include "QELTVisualizationExport.h"
#include "QELTVisualizationHandle.h"

class QELTVisualizationEntityID;
class QELTVisualizationPIDArray;

// A document-level named view: display name, PID, hidden flag, a view axis of a point and two
// directions, the PIDs of the annotations that belong to it and the identifier of its source.
// Object getters hand out borrowed pointers; the view keeps its reference.
class QELT_VIS_API QELTVisualizationView : public QELTReferenceCount {
 public:
  QELTVisualizationView();
  virtual ~QELTVisualizationView();

  // Writes the empty string first; QELT_S_OK with the display name once one was set (the empty
  // name included), QELT_E_FAIL before.
  virtual QELTResult GetDisplayName(QELTString& name) const = 0;
  // Writes false first; QELT_S_OK with the flag once it was set, QELT_E_FAIL before.
  virtual QELTResult GetIsHidden(bool& hidden) const = 0;
  // Always copies the point and the two directions (three floats each; the largest finite float
  // while never set); QELT_S_OK once an axis was set, else QELT_E_FAIL. QELT_E_INVALID_ARGUMENT,
  // writing nothing, when any buffer is null.
  virtual QELTResult GetViewAxis(float* const point, float* const firstDirection,
                                 float* const secondDirection) const = 0;
  // Writes null first; QELT_S_OK with the borrowed list once one was set, QELT_E_FAIL before.
  virtual QELTResult GetAnnotationPIDs(QELTVisualizationPIDArray*& pids) const = 0;
  // Writes the borrowed identifier or null; QELT_S_OK when one is held, else QELT_E_FAIL.
  virtual QELTResult GetEntityID(QELTVisualizationEntityID*& id) = 0;
  // Writes the empty string first; QELT_S_OK with the PID once one was set, QELT_E_FAIL before.
  virtual QELTResult GetPID(QELTString& pid) const = 0;
};

QELT_VIS_DECLARE_HANDLE(QELTVisualizationViewHandle, QELTVisualizationView);

#endif  // QELT_VISUALIZATION_VIEW_H
