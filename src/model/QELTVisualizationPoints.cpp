/*
 * Defines the defaulted constructor, destructor and handle for points.
 */
#include "QELTVisualizationPoints.h"

QELTVisualizationPoints::QELTVisualizationPoints() = default;
QELTVisualizationPoints::~QELTVisualizationPoints() = default;
QELT_VIS_DEFINE_HANDLE(QELTVisualizationPointsHandle);
