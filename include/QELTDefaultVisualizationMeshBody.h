#ifndef QELT_DEFAULT_VISUALIZATION_MESH_BODY_H
#define QELT_DEFAULT_VISUALIZATION_MESH_BODY_H

#include "QELTVisualizationMeshBody.h"

// Holds one reference on each list element and on its entity identifier; lists only grow.
class QELT_VIS_API QELTDefaultVisualizationMeshBody : public QELTVisualizationMeshBody {
 public:
  // Empty lists, strings and identifier; geometry type VIZ_GEOMETRY_UNDEFINED; count 0.
  QELTDefaultVisualizationMeshBody();
  // Releases every list element (one reference per appearance), then the identifier.
  virtual ~QELTDefaultVisualizationMeshBody();

  QELTResult GetType(QELTString& type) override;
  QELTResult GetDisplayName(QELTString& name) const override;
  QELTResult GetEntityID(QELTVisualizationEntityID*& id) override;
  QELTResult GetPID(QELTString& pid) const override;
  VizGeometryType_t GetGeometryType() const override;
  bool IsPart() const override;
  bool IsConstruction() const override;
  bool IsZRACG() const override;
  QELTResult GetFaceCount(int& count) const override;
  QELTResult GetFace(int index, QELTVisualizationMesh*& face) const override;
  QELTResult GetEdgeCount(int& count) const override;
  QELTResult GetEdge(int index, QELTVisualizationWire*& edge) const override;

  // Stores a copy (empty allowed). QELT_S_OK.
  virtual QELTResult SetDisplayName(const QELTString& name);
  // Null gives QELT_E_INVALID_ARGUMENT and keeps the held identifier; otherwise holds id from
  // now on (releasing the previous one), QELT_S_OK.
  virtual QELTResult SetEntityID(QELTVisualizationEntityID* id);
  // Each Add... appends the element and raises its count (repeats allowed), QELT_S_OK. Null gives
  // QELT_E_INVALID_ARGUMENT; a list that cannot grow gives QELT_E_FAIL; both take no reference.
  virtual QELTResult AddFace(QELTVisualizationMesh* face);
  virtual QELTResult AddEdge(QELTVisualizationWire* edge);
  // Stores a copy (empty allowed). QELT_S_OK.
  virtual QELTResult SetPID(const QELTString& pid);
  // Stores any value, unchecked. QELT_S_OK.
  virtual QELTResult SetGeometryType(VizGeometryType_t type);

 private:
  QELTDefaultVisualizationMeshBody(const QELTDefaultVisualizationMeshBody&) = delete;
  QELTDefaultVisualizationMeshBody& operator=(const QELTDefaultVisualizationMeshBody&) = delete;

  QELTDynamicArray<QELTVisualizationMesh*> m_faces;
  QELTDynamicArray<QELTVisualizationWire*> m_edges;
  QELTVisualizationEntityIDHandle m_entityID;
  QELTString m_pid;
  QELTString m_displayName;
  VizGeometryType_t m_geometryType;
};

QELT_VIS_DECLARE_HANDLE(QELTDefaultVisualizationMeshBodyHandle, QELTDefaultVisualizationMeshBody);

#endif  // QELT_DEFAULT_VISUALIZATION_MESH_BODY_H
