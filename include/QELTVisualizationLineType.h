#ifndef QELT_VISUALIZATION_LINE_TYPE_H
#define QELT_VISUALIZATION_LINE_TYPE_H

#include <cstdint>

#include "QELTVisualizationExport.h"
#include "QELTVisualizationHandle.h"
#include "QELTBase.h"

// Line type of a scene graph node. Its presence in an attribute set is the information it carries;
// the default implementation answers every query with QELT_E_NOT_IMPLEMENTED.
class QELT_VIS_API QELTVisualizationLineType : public QELTReferenceCount {
 public:
  enum QELTVisualizationLineStyle : int32_t {
    QELT_VIS_LINE_STYLE_UNDEFINED = 0,
    QELT_VIS_LINE_STYLE_SOLID = 1,
    QELT_VIS_LINE_STYLE_DASHED = 2,
    QELT_VIS_LINE_STYLE_DOTTED = 3,
    QELT_VIS_LINE_STYLE_DASH_DOT = 4
  };

  QELTVisualizationLineType();
  virtual ~QELTVisualizationLineType();

  // Each getter writes its value; QELT_S_OK when the implementation knows it.
  virtual QELTResult GetLineStyle(QELTVisualizationLineStyle& style) = 0;
  virtual QELTResult GetLineWeightInPoints(float& weight) = 0;
  virtual QELTResult GetLineWeightInTwips(unsigned long& weight) = 0;
};

QELT_VIS_DECLARE_HANDLE(QELTVisualizationLineTypeHandle, QELTVisualizationLineType);

#endif  // QELT_VISUALIZATION_LINE_TYPE_H
