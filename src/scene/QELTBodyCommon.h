/*
 * Generates, through one macro, the methods with which a body answers for its type name, display
 * name, entity ID, PID and geometry type. The definitions are not inline, so a class must expand
 * the macro in exactly one source file, at a scope where its methods can be defined. Getters
 * assign the output before they report, so a failing GetEntityID still overwrites the caller's
 * pointer with null. SetEntityID refuses null and keeps the previous ID, while the other setters
 * take any value. IsPart, IsConstruction and IsZRACG compare the same field, so changing the
 * geometry type changes all their answers at once.
 */
#ifndef QELT_SRC_SCENE_BODY_COMMON_H
#define QELT_SRC_SCENE_BODY_COMMON_H

// The operations that the mesh, wire and point bodies answer the same way. The bodies derive from
// unrelated interfaces, so they share one macro rather than a base class.

#include "QELTCountedList.h"
#include "QELTVisualizationBody.h"
#include "QELTBase.h"

namespace qelt_scene {
// Backs both GetDisplayName and GetPID, so the two treat a missing string alike. A stored "Lid" is
// copied out with QELT_S_OK because its length is 3; an empty string is copied out as well, but
// with QELT_E_FAIL. The function must stay inline because it is defined in a header that several
// source files can include.
inline QELTResult CopyOutString(const QELTString& stored, QELTString& out) {
  // Copied before the length is looked at, so on failure the caller holds an empty string and not
  // whatever out contained earlier.
  out = stored;
  // Only the length counts: a string of blanks is a success, and a string set to empty cannot be
  // told from one that was never set.
  return stored.length() > 0 ? QELT_S_OK : QELT_E_FAIL;
}
}  // namespace qelt_scene

// Defines the operations common to all body kinds for class Body, whose type name is typeName and
// whose fields are m_entityID, m_pid, m_displayName and m_geometryType.
#define QELT_SCENE_DEFINE_BODY_COMMON(Body, typeName)                                                                \
  QELTResult Body::GetType(QELTString& type) {                                                                       \
    type = typeName;                                                                                                 \
    return QELT_S_OK;                                                                                                \
  }                                                                                                                  \
  QELTResult Body::GetDisplayName(QELTString& name) const { return qelt_scene::CopyOutString(m_displayName, name); } \
  QELTResult Body::GetEntityID(QELTVisualizationEntityID*& id) {                                                     \
    id = m_entityID;                                                                                                 \
    return id != nullptr ? QELT_S_OK : QELT_E_FAIL;                                                                  \
  }                                                                                                                  \
  QELTResult Body::GetPID(QELTString& pid) const { return qelt_scene::CopyOutString(m_pid, pid); }                   \
  QELTVisualizationBody::VizGeometryType_t Body::GetGeometryType() const { return m_geometryType; }                  \
  bool Body::IsPart() const { return m_geometryType == VIZ_GEOMETRY_PART; }                                          \
  bool Body::IsConstruction() const { return m_geometryType == VIZ_GEOMETRY_CONSTRUCTION; }                          \
  bool Body::IsZRACG() const { return m_geometryType == VIZ_GEOMETRY_ZRACG; }                                        \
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
  }                                                                                                                  \
  QELTResult Body::SetGeometryType(VizGeometryType_t type) {                                                         \
    m_geometryType = type;                                                                                           \
    return QELT_S_OK;                                                                                                \
  }

#endif  // QELT_SRC_SCENE_BODY_COMMON_H
