/*
 * Gives visualization attributes a starting reference count of zero and the texts that name the
 * attribute kinds.
 */
#include "QELTVisualizationAttribute.h"

QELTVisualizationAttribute::QELTVisualizationAttribute() : QELTReferenceCount(0) {}
QELTVisualizationAttribute::~QELTVisualizationAttribute() = default;

// These texts repeat the class names but are separate literals, so renaming a class leaves its
// text unchanged.
const QELTString QELTVisualizationAttribute::QELT_VIS_ATTR_BOUNDINGVOLUME(u"QELTVisualizationBoundingVolume");
const QELTString QELTVisualizationAttribute::QELT_VIS_ATTR_COLOR(u"QELTVisualizationColor");
const QELTString QELTVisualizationAttribute::QELT_VIS_ATTR_FONT(u"QELTVisualizationFont");
const QELTString QELTVisualizationAttribute::QELT_VIS_ATTR_HIDDEN(u"QELTVisualizationHidden");
const QELTString QELTVisualizationAttribute::QELT_VIS_ATTR_TRANSFORM(u"QELTVisualizationTransform");
