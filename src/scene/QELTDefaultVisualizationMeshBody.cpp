#include "QELTDefaultVisualizationMeshBody.h"

#include "QELTBodyCommon.h"

QELT_VIS_DEFINE_HANDLE(QELTDefaultVisualizationMeshBodyHandle);

QELTDefaultVisualizationMeshBody::QELTDefaultVisualizationMeshBody() : m_geometryType(VIZ_GEOMETRY_UNDEFINED) {}

QELTDefaultVisualizationMeshBody::~QELTDefaultVisualizationMeshBody() {
  qelt_scene::ReleaseAllCounted(m_faces);
  qelt_scene::ReleaseAllCounted(m_edges);
}

QELT_SCENE_DEFINE_BODY_COMMON(QELTDefaultVisualizationMeshBody, QELT_VIS_BODY_MESH)

QELTResult QELTDefaultVisualizationMeshBody::GetFaceCount(int& count) const {
  count = m_faces.Count();
  return QELT_S_OK;
}

QELTResult QELTDefaultVisualizationMeshBody::GetFace(int index, QELTVisualizationMesh*& face) const {
  return qelt_scene::GetCountedAt(m_faces, index, face);
}

QELTResult QELTDefaultVisualizationMeshBody::GetEdgeCount(int& count) const {
  count = m_edges.Count();
  return QELT_S_OK;
}

QELTResult QELTDefaultVisualizationMeshBody::GetEdge(int index, QELTVisualizationWire*& edge) const {
  return qelt_scene::GetCountedAt(m_edges, index, edge);
}

QELTResult QELTDefaultVisualizationMeshBody::AddFace(QELTVisualizationMesh* face) {
  return qelt_scene::AddCounted(m_faces, face);
}

QELTResult QELTDefaultVisualizationMeshBody::AddEdge(QELTVisualizationWire* edge) {
  return qelt_scene::AddCounted(m_edges, edge);
}
