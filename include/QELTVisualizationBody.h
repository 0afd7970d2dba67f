#ifndef QELT_VISUALIZATION_BODY_H
#define QELT_VISUALIZATION_BODY_H

#include <cstdint>

#include "QELTVisualizationExport.h"
#include "QELTVisualizationPooledAllocation.h"
#include "QELTVisualizationEntityID.h"
#include "QELTBase.h"

// What every body kind (mesh, wire, point, PMI) answers.
class QELT_VIS_API QELTVisualizationBody : public QELTReferenceCount {
 public:
  enum VizGeometryType_t : int32_t {
    VIZ_GEOMETRY_UNDEFINED = 0,
    VIZ_GEOMETRY_PART = 1,
    VIZ_GEOMETRY_CONSTRUCTION = 2,
    VIZ_GEOMETRY_ZRACG = 3
  };

  static const QELTString QELT_VIS_BODY_MESH;   // "QELTVisualizationMeshBody"
  static const QELTString QELT_VIS_BODY_PMI;    // "QELTVisualizationPMIBody"
  static const QELTString QELT_VIS_BODY_POINT;  // "QELTVisualizationPointBody"
  static const QELTString QELT_VIS_BODY_WIRE;   // "QELTVisualizationWireBody"

  QELTVisualizationBody();
  virtual ~QELTVisualizationBody();

  QELT_VIS_DECLARE_POOLED_ALLOCATION()

  // Writes the body kind's QELT_VIS_BODY_ constant. QELT_S_OK.
  virtual QELTResult GetType(QELTString& type) = 0;
  // Writes a copy of the display name. QELT_S_OK when it is not empty, else QELT_E_FAIL.
  virtual QELTResult GetDisplayName(QELTString& name) const = 0;
  // Writes the held identifier (borrowed, count unchanged) or null. QELT_S_OK when not null, else
  // QELT_E_FAIL.
  virtual QELTResult GetEntityID(QELTVisualizationEntityID*& id) = 0;
  // Writes a copy of the PID. QELT_S_OK when it is not empty, else QELT_E_FAIL.
  virtual QELTResult GetPID(QELTString& pid) const = 0;
  // The stored geometry type, any value; a new body has VIZ_GEOMETRY_UNDEFINED.
  virtual VizGeometryType_t GetGeometryType() const = 0;
  // The stored type equals VIZ_GEOMETRY_PART, _CONSTRUCTION, _ZRACG respectively.
  virtual bool IsPart() const = 0;
  virtual bool IsConstruction() const = 0;
  virtual bool IsZRACG() const = 0;
};

#endif  // QELT_VISUALIZATION_BODY_H
