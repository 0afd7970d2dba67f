#ifndef QELT_SRC_MODEL_BODY_COMMON_H
#define QELT_SRC_MODEL_BODY_COMMON_H

// The operations that the mesh, wire, point and PMI bodies answer the same way. The bodies derive
// from unrelated interfaces, so they share macros rather than a base class.

#include "QELTBase.h"
#include "QELTVisualizationBody.h"
#include "QELTVisualizationEntityID.h"

namespace qelt_model {
// Copies the stored string out; QELT_E_FAIL when it is empty.
inline QELTResult CopyOutString(const QELTString& stored, QELTString& out) {
  out = stored;
  return stored.length() > 0 ? QELT_S_OK : QELT_E_FAIL;
}
}  // namespace qelt_model

// Defines the type, display name, entity identifier and PID operations of class Body, whose type
// name is typeName and whose fields are m_entityID, m_pid and m_displayName.
#define QELT_MODEL_DEFINE_BODY_IDENTITY(Body, typeName)                                                              \
  QELTResult Body::GetType(QELTString& type) {                                                                       \
    type = typeName;                                                                                                 \
    return QELT_S_OK;                                                                                                \
  }                                                                                                                  \
  QELTResult Body::GetDisplayName(QELTString& name) const { return qelt_model::CopyOutString(m_displayName, name); } \
  QELTResult Body::GetEntityID(QELTVisualizationEntityID*& id) {                                                     \
    id = m_entityID;                                                                                                 \
    return id != nullptr ? QELT_S_OK : QELT_E_FAIL;                                                                  \
  }                                                                                                                  \
  QELTResult Body::GetPID(QELTString& pid) const { return qelt_model::CopyOutString(m_pid, pid); }                   \
  QELTResult Body::SetDisplayName(const QELTString& name) {                                                          \
    m_displayName = name;                                                                                            \
    return QELT_S_OK;                                                                                                \
  }                                                                                                                  \
  QELTResult Body::SetEntityID(QELTVisualizationEntityID* id) {                                                      \
    if (id == nullptr) return QELT_E_INVALID_ARGUMENT;                                                               \
    m_entityID = QELTVisualizationEntityIDHandle(id);                                                                \
    return QELT_S_OK;                                                                                                \
  }                                                                                                                  \
  QELTResult Body::SetPID(const QELTString& pid) {                                                                   \
    m_pid = pid;                                                                                                     \
    return QELT_S_OK;                                                                                                \
  }

// Defines the geometry type operations of a body that stores any type it is given in
// m_geometryType (the PMI body has none and defines its own).
#define QELT_MODEL_DEFINE_BODY_GEOMETRY_TYPE(Body)                                                  \
  QELTVisualizationBody::VizGeometryType_t Body::GetGeometryType() const { return m_geometryType; } \
  bool Body::IsPart() const { return m_geometryType == VIZ_GEOMETRY_PART; }                         \
  bool Body::IsConstruction() const { return m_geometryType == VIZ_GEOMETRY_CONSTRUCTION; }         \
  bool Body::IsZRACG() const { return m_geometryType == VIZ_GEOMETRY_ZRACG; }                       \
  QELTResult Body::SetGeometryType(VizGeometryType_t type) {                                        \
    m_geometryType = type;                                                                          \
    return QELT_S_OK;                                                                               \
  }

#endif  // QELT_SRC_MODEL_BODY_COMMON_H
