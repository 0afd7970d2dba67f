#ifndef QELT_DEFAULT_VISUALIZATION_LINE_TYPE_H
#define QELT_DEFAULT_VISUALIZATION_LINE_TYPE_H

#include "QELTVisualizationLineType.h"

// A line type without style or weight: every getter writes 0 and returns QELT_E_NOT_IMPLEMENTED.
class QELT_VIS_API QELTDefaultVisualizationLineType : public QELTVisualizationLineType {
 public:
  QELTDefaultVisualizationLineType();
  virtual ~QELTDefaultVisualizationLineType();

  QELTResult GetLineStyle(QELTVisualizationLineStyle& style) override;
  QELTResult GetLineWeightInPoints(float& weight) override;
  QELTResult GetLineWeightInTwips(unsigned long& weight) override;
};

QELT_VIS_DECLARE_HANDLE(QELTDefaultVisualizationLineTypeHandle, QELTDefaultVisualizationLineType);

#endif  // QELT_DEFAULT_VISUALIZATION_LINE_TYPE_H
