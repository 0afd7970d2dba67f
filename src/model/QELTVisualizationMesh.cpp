/*
 * Defines the mesh's defaulted constructor and destructor, and its handle.
 */
#include "QELTVisualizationMesh.h"

QELTVisualizationMesh::QELTVisualizationMesh() = default;
QELTVisualizationMesh::~QELTVisualizationMesh() = default;
QELT_VIS_DEFINE_HANDLE(QELTVisualizationMeshHandle);
