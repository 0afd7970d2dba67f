#include "QELTVisualizationDataArray.h"

QELTVisualizationDataArray::QELTVisualizationDataArray() : QELTReferenceCount(0) {}
QELTVisualizationDataArray::~QELTVisualizationDataArray() = default;
