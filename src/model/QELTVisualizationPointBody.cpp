/*
 * Defines the point body's defaulted constructor and destructor, and its handle.
 */
#include "QELTVisualizationPointBody.h"

QELTVisualizationPointBody::QELTVisualizationPointBody() = default;
QELTVisualizationPointBody::~QELTVisualizationPointBody() = default;
QELT_VIS_DEFINE_HANDLE(QELTVisualizationPointBodyHandle);
