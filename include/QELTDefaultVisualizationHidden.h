#ifndef QELT_DEFAULT_VISUALIZATION_HIDDEN_H
#define QELT_DEFAULT_VISUALIZATION_HIDDEN_H

#include "QELTVisualizationHidden.h"

class QELT_VIS_API QELTDefaultVisualizationHidden : public QELTVisualizationHidden {
 public:
  // Flag false and not set; reference count 0.
  QELTDefaultVisualizationHidden();
  // Copies the flag and its set state; the new object starts with reference count 0.
  QELTDefaultVisualizationHidden(const QELTDefaultVisualizationHidden& other);
  // Copies the flag and its set state; the reference count of this object is kept.
  QELTDefaultVisualizationHidden& operator=(const QELTDefaultVisualizationHidden& other);
  virtual ~QELTDefaultVisualizationHidden();

  QELTResult GetHidden(bool& hidden) const override;

  // Stores the flag and marks it set. Always QELT_S_OK.
  virtual QELTResult SetHidden(bool hidden);

 private:
  bool m_hidden;
  bool m_hiddenSet;
};

QELT_VIS_DECLARE_HANDLE(QELTDefaultVisualizationHiddenHandle, QELTDefaultVisualizationHidden);

#endif  // QELT_DEFAULT_VISUALIZATION_HIDDEN_H
