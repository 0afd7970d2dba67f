#ifndef QELT_DEFAULT_VISUALIZATION_VIEW_H
#define QELT_DEFAULT_VISUALIZATION_VIEW_H

#include "QELTVisualizationEntityID.h"
#include "QELTVisualizationPIDArray.h"
#include "QELTVisualizationView.h"

class QELT_VIS_API QELTDefaultVisualizationView : public QELTVisualizationView {
 public:
  // Nothing set; reference count 0.
  QELTDefaultVisualizationView();
  virtual ~QELTDefaultVisualizationView();

  QELTResult GetDisplayName(QELTString& name) const override;
  QELTResult GetIsHidden(bool& hidden) const override;
  QELTResult GetViewAxis(float* const point, float* const firstDirection, float* const secondDirection) const override;
  QELTResult GetAnnotationPIDs(QELTVisualizationPIDArray*& pids) const override;
  QELTResult GetEntityID(QELTVisualizationEntityID*& id) override;
  QELTResult GetPID(QELTString& pid) const override;

  // Stores a copy of any name, the empty one included; QELT_S_OK.
  virtual QELTResult SetDisplayName(const QELTString& name);
  // Stores the flag; QELT_S_OK.
  virtual QELTResult SetIsHidden(bool hidden);
  // Stores a point and two directions (three floats each) when the angle between the directions
  // is greater than 0 (opposite senses pass); QELT_E_INVALID_ARGUMENT and nothing changes for a
  // null buffer, directions of one sense, a zero direction or a NaN angle.
  virtual QELTResult SetViewAxis(const float* const point, const float* const firstDirection,
                                 const float* const secondDirection);
  // Holds a reference on the list from now on and releases the previous one;
  // QELT_E_INVALID_ARGUMENT for null (the list held stays).
  virtual QELTResult SetAnnotationPIDs(QELTVisualizationPIDArray* pids);
  // Holds a reference on the identifier from now on and releases the previous one;
  // QELT_E_INVALID_ARGUMENT for null (the identifier held stays).
  virtual QELTResult SetEntityID(QELTVisualizationEntityID* id);
  // Stores a copy of a non-empty PID; QELT_E_INVALID_ARGUMENT for the empty string (PID kept).
  virtual QELTResult SetPID(const QELTString& pid);

 private:
  bool m_isHidden;
  bool m_isHiddenSet;
  QELTPointf m_viewAxisPoint;
  QELTVectorf m_viewAxisFirstDirection;
  QELTVectorf m_viewAxisSecondDirection;
  bool m_viewAxisSet;
  QELTVisualizationPIDArrayHandle m_annotationPIDs;
  QELTVisualizationEntityIDHandle m_entityID;
  QELTString m_pid;
  bool m_pidSet;
  QELTString m_displayName;
  bool m_displayNameSet;
};

QELT_VIS_DECLARE_HANDLE(QELTDefaultVisualizationViewHandle, QELTDefaultVisualizationView);

#endif  // QELT_DEFAULT_VISUALIZATION_VIEW_H
