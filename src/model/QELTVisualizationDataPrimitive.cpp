/*
 * Starts a data primitive with a reference count of zero.
 */
#include "QELTVisualizationDataPrimitive.h"

QELTVisualizationDataPrimitive::QELTVisualizationDataPrimitive() : QELTReferenceCount(0) {}
QELTVisualizationDataPrimitive::~QELTVisualizationDataPrimitive() = default;
