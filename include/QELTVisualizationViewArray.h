#ifndef QELT_VISUALIZATION_VIEW_ARRAY_H
#define QELT_VISUALIZATION_VIEW_ARRAY_H

#include "QELTVisualizationDataArray.h"
#include "QELTVisualizationExport.h"
#include "QELTVisualizationHandle.h"

class QELTVisualizationView;

// The views of a document, in the order they were added.
class QELT_VIS_API QELTVisualizationViewArray : public QELTVisualizationDataArray {
 public:
  QELTVisualizationViewArray();
  virtual ~QELTVisualizationViewArray();

  // Writes the number of views; QELT_S_OK.
  virtual QELTResult GetViewCount(int& count) const = 0;
  // Writes null first; QELT_E_FAIL when the array is empty, QELT_E_INVALID_ARGUMENT for an index
  // outside [0, count), else QELT_S_OK with the borrowed view (the array keeps its reference).
  virtual QELTResult GetView(int index, QELTVisualizationView*& view) const = 0;
};

QELT_VIS_DECLARE_HANDLE(QELTVisualizationViewArrayHandle, QELTVisualizationViewArray);

#endif  // QELT_VISUALIZATION_VIEW_ARRAY_H
