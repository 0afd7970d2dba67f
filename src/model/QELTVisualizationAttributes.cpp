/*
 * Starts the attribute collection with no counted reference and defines its handle.
 */
#include "QELTVisualizationAttributes.h"

QELTVisualizationAttributes::QELTVisualizationAttributes() : QELTReferenceCount(0) {}
QELTVisualizationAttributes::~QELTVisualizationAttributes() = default;
QELT_VIS_DEFINE_HANDLE(QELTVisualizationAttributesHandle);
