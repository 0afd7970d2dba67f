#ifndef QELT_VISUALIZATION_COLOR_H
#define QELT_VISUALIZATION_COLOR_H

#include "QELTBase.h"
#include "QELTVisualizationExport.h"
#include "QELTVisualizationHandle.h"

// A counted color: red, green, blue and alpha, each 0 to 255 when defined or
// QELT_VIS_COLOR_UNDEFINED when not. Red, green and blue are defined together.
class QELT_VIS_API QELTVisualizationColor : public QELTReferenceCount {
 public:
  // The component value that stands for undefined (256).
  static const unsigned short QELT_VIS_COLOR_UNDEFINED;

  QELTVisualizationColor();
  virtual ~QELTVisualizationColor();

  // Always writes the stored red, green and blue to rgb[0..2] (rgb must point
  // to three writable values). QELT_S_OK when all three are defined, else
  // QELT_E_FAIL.
  virtual QELTResult GetRGBColor(unsigned short* const rgb) const = 0;
  // Always writes the stored alpha. QELT_S_OK when it is defined, else
  // QELT_E_FAIL.
  virtual QELTResult GetAlpha(unsigned short& alpha) const = 0;
};

QELT_VIS_DECLARE_HANDLE(QELTVisualizationColorHandle, QELTVisualizationColor);

#endif  // QELT_VISUALIZATION_COLOR_H
