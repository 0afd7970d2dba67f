/*
 * Defines the value that marks a color component as undefined.
 */
#include "QELTVisualizationColor.h"

const unsigned short QELTVisualizationColor::QELT_VIS_COLOR_UNDEFINED = 256;
