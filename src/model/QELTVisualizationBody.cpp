#include "QELTVisualizationBody.h"

QELTVisualizationBody::QELTVisualizationBody() : QELTReferenceCount(0) {}
QELTVisualizationBody::~QELTVisualizationBody() = default;

const QELTString QELTVisualizationBody::QELT_VIS_BODY_MESH(u"QELTVisualizationMeshBody");
const QELTString QELTVisualizationBody::QELT_VIS_BODY_PMI(u"QELTVisualizationPMIBody");
const QELTString QELTVisualizationBody::QELT_VIS_BODY_POINT(u"QELTVisualizationPointBody");
const QELTString QELTVisualizationBody::QELT_VIS_BODY_WIRE(u"QELTVisualizationWireBody");
