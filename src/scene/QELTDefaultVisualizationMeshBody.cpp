/*
 * Represents a body as two separate lists, faces and edges, each in the order of adding and read
 * back by index. Adding goes through AddCounted and the destructor hands both lists to
 * ReleaseAllCounted, so a pointer must not enter a list by another route or the counts would no
 * longer balance.
 */
#include "QELTDefaultVisualizationMeshBody.h"

#include "model/QELTBodyCommon.h"
#include "model/QELTCountedList.h"

QELT_VIS_DEFINE_HANDLE(QELTDefaultVisualizationMeshBodyHandle);

QELTDefaultVisualizationMeshBody::QELTDefaultVisualizationMeshBody() : m_geometryType(VIZ_GEOMETRY_UNDEFINED) {}

QELTDefaultVisualizationMeshBody::~QELTDefaultVisualizationMeshBody() {
  // Each list needs its own call, because a face and an edge are counted independently; a new
  // counted list in this class would have to be released here too.
  qelt_model::ReleaseAllCounted(m_faces);
  qelt_model::ReleaseAllCounted(m_edges);
}

QELT_MODEL_DEFINE_BODY_IDENTITY(QELTDefaultVisualizationMeshBody, QELT_VIS_BODY_MESH)
QELT_MODEL_DEFINE_BODY_GEOMETRY_TYPE(QELTDefaultVisualizationMeshBody)

QELTResult QELTDefaultVisualizationMeshBody::GetFaceCount(int& count) const {
  count = m_faces.Count();
  return QELT_S_OK;
}

QELTResult QELTDefaultVisualizationMeshBody::GetFace(int index, QELTVisualizationMesh*& face) const {
  return qelt_model::GetCountedAt(m_faces, index, face);
}

QELTResult QELTDefaultVisualizationMeshBody::GetEdgeCount(int& count) const {
  count = m_edges.Count();
  return QELT_S_OK;
}

QELTResult QELTDefaultVisualizationMeshBody::GetEdge(int index, QELTVisualizationWire*& edge) const {
  return qelt_model::GetCountedAt(m_edges, index, edge);
}

QELTResult QELTDefaultVisualizationMeshBody::AddFace(QELTVisualizationMesh* face) {
  return qelt_model::AddCounted(m_faces, face);
}

QELTResult QELTDefaultVisualizationMeshBody::AddEdge(QELTVisualizationWire* edge) {
  return qelt_model::AddCounted(m_edges, edge);
}
