#ifndef QELT_VISUALIZATION_TEXT_PROPERTIES_H
#define QELT_VISUALIZATION_TEXT_PROPERTIES_H

#include "QELTVisualizationExport.h"
#include "QELTVisualizationHandle.h"
#include "QELTVisualizationDataArray.h"
#include "QELTVisualizationFont.h"
#include "QELTBase.h"

// Placement of a text: anchor point, reading direction and normal of the text plane (three floats
// each, stored as given), and a font. Several texts may share one properties object.
class QELT_VIS_API QELTVisualizationTextProperties : public QELTVisualizationDataArray {
 public:
  QELTVisualizationTextProperties();
  virtual ~QELTVisualizationTextProperties();

  // Always copies the three triples into the three caller arrays of three floats (a null array
  // gives QELT_E_INVALID_ARGUMENT and nothing is written). QELT_S_OK when the x component of each
  // triple is set, that is differs from the largest finite float (a NaN counts as set); QELT_E_FAIL
  // otherwise. Only the x components are tested.
  virtual QELTResult GetTextProperties(float* const anchorPoint, float* const direction, float* const normal) = 0;
  // Assigns the held font handle to font (emptying it when no font is held), so the caller holds
  // its own reference. QELT_S_OK when font then refers to a font, else QELT_E_FAIL.
  virtual QELTResult GetFont(QELTVisualizationFontHandle& font) = 0;
};

QELT_VIS_DECLARE_HANDLE(QELTVisualizationTextPropertiesHandle, QELTVisualizationTextProperties);

#endif  // QELT_VISUALIZATION_TEXT_PROPERTIES_H
