/*
 * Starts a view with no counted reference and defines its handle.
 */
#include "QELTVisualizationView.h"

QELTVisualizationView::QELTVisualizationView() : QELTReferenceCount(0) {}
QELTVisualizationView::~QELTVisualizationView() = default;
QELT_VIS_DEFINE_HANDLE(QELTVisualizationViewHandle);
