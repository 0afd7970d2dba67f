#ifndef QELT_VISUALIZATION_FONT_H
#define QELT_VISUALIZATION_FONT_H

#include <cstdint>

#include "QELTVisualizationExport.h"
#include "QELTVisualizationHandle.h"
#include "QELTBase.h"

// Font of a text or of a scene graph node. Every getter writes the stored value and reports whether
// it is set. Angles are in degrees.
class QELT_VIS_API QELTVisualizationFont : public QELTReferenceCount {
 public:
  enum QELTVisualizationFontPitch : int32_t {
    QELT_VIZ_FONT_PITCH_UNSET = 0,
    QELT_VIZ_FONT_PITCH_FIXED = 1,
    QELT_VIZ_FONT_PITCH_VARIABLE = 2
  };

  static const QELTString QELT_VIZ_DEFAULT_FONT_NAME;  // empty: no font name
  static const float QELT_VIZ_ROTATION_ANGLE_MIN;      // 0, included (with Gk_Def::FuzzReal below it)
  static const float QELT_VIZ_ROTATION_ANGLE_MAX;      // 360, excluded
  static const float QELT_VIZ_SLANT_ANGLE_MIN;         // -90, excluded
  static const float QELT_VIZ_SLANT_ANGLE_MAX;         // 90, excluded
  static const float QELT_VIZ_SLANT_ANGLE_NONE;        // 0: upright

  QELTVisualizationFont();
  virtual ~QELTVisualizationFont();

  // QELT_S_OK when the name is not empty, else QELT_E_FAIL.
  virtual QELTResult GetFontName(QELTString& name) const = 0;
  // QELT_S_OK when the pitch is not QELT_VIZ_FONT_PITCH_UNSET, else QELT_E_FAIL.
  virtual QELTResult GetFontPitch(QELTVisualizationFontPitch& pitch) const = 0;
  // The three factors are unset while they hold the largest finite float: QELT_E_FAIL then
  // (a NaN counts as set).
  virtual QELTResult GetSpacingFactor(float& factor) const = 0;
  virtual QELTResult GetWidthScalingFactor(float& factor) const = 0;
  virtual QELTResult GetTextHeight(float& height) const = 0;
  // QELT_S_OK when the angle lies strictly between QELT_VIZ_SLANT_ANGLE_MIN and _MAX.
  virtual QELTResult GetSlantAngle(float& angle) const = 0;
  // QELT_S_OK when QELT_VIZ_ROTATION_ANGLE_MIN <= angle (within Gk_Def::FuzzReal) and
  // angle < QELT_VIZ_ROTATION_ANGLE_MAX.
  virtual QELTResult GetRotationAngle(float& angle) const = 0;
};

QELT_VIS_DECLARE_HANDLE(QELTVisualizationFontHandle, QELTVisualizationFont);

#endif  // QELT_VISUALIZATION_FONT_H
