#ifndef QELT_DEFAULT_VISUALIZATION_WIRE_H
#define QELT_DEFAULT_VISUALIZATION_WIRE_H

#include "QELTBase.h"
#include "QELTVisualizationColor.h"
#include "QELTVisualizationEntityID.h"
#include "QELTVisualizationExport.h"
#include "QELTVisualizationHandle.h"
#include "QELTVisualizationWire.h"

// Plain wire: color, entity identifier and PID, no geometry. It holds one
// reference to its color and to its entity identifier.
class QELT_VIS_API QELTDefaultVisualizationWire : public QELTVisualizationWire {
 public:
  QELTDefaultVisualizationWire();
  // Lets go of color and entity identifier.
  ~QELTDefaultVisualizationWire() override;

  // Writes QELTVisualizationData::QELT_VIS_DATA_WIRE; QELT_S_OK.
  QELTResult GetType(QELTString& type) override;
  QELTResult GetEntityID(QELTVisualizationEntityID*& id) override;
  QELTResult GetPID(QELTString& pid) const override;
  // Writes null; always QELT_E_NOT_IMPLEMENTED.
  QELTResult GetPoints(QELTVisualizationPointsArray*& points) const override;
  // Writes null and null; always QELT_E_NOT_IMPLEMENTED.
  QELTResult GetLineDefinition(QELTVisualizationLineDefinitionArray*& lineDefinition,
                               QELTVisualizationColor*& color) const override;

  // Holds `id` in place of the previous identifier. QELT_E_INVALID_ARGUMENT
  // for null (nothing changes).
  virtual QELTResult SetEntityID(QELTVisualizationEntityID* id);
  // Holds `color` in place of the previous color. QELT_E_INVALID_ARGUMENT for
  // null (nothing changes).
  virtual QELTResult SetWireColor(QELTVisualizationColor* color);
  // Stores a copy, empty strings included; QELT_S_OK.
  virtual QELTResult SetPID(const QELTString& pid);

 protected:
  // True when no color is held.
  bool CheckAddColor() const;
  // True when no entity identifier is held.
  bool CheckAddEntityID() const;
  void CleanUpColor();
  void CleanUpEntityID();

  QELTVisualizationColorHandle m_color;
  QELTVisualizationEntityIDHandle m_entityID;
  QELTString m_pid;
};

QELT_VIS_DECLARE_HANDLE(QELTDefaultVisualizationWireHandle, QELTDefaultVisualizationWire);

#endif  // QELT_DEFAULT_VISUALIZATION_WIRE_H
