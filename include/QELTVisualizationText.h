#ifndef QELT_VISUALIZATION_TEXT_H
#define QELT_VISUALIZATION_TEXT_H

#include "QELTVisualizationExport.h"
#include "QELTVisualizationHandle.h"
#include "QELTVisualizationColor.h"
#include "QELTVisualizationData.h"
#include "QELTVisualizationTextProperties.h"
#include "QELTBase.h"

// One annotation string placed in model space by its text properties, with a color.
// GetType writes QELTVisualizationData::QELT_VIS_DATA_TEXT.
class QELT_VIS_API QELTVisualizationText : public QELTVisualizationData {
 public:
  QELTVisualizationText();
  virtual ~QELTVisualizationText();

  // First writes the empty string and two nulls. When properties and a color are held, writes a
  // copy of the string (possibly empty) and the two objects (borrowed, counts unchanged),
  // QELT_S_OK; otherwise QELT_E_FAIL with the cleared outputs.
  virtual QELTResult GetText(QELTString& text, QELTVisualizationTextProperties*& properties,
                             QELTVisualizationColor*& color) const = 0;
};

QELT_VIS_DECLARE_HANDLE(QELTVisualizationTextHandle, QELTVisualizationText);

#endif  // QELT_VISUALIZATION_TEXT_H
