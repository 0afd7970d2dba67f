#ifndef QELT_DEFAULT_VISUALIZATION_VIEW_ARRAY_H
#define QELT_DEFAULT_VISUALIZATION_VIEW_ARRAY_H

#include "QELTVisualizationView.h"
#include "QELTVisualizationViewArray.h"

class QELT_VIS_API QELTDefaultVisualizationViewArray : public QELTVisualizationViewArray {
 public:
  // Empty; reference count 0.
  QELTDefaultVisualizationViewArray();
  // Releases every view in order; a view whose count then reads 0 is destroyed.
  virtual ~QELTDefaultVisualizationViewArray();

  QELTResult GetViewCount(int& count) const override;
  QELTResult GetView(int index, QELTVisualizationView*& view) const override;

  // Appends the view and holds one reference on it per addition (the same view may be added
  // again). QELT_E_INVALID_ARGUMENT for null; QELT_E_FAIL when the array cannot grow (no
  // reference taken).
  virtual QELTResult AddView(QELTVisualizationView* view);

 private:
  QELTDynamicArray<QELTVisualizationView*> m_views;
};

QELT_VIS_DECLARE_HANDLE(QELTDefaultVisualizationViewArrayHandle, QELTDefaultVisualizationViewArray);

#endif  // QELT_DEFAULT_VISUALIZATION_VIEW_ARRAY_H
