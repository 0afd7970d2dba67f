/*
 * Starts a line type with no counted reference and defines its handle.
 */
#include "QELTVisualizationLineType.h"

QELTVisualizationLineType::QELTVisualizationLineType() : QELTReferenceCount(0) {}
QELTVisualizationLineType::~QELTVisualizationLineType() = default;
QELT_VIS_DEFINE_HANDLE(QELTVisualizationLineTypeHandle);
