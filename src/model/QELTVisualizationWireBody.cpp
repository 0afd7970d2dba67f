/*
 * Gives the wire body type its constructor, destructor and handle.
 */
#include "QELTVisualizationWireBody.h"

QELTVisualizationWireBody::QELTVisualizationWireBody() = default;
QELTVisualizationWireBody::~QELTVisualizationWireBody() = default;
QELT_VIS_DEFINE_HANDLE(QELTVisualizationWireBodyHandle);
