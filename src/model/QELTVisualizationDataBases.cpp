/*
 * Supplies constructors and destructors for the data array and the data primitive, both starting
 * with no counted reference.
 */
#include "QELTVisualizationDataArray.h"
#include "QELTVisualizationDataPrimitive.h"

QELTVisualizationDataArray::QELTVisualizationDataArray() : QELTReferenceCount(0) {}
QELTVisualizationDataArray::~QELTVisualizationDataArray() = default;

QELTVisualizationDataPrimitive::QELTVisualizationDataPrimitive() : QELTReferenceCount(0) {}
QELTVisualizationDataPrimitive::~QELTVisualizationDataPrimitive() = default;
