/*
 * Defines the PID array's defaulted constructor, destructor and handle.
 */
#include "QELTVisualizationPIDArray.h"

QELTVisualizationPIDArray::QELTVisualizationPIDArray() = default;
QELTVisualizationPIDArray::~QELTVisualizationPIDArray() = default;
QELT_VIS_DEFINE_HANDLE(QELTVisualizationPIDArrayHandle);
