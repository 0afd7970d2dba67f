/*
 * Defines the defaulted constructor and destructor of the colors array.
 */
#include "QELTVisualizationColorsArray.h"

QELTVisualizationColorsArray::QELTVisualizationColorsArray() = default;
QELTVisualizationColorsArray::~QELTVisualizationColorsArray() = default;
