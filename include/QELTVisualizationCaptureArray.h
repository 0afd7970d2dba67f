#ifndef QELT_VISUALIZATION_CAPTURE_ARRAY_H
#define QELT_VISUALIZATION_CAPTURE_ARRAY_H

#include "QELTVisualizationDataArray.h"
#include "QELTVisualizationExport.h"
#include "QELTVisualizationHandle.h"

class QELTVisualizationCapture;

// The captures of a document, in the order they were added.
class QELT_VIS_API QELTVisualizationCaptureArray : public QELTVisualizationDataArray {
 public:
  QELTVisualizationCaptureArray();
  virtual ~QELTVisualizationCaptureArray();

  // Writes the number of captures; QELT_S_OK.
  virtual QELTResult GetCaptureCount(int& count) const = 0;
  // Writes null first; QELT_E_FAIL when the array is empty, QELT_E_INVALID_ARGUMENT for an index
  // outside [0, count), else QELT_S_OK with the borrowed capture (the array keeps its reference).
  virtual QELTResult GetCapture(int index, QELTVisualizationCapture*& capture) const = 0;
};

QELT_VIS_DECLARE_HANDLE(QELTVisualizationCaptureArrayHandle, QELTVisualizationCaptureArray);

#endif  // QELT_VISUALIZATION_CAPTURE_ARRAY_H
