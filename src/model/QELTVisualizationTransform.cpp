/*
 * Defines the defaulted constructor and destructor of the transform.
 */
#include "QELTVisualizationTransform.h"

QELTVisualizationTransform::QELTVisualizationTransform() = default;
QELTVisualizationTransform::~QELTVisualizationTransform() = default;
