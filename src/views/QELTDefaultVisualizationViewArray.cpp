/*
 * Keeps an ordered list of views that can only grow until the array is destroyed, and reads them
 * back by index.
 */
#include "QELTDefaultVisualizationViewArray.h"

#include "QELTViewRules.h"

QELT_VIS_DEFINE_HANDLE(QELTDefaultVisualizationViewArrayHandle);

QELTDefaultVisualizationViewArray::QELTDefaultVisualizationViewArray() {}

// The list holds raw pointers, so its elements must be released before it goes away.
QELTDefaultVisualizationViewArray::~QELTDefaultVisualizationViewArray() { qelt_model::ReleaseAllCounted(m_views); }

QELTResult QELTDefaultVisualizationViewArray::GetViewCount(int& count) const {
  count = m_views.Count();
  return QELT_S_OK;
}

// On an empty list every index gives QELT_E_FAIL, while GetViewCount succeeds with 0.
QELTResult QELTDefaultVisualizationViewArray::GetView(int index, QELTVisualizationView*& view) const {
  return qelt_views::GetListed(m_views, index, view);
}

QELTResult QELTDefaultVisualizationViewArray::AddView(QELTVisualizationView* view) {
  return qelt_model::AddCounted(m_views, view);
}
