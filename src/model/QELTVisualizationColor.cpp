/*
 * Starts colors at reference count zero and defines their handle and undefined mark.
 */
#include "QELTVisualizationColor.h"

QELTVisualizationColor::QELTVisualizationColor() : QELTReferenceCount(0) {}
QELTVisualizationColor::~QELTVisualizationColor() = default;
QELT_VIS_DEFINE_HANDLE(QELTVisualizationColorHandle);

// 256 does not fit in eight bits; narrowing it to a byte would give 0.
const unsigned short QELTVisualizationColor::QELT_VIS_COLOR_UNDEFINED = 256;
