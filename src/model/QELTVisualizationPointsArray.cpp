/*
 * Defines the points array's defaulted constructor and destructor, and its handle.
 */
#include "QELTVisualizationPointsArray.h"

QELTVisualizationPointsArray::QELTVisualizationPointsArray() = default;
QELTVisualizationPointsArray::~QELTVisualizationPointsArray() = default;
QELT_VIS_DEFINE_HANDLE(QELTVisualizationPointsArrayHandle);
