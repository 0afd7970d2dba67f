/*
 * Defines the capture array's empty constructor, defaulted destructor and handle.
 */
#include "QELTVisualizationCaptureArray.h"

QELTVisualizationCaptureArray::QELTVisualizationCaptureArray() {}
QELTVisualizationCaptureArray::~QELTVisualizationCaptureArray() = default;
QELT_VIS_DEFINE_HANDLE(QELTVisualizationCaptureArrayHandle);
