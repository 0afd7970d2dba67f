#ifndef QELT_DEFAULT_VISUALIZATION_TEXT_PROPERTIES_H
#define QELT_DEFAULT_VISUALIZATION_TEXT_PROPERTIES_H

#include "QELTVisualizationTextProperties.h"

class QELT_VIS_API QELTDefaultVisualizationTextProperties : public QELTVisualizationTextProperties {
 public:
  // All nine floats unset (largest finite float), no font; reference count 0.
  QELTDefaultVisualizationTextProperties();
  // Releases the font.
  virtual ~QELTDefaultVisualizationTextProperties();

  QELTResult GetTextProperties(float* const anchorPoint, float* const direction, float* const normal) override;
  QELTResult GetFont(QELTVisualizationFontHandle& font) override;

  // Copies three floats from each array, the values unchecked, any number of times. QELT_S_OK;
  // QELT_E_INVALID_ARGUMENT, changing nothing, when any array is null.
  virtual QELTResult SetTextProperties(float* const anchorPoint, float* const direction, float* const normal);
  // Holds the font of the handle from now on (releasing the previous one); an empty handle
  // removes the font. QELT_S_OK.
  virtual QELTResult SetFont(QELTVisualizationFontHandle font);

 private:
  QELTDefaultVisualizationTextProperties(const QELTDefaultVisualizationTextProperties&) = delete;
  QELTDefaultVisualizationTextProperties& operator=(const QELTDefaultVisualizationTextProperties&) = delete;

  void SetAnchorPoint(float* const anchorPoint);
  void SetDirection(float* const direction);
  void SetNormal(float* const normal);

  float m_anchorPoint[3];
  float m_direction[3];
  float m_normal[3];
  QELTVisualizationFontHandle m_font;
};

QELT_VIS_DECLARE_HANDLE(QELTDefaultVisualizationTextPropertiesHandle, QELTDefaultVisualizationTextProperties);

#endif  // QELT_DEFAULT_VISUALIZATION_TEXT_PROPERTIES_H
