/*
 * Defines the view array's empty constructor, defaulted destructor and handle.
 */
#include "QELTVisualizationViewArray.h"

QELTVisualizationViewArray::QELTVisualizationViewArray() {}
QELTVisualizationViewArray::~QELTVisualizationViewArray() = default;
QELT_VIS_DEFINE_HANDLE(QELTVisualizationViewArrayHandle);
