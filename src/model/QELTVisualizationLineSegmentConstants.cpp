/*
 * Defines the absolute tolerance used in line segment comparisons.
 */
#include "QELTVisualizationLineSegment.h"

const double QELTVisualizationLineSegment::QELT_VIS_LINE_SEG_TOL = 0.0001;
