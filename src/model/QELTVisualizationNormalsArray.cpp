/*
 * Defines the normals array's defaulted constructor and destructor, and its handle.
 */
#include "QELTVisualizationNormalsArray.h"

QELTVisualizationNormalsArray::QELTVisualizationNormalsArray() = default;
QELTVisualizationNormalsArray::~QELTVisualizationNormalsArray() = default;
QELT_VIS_DEFINE_HANDLE(QELTVisualizationNormalsArrayHandle);
