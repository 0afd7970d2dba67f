#ifndef QELT_DEFAULT_VISUALIZATION_MESH_H
#define QELT_DEFAULT_VISUALIZATION_MESH_H

#include "QELTBase.h"
#include "QELTVisualizationColor.h"
#include "QELTVisualizationEntityID.h"
#include "QELTVisualizationExport.h"
#include "QELTVisualizationHandle.h"
#include "QELTVisualizationMesh.h"

class QELTDefaultVisualizationPoints;

// Mesh that producers fill once, in one all-or-nothing SetMeshData. The
// arrays are shared with the caller, never copied; the mesh holds one
// reference to each array, to its color and to its entity identifier.
class QELT_VIS_API QELTDefaultVisualizationMesh : public QELTVisualizationMesh {
 public:
  QELTDefaultVisualizationMesh();
  // Releases, in order, the point set (and with it the points array), the
  // normals, the tessellation, the color and the entity identifier.
  ~QELTDefaultVisualizationMesh() override;
  // Copying would give two meshes one uncounted reference to each array.
  QELTDefaultVisualizationMesh(const QELTDefaultVisualizationMesh&) = delete;
  QELTDefaultVisualizationMesh& operator=(const QELTDefaultVisualizationMesh&) = delete;

  // Writes QELTVisualizationData::QELT_VIS_DATA_MESH; QELT_S_OK.
  QELTResult GetType(QELTString& type) override;
  QELTResult GetEntityID(QELTVisualizationEntityID*& id) override;
  QELTResult GetPID(QELTString& pid) const override;
  QELTResult GetPoints(QELTVisualizationPointsArray*& points) const override;
  QELTResult GetNormals(QELTVisualizationNormalsArray*& normals) const override;
  QELTResult GetMeshDefinition(QELTVisualizationTessellationArray*& tessellation,
                               QELTVisualizationColor*& color) const override;
  QELTResult GetSolid(bool& solid) const override;

  // Holds `id` in place of the previous identifier. QELT_E_INVALID_ARGUMENT
  // for null (nothing changes).
  virtual QELTResult SetEntityID(QELTVisualizationEntityID* id);
  // Takes points, normals and tessellation (each raised by one) and then sets
  // color and entity identifier through SetMeshColor and SetEntityID; a null
  // color or identifier leaves that member unset. QELT_E_INVALID_ARGUMENT when
  // an array is null; QELT_E_FAIL when anything was set before (the mesh takes
  // its data once) or the point set refused the points, in which case the
  // mesh is empty again. Nothing changes on the argument or state failures.
  virtual QELTResult SetMeshData(QELTVisualizationPointsArray* points, QELTVisualizationNormalsArray* normals,
                                 QELTVisualizationTessellationArray* tessellation, QELTVisualizationColor* color,
                                 QELTVisualizationEntityID* id);
  // Holds `color` in place of the previous color. QELT_E_INVALID_ARGUMENT for
  // null (nothing changes).
  virtual QELTResult SetMeshColor(QELTVisualizationColor* color);
  // Stores a copy, empty strings included; QELT_S_OK.
  virtual QELTResult SetPID(const QELTString& pid);
  // Stores the flag; QELT_S_OK.
  virtual QELTResult SetSolid(const bool& solid);

 private:
  bool CheckAddPoints() const;
  bool CheckAddNormals() const;
  bool CheckAddTessellation() const;
  bool CheckAddColor() const;
  bool CheckAddEntityID() const;
  bool CheckAddData() const;
  void CleanUpPoints();
  void CleanUpNormals();
  void CleanUpTessellation();
  void CleanUpColor();
  void CleanUpEntityID();

  // Internal holder of the points array, counted by hand; created by the data
  // setter, so null before it (or when its creation failed).
  QELTDefaultVisualizationPoints* m_pointSet;
  // Counted by hand.
  QELTVisualizationNormalsArray* m_normals;
  // Counted by hand.
  QELTVisualizationTessellationArray* m_tessellation;
  QELTVisualizationColorHandle m_color;
  QELTVisualizationEntityIDHandle m_entityID;
  QELTString m_pid;
  bool m_solid;
};

QELT_VIS_DECLARE_HANDLE(QELTDefaultVisualizationMeshHandle, QELTDefaultVisualizationMesh);

#endif  // QELT_DEFAULT_VISUALIZATION_MESH_H
