#include "QELTDefaultVisualizationViewArray.h"

#include "QELTVisualizationViewsCommon.h"

QELT_VIS_DEFINE_HANDLE(QELTDefaultVisualizationViewArrayHandle);

QELTDefaultVisualizationViewArray::QELTDefaultVisualizationViewArray() {}

QELTDefaultVisualizationViewArray::~QELTDefaultVisualizationViewArray() { QELTViews::ReleaseCounted(m_views); }

QELTResult QELTDefaultVisualizationViewArray::GetViewCount(int& count) const {
  count = m_views.Count();
  return QELT_S_OK;
}

QELTResult QELTDefaultVisualizationViewArray::GetView(int index, QELTVisualizationView*& view) const {
  return QELTViews::GetCounted(m_views, index, view);
}

QELTResult QELTDefaultVisualizationViewArray::AddView(QELTVisualizationView* view) {
  return QELTViews::AddCounted(m_views, view);
}
