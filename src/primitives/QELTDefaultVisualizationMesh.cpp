/*
 * Stores one tessellated mesh: points, normals and tessellation, with an optional color and entity
 * identifier. SetMeshData fills an empty object in one go; the CheckAdd methods tell whether a
 * slot is still free, and one occupied slot refuses the whole call. The getters then hand out what
 * is held, and the CleanUp methods empty the slots, both on destruction and when the points cannot
 * be held. Because a color or identifier set beforehand also occupies its slot, SetMeshColor and
 * SetEntityID belong after SetMeshData.
 */
#include "QELTDefaultVisualizationMesh.h"

#include "model/QELTCountedMember.h"
#include "QELTDefaultVisualizationPoints.h"
#include "QELTInternalPointSet.h"
#include "QELTVisualizationNormalsArray.h"
#include "QELTVisualizationPointsArray.h"
#include "QELTVisualizationTessellationArray.h"

QELTDefaultVisualizationMesh::QELTDefaultVisualizationMesh()
    : m_pointSet(nullptr), m_normals(nullptr), m_tessellation(nullptr), m_solid(false) {}

QELTDefaultVisualizationMesh::~QELTDefaultVisualizationMesh() {
  CleanUpPoints();
  CleanUpNormals();
  CleanUpTessellation();
  CleanUpColor();
  CleanUpEntityID();
}

QELTResult QELTDefaultVisualizationMesh::GetType(QELTString& type) {
  type = QELTVisualizationData::QELT_VIS_DATA_MESH;
  return QELT_S_OK;
}

QELTResult QELTDefaultVisualizationMesh::GetEntityID(QELTVisualizationEntityID*& id) {
  id = m_entityID;
  // An identifier is optional, so a failure here may simply mean that none was set.
  return id ? QELT_S_OK : QELT_E_FAIL;
}

QELTResult QELTDefaultVisualizationMesh::GetPID(QELTString& pid) const {
  pid = m_pid;
  // An empty PID counts as unset: pid is still overwritten, but the result is QELT_E_FAIL.
  return pid.length() > 0 ? QELT_S_OK : QELT_E_FAIL;
}

QELTResult QELTDefaultVisualizationMesh::GetPoints(QELTVisualizationPointsArray*& points) const {
  return qelt_primitives::GetPoints(m_pointSet, points);
}

QELTResult QELTDefaultVisualizationMesh::GetNormals(QELTVisualizationNormalsArray*& normals) const {
  normals = m_normals;
  return normals ? QELT_S_OK : QELT_E_FAIL;
}

// Color is optional in a mesh: success with a null color is a valid result, and callers must test
// the color separately. Both outputs are cleared first, so a failed call leaves no stale pointers
// behind.
QELTResult QELTDefaultVisualizationMesh::GetMeshDefinition(QELTVisualizationTessellationArray*& tessellation,
                                                           QELTVisualizationColor*& color) const {
  tessellation = nullptr;
  color = nullptr;
  if (!m_tessellation) return QELT_E_FAIL;
  tessellation = m_tessellation;
  color = m_color;
  return QELT_S_OK;
}

QELTResult QELTDefaultVisualizationMesh::GetSolid(bool& solid) const {
  solid = m_solid;
  return QELT_S_OK;
}

QELTResult QELTDefaultVisualizationMesh::SetEntityID(QELTVisualizationEntityID* id) {
  // Null is refused rather than taken as a request to clear; CleanUpEntityID does that.
  if (!id) return QELT_E_INVALID_ARGUMENT;
  m_entityID = QELTVisualizationEntityIDHandle(id);
  return QELT_S_OK;
}

QELTResult QELTDefaultVisualizationMesh::SetMeshData(QELTVisualizationPointsArray* points,
                                                     QELTVisualizationNormalsArray* normals,
                                                     QELTVisualizationTessellationArray* tessellation,
                                                     QELTVisualizationColor* color, QELTVisualizationEntityID* id) {
  if (!points || !normals || !tessellation) return QELT_E_INVALID_ARGUMENT;
  // The slots are checked before the first is filled, so a refusal here changes nothing.
  if (!CheckAddData()) return QELT_E_FAIL;
  // Holding the points is the one step whose failure is checked, so it runs before the normals and
  // tessellation are taken.
  if (qelt_primitives::HoldPoints(m_pointSet, points) != QELT_S_OK) {
    CleanUpNormals();
    CleanUpTessellation();
    CleanUpColor();
    CleanUpEntityID();
    return QELT_E_FAIL;
  }
  qelt_model::Hold(m_normals, normals);
  qelt_model::Hold(m_tessellation, tessellation);
  // A null color or identifier is refused by the setter and stays unset.
  SetMeshColor(color);
  SetEntityID(id);
  return QELT_S_OK;
}

QELTResult QELTDefaultVisualizationMesh::SetMeshColor(QELTVisualizationColor* color) {
  if (!color) return QELT_E_INVALID_ARGUMENT;
  m_color = QELTVisualizationColorHandle(color);
  return QELT_S_OK;
}

QELTResult QELTDefaultVisualizationMesh::SetPID(const QELTString& pid) {
  m_pid = pid;
  return QELT_S_OK;
}

QELTResult QELTDefaultVisualizationMesh::SetSolid(const bool& solid) {
  m_solid = solid;
  return QELT_S_OK;
}

bool QELTDefaultVisualizationMesh::CheckAddPoints() const { return qelt_primitives::CanTakePoints(m_pointSet); }

bool QELTDefaultVisualizationMesh::CheckAddNormals() const { return m_normals == nullptr; }

bool QELTDefaultVisualizationMesh::CheckAddTessellation() const { return m_tessellation == nullptr; }

bool QELTDefaultVisualizationMesh::CheckAddColor() const { return !m_color.IsValid(); }

bool QELTDefaultVisualizationMesh::CheckAddEntityID() const { return !m_entityID.IsValid(); }

bool QELTDefaultVisualizationMesh::CheckAddData() const {
  // The PID and the solid flag are not part of this check, so they can be set before or after the
  // mesh data.
  return CheckAddPoints() && CheckAddNormals() && CheckAddTessellation() && CheckAddColor() && CheckAddEntityID();
}

void QELTDefaultVisualizationMesh::CleanUpPoints() { qelt_model::Release(m_pointSet); }

void QELTDefaultVisualizationMesh::CleanUpNormals() { qelt_model::Release(m_normals); }

void QELTDefaultVisualizationMesh::CleanUpTessellation() { qelt_model::Release(m_tessellation); }

void QELTDefaultVisualizationMesh::CleanUpColor() { m_color = QELTVisualizationColorHandle(); }

void QELTDefaultVisualizationMesh::CleanUpEntityID() { m_entityID = QELTVisualizationEntityIDHandle(); }

QELT_VIS_DEFINE_HANDLE(QELTDefaultVisualizationMeshHandle);
