#ifndef QELT_DEFAULT_VISUALIZATION_FONT_H
#define QELT_DEFAULT_VISUALIZATION_FONT_H

#include "QELTVisualizationFont.h"

class QELT_VIS_API QELTDefaultVisualizationFont : public QELTVisualizationFont {
 public:
  // Empty name, pitch unset, the three factors unset (largest finite float), slant
  // QELT_VIZ_SLANT_ANGLE_NONE, rotation QELT_VIZ_ROTATION_ANGLE_MIN; reference count 0.
  QELTDefaultVisualizationFont();
  virtual ~QELTDefaultVisualizationFont();

  QELTResult GetFontName(QELTString& name) const override;
  QELTResult GetFontPitch(QELTVisualizationFontPitch& pitch) const override;
  QELTResult GetSpacingFactor(float& factor) const override;
  QELTResult GetWidthScalingFactor(float& factor) const override;
  QELTResult GetTextHeight(float& height) const override;
  QELTResult GetSlantAngle(float& angle) const override;
  QELTResult GetRotationAngle(float& angle) const override;

  // These five store their argument unchecked (an empty name, pitch 0 and the largest finite
  // float leave the value unset) and return QELT_S_OK.
  virtual QELTResult SetFontName(const QELTString& name);
  virtual QELTResult SetFontPitch(QELTVisualizationFontPitch pitch);
  virtual QELTResult SetSpacingFactor(float factor);
  virtual QELTResult SetWidthScalingFactor(float factor);
  virtual QELTResult SetTextHeight(float height);
  // Store an angle that passes the test of its getter; otherwise (NaN included) QELT_E_FAIL and
  // the previous angle stays.
  virtual QELTResult SetSlantAngle(float angle);
  virtual QELTResult SetRotationAngle(float angle);

 private:
  QELTDefaultVisualizationFont(const QELTDefaultVisualizationFont&) = delete;
  QELTDefaultVisualizationFont& operator=(const QELTDefaultVisualizationFont&) = delete;

  QELTString m_fontName;
  QELTVisualizationFontPitch m_pitch;
  float m_spacingFactor;
  float m_widthScalingFactor;
  float m_textHeight;
  float m_slantAngle;
  float m_rotationAngle;
};

QELT_VIS_DECLARE_HANDLE(QELTDefaultVisualizationFontHandle, QELTDefaultVisualizationFont);

#endif  // QELT_DEFAULT_VISUALIZATION_FONT_H
