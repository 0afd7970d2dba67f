#ifndef QELT_VISUALIZATION_DATA_H
#define QELT_VISUALIZATION_DATA_H

#include "QELTBase.h"
#include "QELTVisualizationExport.h"
#include "QELTVisualizationPooledAllocation.h"

class QELTVisualizationEntityID;

// Base of every visualization data primitive: mesh, point set, wire,
// polyline and text.
class QELT_VIS_API QELTVisualizationData : public QELTReferenceCount {
 public:
  // The type names that GetType writes, one per kind of primitive.
  static const QELTString QELT_VIS_DATA_MESH;
  static const QELTString QELT_VIS_DATA_POINTS;
  static const QELTString QELT_VIS_DATA_POLYLINE;
  static const QELTString QELT_VIS_DATA_TEXT;
  static const QELTString QELT_VIS_DATA_WIRE;

  QELTVisualizationData();
  ~QELTVisualizationData() override;

  QELT_VIS_DECLARE_POOLED_ALLOCATION()

  // Writes the primitive's type name, one of the QELT_VIS_DATA_ constants.
  virtual QELTResult GetType(QELTString& type) = 0;
  // Writes the entity identifier (borrowed) or null; QELT_E_FAIL for null.
  virtual QELTResult GetEntityID(QELTVisualizationEntityID*& id) = 0;
  // Writes a copy of the PID; QELT_E_FAIL when it is empty.
  virtual QELTResult GetPID(QELTString& pid) const = 0;
};

#endif  // QELT_VISUALIZATION_DATA_H
