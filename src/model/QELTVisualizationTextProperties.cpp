/*
 * Defines the defaulted constructor and destructor of text properties, and their handle.
 */
#include "QELTVisualizationTextProperties.h"

QELTVisualizationTextProperties::QELTVisualizationTextProperties() = default;
QELTVisualizationTextProperties::~QELTVisualizationTextProperties() = default;
QELT_VIS_DEFINE_HANDLE(QELTVisualizationTextPropertiesHandle);
