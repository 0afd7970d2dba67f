/*
 * Defines the line definition array and its handle; a new array has no line format yet.
 */
#include "QELTVisualizationLineDefinitionArray.h"

QELTVisualizationLineDefinitionArray::QELTVisualizationLineDefinitionArray() : m_format(QELT_VIS_LINE_FORMAT_NONE) {}
QELTVisualizationLineDefinitionArray::~QELTVisualizationLineDefinitionArray() = default;
QELT_VIS_DEFINE_HANDLE(QELTVisualizationLineDefinitionArrayHandle);
