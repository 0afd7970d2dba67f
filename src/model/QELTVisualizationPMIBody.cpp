/*
 * Defines the PMI body's defaulted constructor, destructor and handle.
 */
#include "QELTVisualizationPMIBody.h"

QELTVisualizationPMIBody::QELTVisualizationPMIBody() = default;
QELTVisualizationPMIBody::~QELTVisualizationPMIBody() = default;
QELT_VIS_DEFINE_HANDLE(QELTVisualizationPMIBodyHandle);
