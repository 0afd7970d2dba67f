#ifndef QELT_DEFAULT_VISUALIZATION_POINT_BODY_H
#define QELT_DEFAULT_VISUALIZATION_POINT_BODY_H

#include "QELTVisualizationPointBody.h"

// Holds one reference on each list element and on its entity identifier; lists only grow.
class QELT_VIS_API QELTDefaultVisualizationPointBody : public QELTVisualizationPointBody {
 public:
  // Empty lists, strings and identifier; geometry type VIZ_GEOMETRY_UNDEFINED; count 0.
  QELTDefaultVisualizationPointBody();
  // Releases every list element (one reference per appearance), then the identifier.
  virtual ~QELTDefaultVisualizationPointBody();

  QELTResult GetType(QELTString& type) override;
  QELTResult GetDisplayName(QELTString& name) const override;
  QELTResult GetEntityID(QELTVisualizationEntityID*& id) override;
  QELTResult GetPID(QELTString& pid) const override;
  VizGeometryType_t GetGeometryType() const override;
  bool IsPart() const override;
  bool IsConstruction() const override;
  bool IsZRACG() const override;
  QELTResult GetPointSetCount(int& count) const override;
  QELTResult GetPointSet(int index, QELTVisualizationPoints*& pointSet) override;

  // Stores a copy (empty allowed). QELT_S_OK.
  virtual QELTResult SetDisplayName(const QELTString& name);
  // Null gives QELT_E_INVALID_ARGUMENT and keeps the held identifier; otherwise holds id from
  // now on (releasing the previous one), QELT_S_OK.
  virtual QELTResult SetEntityID(QELTVisualizationEntityID* id);
  // Each Add... appends the element and raises its count (repeats allowed), QELT_S_OK. Null gives
  // QELT_E_INVALID_ARGUMENT; a list that cannot grow gives QELT_E_FAIL; both take no reference.
  virtual QELTResult AddPointSet(QELTVisualizationPoints* pointSet);
  // Stores a copy (empty allowed). QELT_S_OK.
  virtual QELTResult SetPID(const QELTString& pid);
  // Stores any value, unchecked. QELT_S_OK.
  virtual QELTResult SetGeometryType(VizGeometryType_t type);

 private:
  QELTDefaultVisualizationPointBody(const QELTDefaultVisualizationPointBody&) = delete;
  QELTDefaultVisualizationPointBody& operator=(const QELTDefaultVisualizationPointBody&) = delete;

  QELTDynamicArray<QELTVisualizationPoints*> m_pointSets;
  QELTVisualizationEntityIDHandle m_entityID;
  QELTString m_pid;
  QELTString m_displayName;
  VizGeometryType_t m_geometryType;
};

QELT_VIS_DECLARE_HANDLE(QELTDefaultVisualizationPointBodyHandle, QELTDefaultVisualizationPointBody);

#endif  // QELT_DEFAULT_VISUALIZATION_POINT_BODY_H
