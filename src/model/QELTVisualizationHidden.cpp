/*
 * Starts a hidden attribute with no counted reference and defines its handle.
 */
#include "QELTVisualizationHidden.h"

QELTVisualizationHidden::QELTVisualizationHidden() : QELTReferenceCount(0) {}
QELTVisualizationHidden::~QELTVisualizationHidden() = default;
QELT_VIS_DEFINE_HANDLE(QELTVisualizationHiddenHandle);
