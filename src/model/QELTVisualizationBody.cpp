/*
 * Starts bodies at reference count zero, routes their allocation through the object pool and names
 * the body kinds.
 */
#include "QELTVisualizationBody.h"

#include "model/QELTPooledAllocation.h"

QELTVisualizationBody::QELTVisualizationBody() : QELTReferenceCount(0) {}
QELTVisualizationBody::~QELTVisualizationBody() = default;
// Derived bodies inherit these operators unless they declare their own.
QELT_VIS_DEFINE_POOLED_ALLOCATION(QELTVisualizationBody)

const QELTString QELTVisualizationBody::QELT_VIS_BODY_MESH(u"QELTVisualizationMeshBody");
const QELTString QELTVisualizationBody::QELT_VIS_BODY_PMI(u"QELTVisualizationPMIBody");
const QELTString QELTVisualizationBody::QELT_VIS_BODY_POINT(u"QELTVisualizationPointBody");
const QELTString QELTVisualizationBody::QELT_VIS_BODY_WIRE(u"QELTVisualizationWireBody");
