#ifndef QELT_DEFAULT_VISUALIZATION_COLOR_H
#define QELT_DEFAULT_VISUALIZATION_COLOR_H

#include "QELTVisualizationColor.h"

// The color producers create. All four components start undefined.
class QELT_VIS_API QELTDefaultVisualizationColor : public QELTVisualizationColor {
 public:
  QELTDefaultVisualizationColor();
  // A new color (count 0) with the four stored values of `other`, undefined
  // ones included.
  QELTDefaultVisualizationColor(const QELTDefaultVisualizationColor& other);
  // Copies the four components of any color, undefined ones as undefined;
  // assigning a color to itself does nothing. The count is not touched.
  QELTDefaultVisualizationColor& operator=(const QELTVisualizationColor& other);
  // The same assignment between two default colors (declared so that `a = b`
  // does not fall back to the deprecated implicit copy).
  QELTDefaultVisualizationColor& operator=(const QELTDefaultVisualizationColor& other);
  virtual ~QELTDefaultVisualizationColor();

  // As the interface says; a null rgb gives QELT_E_INVALID_ARGUMENT and
  // nothing is written.
  QELTResult GetRGBColor(unsigned short* const rgb) const override;
  QELTResult GetAlpha(unsigned short& alpha) const override;

  // Stores rgb[0..2] when each is below QELT_VIS_COLOR_UNDEFINED and returns
  // QELT_S_OK; otherwise stores nothing and returns QELT_E_INVALID_ARGUMENT
  // (also for a null rgb).
  virtual QELTResult SetRGBColor(const unsigned short* const rgb);
  // Stores alpha when it is below QELT_VIS_COLOR_UNDEFINED and returns
  // QELT_S_OK; otherwise stores nothing and returns QELT_E_INVALID_ARGUMENT.
  virtual QELTResult SetAlpha(unsigned short alpha);

 private:
  unsigned short m_red;
  unsigned short m_green;
  unsigned short m_blue;
  unsigned short m_alpha;
};

QELT_VIS_DECLARE_HANDLE(QELTDefaultVisualizationColorHandle, QELTDefaultVisualizationColor);

#endif  // QELT_DEFAULT_VISUALIZATION_COLOR_H
