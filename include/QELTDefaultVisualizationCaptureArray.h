#ifndef QELT_DEFAULT_VISUALIZATION_CAPTURE_ARRAY_H
#define QELT_DEFAULT_VISUALIZATION_CAPTURE_ARRAY_H

#include "QELTVisualizationCapture.h"
#include "QELTVisualizationCaptureArray.h"

class QELT_VIS_API QELTDefaultVisualizationCaptureArray : public QELTVisualizationCaptureArray {
 public:
  // Empty; reference count 0.
  QELTDefaultVisualizationCaptureArray();
  // Releases every capture in order; a capture whose count then reads 0 is destroyed.
  virtual ~QELTDefaultVisualizationCaptureArray();

  QELTResult GetCaptureCount(int& count) const override;
  QELTResult GetCapture(int index, QELTVisualizationCapture*& capture) const override;

  // Appends the capture and holds one reference on it per addition (the same capture may be added
  // again). QELT_E_INVALID_ARGUMENT for null; QELT_E_FAIL when the array cannot grow (no
  // reference taken).
  virtual QELTResult AddCapture(QELTVisualizationCapture* capture);

 private:
  QELTDynamicArray<QELTVisualizationCapture*> m_captures;
};

QELT_VIS_DECLARE_HANDLE(QELTDefaultVisualizationCaptureArrayHandle, QELTDefaultVisualizationCaptureArray);

#endif  // QELT_DEFAULT_VISUALIZATION_CAPTURE_ARRAY_H
