/*
 * Defines the tessellation array's defaulted constructor and destructor, and the handle that goes
 * with it.
 */
#include "QELTVisualizationTessellationArray.h"

QELTVisualizationTessellationArray::QELTVisualizationTessellationArray() = default;
QELTVisualizationTessellationArray::~QELTVisualizationTessellationArray() = default;
QELT_VIS_DEFINE_HANDLE(QELTVisualizationTessellationArrayHandle);
