#ifndef QELT_DEFAULT_VISUALIZATION_POLYLINE_H
#define QELT_DEFAULT_VISUALIZATION_POLYLINE_H

#include "QELTBase.h"
#include "QELTDefaultVisualizationWire.h"
#include "QELTVisualizationExport.h"
#include "QELTVisualizationHandle.h"

class QELTDefaultVisualizationPoints;

// Wire with geometry: a points array and a line definition, both shared with
// the caller and taken once, in one all-or-nothing SetPolylineData. It holds
// one reference to each.
class QELT_VIS_API QELTDefaultVisualizationPolyline : public QELTDefaultVisualizationWire {
 public:
  QELTDefaultVisualizationPolyline();
  // Releases the point set (and with it the points array), then the line
  // definition, then color and entity identifier.
  ~QELTDefaultVisualizationPolyline() override;
  // Copying would give two polylines one uncounted reference to each array.
  QELTDefaultVisualizationPolyline(const QELTDefaultVisualizationPolyline&) = delete;
  QELTDefaultVisualizationPolyline& operator=(const QELTDefaultVisualizationPolyline&) = delete;

  // Writes QELTVisualizationData::QELT_VIS_DATA_POLYLINE; QELT_S_OK.
  QELTResult GetType(QELTString& type) override;
  QELTResult GetPoints(QELTVisualizationPointsArray*& points) const override;
  QELTResult GetLineDefinition(QELTVisualizationLineDefinitionArray*& lineDefinition,
                               QELTVisualizationColor*& color) const override;

  // Takes the points array and the line definition (each raised by one), then
  // sets the color and entity identifier through SetWireColor and SetEntityID,
  // creating a default color and a default identifier for null arguments.
  // QELT_E_INVALID_ARGUMENT when points or line definition is null;
  // QELT_E_FAIL when anything was set before (the polyline takes its data
  // once) or the point set refused the points, in which case the polyline is
  // empty again. Nothing changes on the argument or state failures.
  virtual QELTResult SetPolylineData(QELTVisualizationPointsArray* points,
                                     QELTVisualizationLineDefinitionArray* lineDefinition,
                                     QELTVisualizationColor* color, QELTVisualizationEntityID* id);

 private:
  bool CheckAddPoints() const;
  bool CheckAddLineDefinition() const;
  bool CheckAddData() const;
  void CleanUpPoints();
  void CleanUpLineDefinition();

  // Internal holder of the points array, counted by hand; created by the data
  // setter, so null before it (or when its creation failed).
  QELTDefaultVisualizationPoints* m_pointSet;
  // Counted by hand.
  QELTVisualizationLineDefinitionArray* m_lineDefinition;
};

QELT_VIS_DECLARE_HANDLE(QELTDefaultVisualizationPolylineHandle, QELTDefaultVisualizationPolyline);

#endif  // QELT_DEFAULT_VISUALIZATION_POLYLINE_H
