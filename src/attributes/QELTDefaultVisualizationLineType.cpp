/*
 * Offers a line type without any data: the getters write a neutral value, undefined style or zero
 * weight, and return QELT_E_NOT_IMPLEMENTED, so callers must not take a zero weight as real.
 */
#include "QELTDefaultVisualizationLineType.h"

QELT_VIS_DEFINE_HANDLE(QELTDefaultVisualizationLineTypeHandle);

QELTDefaultVisualizationLineType::QELTDefaultVisualizationLineType() = default;

QELTDefaultVisualizationLineType::~QELTDefaultVisualizationLineType() = default;

QELTResult QELTDefaultVisualizationLineType::GetLineStyle(QELTVisualizationLineStyle& style) {
  style = QELT_VIS_LINE_STYLE_UNDEFINED;
  return QELT_E_NOT_IMPLEMENTED;
}

QELTResult QELTDefaultVisualizationLineType::GetLineWeightInPoints(float& weight) {
  weight = 0.0f;
  return QELT_E_NOT_IMPLEMENTED;
}

QELTResult QELTDefaultVisualizationLineType::GetLineWeightInTwips(unsigned long& weight) {
  weight = 0;
  return QELT_E_NOT_IMPLEMENTED;
}
