/*
 * Defines the mesh body's defaulted constructor, destructor and handle.
 */
#include "QELTVisualizationMeshBody.h"

QELTVisualizationMeshBody::QELTVisualizationMeshBody() = default;
QELTVisualizationMeshBody::~QELTVisualizationMeshBody() = default;
QELT_VIS_DEFINE_HANDLE(QELTVisualizationMeshBodyHandle);
