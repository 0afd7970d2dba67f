/*
 * Defines the bounding volume's defaulted constructor and destructor, and its handle.
 */
#include "QELTVisualizationBoundingVolume.h"

QELTVisualizationBoundingVolume::QELTVisualizationBoundingVolume() = default;
QELTVisualizationBoundingVolume::~QELTVisualizationBoundingVolume() = default;
QELT_VIS_DEFINE_HANDLE(QELTVisualizationBoundingVolumeHandle);
