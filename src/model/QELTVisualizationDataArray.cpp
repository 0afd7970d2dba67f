/*
 * Starts data arrays at reference count zero and allocates them from the object pool.
 */
#include "QELTVisualizationDataArray.h"

#include "model/QELTPooledAllocation.h"

QELTVisualizationDataArray::QELTVisualizationDataArray() : QELTReferenceCount(0) {}
QELTVisualizationDataArray::~QELTVisualizationDataArray() = default;
QELT_VIS_DEFINE_POOLED_ALLOCATION(QELTVisualizationDataArray)
