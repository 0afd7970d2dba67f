#ifndef QELT_VISUALIZATION_WIRE_H
#define QELT_VISUALIZATION_WIRE_H

#include "QELTBase.h"
#include "QELTVisualizationData.h"
#include "QELTVisualizationExport.h"
#include "QELTVisualizationHandle.h"

class QELTVisualizationColor;
class QELTVisualizationLineDefinitionArray;
class QELTVisualizationPointsArray;

// A curve-like primitive: an edge, a member of a wire body or a stroke of an
// annotation. GetType tells a plain wire (no geometry) from a polyline. Every
// object handed out is borrowed.
class QELT_VIS_API QELTVisualizationWire : public QELTVisualizationData {
 public:
  QELTVisualizationWire();
  ~QELTVisualizationWire() override;

  // Writes null first, then the points array when the wire has one.
  // QELT_E_FAIL when it has none; QELT_E_NOT_IMPLEMENTED for a plain wire.
  virtual QELTResult GetPoints(QELTVisualizationPointsArray*& points) const = 0;
  // Writes null and null first, then the line definition and the color when
  // the wire holds both. QELT_E_FAIL when either is missing;
  // QELT_E_NOT_IMPLEMENTED for a plain wire.
  virtual QELTResult GetLineDefinition(QELTVisualizationLineDefinitionArray*& lineDefinition,
                                       QELTVisualizationColor*& color) const = 0;
};

QELT_VIS_DECLARE_HANDLE(QELTVisualizationWireHandle, QELTVisualizationWire);

#endif  // QELT_VISUALIZATION_WIRE_H
