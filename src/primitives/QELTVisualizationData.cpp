/*
 * Gives the base constructor a count of 0, so whoever keeps a new object must raise a reference
 * first.
 */
#include "QELTVisualizationData.h"

QELTVisualizationData::QELTVisualizationData() : QELTReferenceCount(0) {}
QELTVisualizationData::~QELTVisualizationData() = default;
