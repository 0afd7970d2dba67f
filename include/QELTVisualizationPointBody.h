#ifndef QELT_VISUALIZATION_POINT_BODY_H
#define QELT_VISUALIZATION_POINT_BODY_H

#include "QELTVisualizationBody.h"
#include "QELTVisualizationHandle.h"
#include "QELTVisualizationPoints.h"

// A body whose type is QELT_VIS_BODY_POINT.
// Each list keeps its elements in the order added, index 0 first. A Get...Count operation writes
// the number of elements, QELT_S_OK. A Get... operation for one element first
// writes null; an index below 0 or not below the count gives QELT_E_INVALID_ARGUMENT; otherwise
// it writes the element (borrowed, count unchanged), QELT_S_OK.
class QELT_VIS_API QELTVisualizationPointBody : public QELTVisualizationBody {
 public:
  QELTVisualizationPointBody();
  virtual ~QELTVisualizationPointBody();

  virtual QELTResult GetPointSetCount(int& count) const = 0;
  virtual QELTResult GetPointSet(int index, QELTVisualizationPoints*& pointSet) = 0;
};

QELT_VIS_DECLARE_HANDLE(QELTVisualizationPointBodyHandle, QELTVisualizationPointBody);

#endif  // QELT_VISUALIZATION_POINT_BODY_H
