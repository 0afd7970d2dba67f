#ifndef QELT_VISUALIZATION_ATTRIBUTES_H
#define QELT_VISUALIZATION_ATTRIBUTES_H

#include "QELTVisualizationExport.h"
#include "QELTVisualizationHandle.h"
#include "QELTVisualizationColor.h"
#include "QELTVisualizationFont.h"
#include "QELTVisualizationHidden.h"
#include "QELTVisualizationLineType.h"
#include "QELTBase.h"

// Appearance attributes of one scene graph node: color, hidden flag, line type and font, each
// exchanged through handles.
//
// Each getter assigns the held handle to the caller's handle, also when nothing is held (the
// caller's handle is then emptied), so the caller holds a reference of its own. QELT_S_OK when the
// caller's handle now refers to an object, else QELT_E_FAIL.
class QELT_VIS_API QELTVisualizationAttributes : public QELTReferenceCount {
 public:
  QELTVisualizationAttributes();
  virtual ~QELTVisualizationAttributes();

  virtual QELTResult GetColor(QELTVisualizationColorHandle& color) const = 0;
  virtual QELTResult GetHidden(QELTVisualizationHiddenHandle& hidden) const = 0;
  virtual QELTResult GetLineType(QELTVisualizationLineTypeHandle& lineType) const = 0;
  virtual QELTResult GetFont(QELTVisualizationFontHandle& font) const = 0;
};

QELT_VIS_DECLARE_HANDLE(QELTVisualizationAttributesHandle, QELTVisualizationAttributes);

#endif  // QELT_VISUALIZATION_ATTRIBUTES_H
