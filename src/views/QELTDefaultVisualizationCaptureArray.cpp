#include "QELTDefaultVisualizationCaptureArray.h"

#include "QELTVisualizationViewsCommon.h"

QELT_VIS_DEFINE_HANDLE(QELTDefaultVisualizationCaptureArrayHandle);

QELTDefaultVisualizationCaptureArray::QELTDefaultVisualizationCaptureArray() {}

QELTDefaultVisualizationCaptureArray::~QELTDefaultVisualizationCaptureArray() { QELTViews::ReleaseCounted(m_captures); }

QELTResult QELTDefaultVisualizationCaptureArray::GetCaptureCount(int& count) const {
  count = m_captures.Count();
  return QELT_S_OK;
}

QELTResult QELTDefaultVisualizationCaptureArray::GetCapture(int index, QELTVisualizationCapture*& capture) const {
  return QELTViews::GetCounted(m_captures, index, capture);
}

QELTResult QELTDefaultVisualizationCaptureArray::AddCapture(QELTVisualizationCapture* capture) {
  return QELTViews::AddCounted(m_captures, capture);
}
