/*
 * Keeps an ordered list of captures that can only grow until the array is destroyed, and reads
 * them back by index.
 */
#include "QELTDefaultVisualizationCaptureArray.h"

#include "QELTViewRules.h"

QELT_VIS_DEFINE_HANDLE(QELTDefaultVisualizationCaptureArrayHandle);

QELTDefaultVisualizationCaptureArray::QELTDefaultVisualizationCaptureArray() {}

// The list holds raw pointers, which do not release their objects by themselves, so it must be
// done here.
QELTDefaultVisualizationCaptureArray::~QELTDefaultVisualizationCaptureArray() {
  qelt_model::ReleaseAllCounted(m_captures);
}

QELTResult QELTDefaultVisualizationCaptureArray::GetCaptureCount(int& count) const {
  count = m_captures.Count();
  return QELT_S_OK;
}

// An empty list gives QELT_E_FAIL for every index, although GetCaptureCount succeeds with 0.
QELTResult QELTDefaultVisualizationCaptureArray::GetCapture(int index, QELTVisualizationCapture*& capture) const {
  return qelt_views::GetListed(m_captures, index, capture);
}

QELTResult QELTDefaultVisualizationCaptureArray::AddCapture(QELTVisualizationCapture* capture) {
  return qelt_model::AddCounted(m_captures, capture);
}
