/*
 * Stores the font name, pitch, scaling factors, text height and two angles, and reports for each
 * whether it is usable. The slant and rotation setters refuse values outside their range, while
 * the other setters store what they are given. The getters write the stored value and then judge
 * it: the name by its length, the pitch, factors and height against an unset marker, the angles by
 * the same tests as their setters.
 */
#include "QELTDefaultVisualizationFont.h"

#include "model/QELTUnset.h"

QELT_VIS_DEFINE_HANDLE(QELTDefaultVisualizationFontHandle);

namespace {
QELTResult FactorResult(float factor) {
  // Exact on purpose: only the sentinel itself means unset, a NaN counts as set.
  return factor != qelt_model::kUnset ? QELT_S_OK : QELT_E_FAIL;
}

// Both limits are themselves refused, and a NaN fails because its comparisons are false.
bool PassesSlantTest(float angle) {
  return QELTVisualizationFont::QELT_VIZ_SLANT_ANGLE_MIN < angle &&
         angle < QELTVisualizationFont::QELT_VIZ_SLANT_ANGLE_MAX;
}

// With limits 0 and 360, -0.0000005 passes and -0.00001 does not; a NaN is refused.
bool PassesRotationTest(float angle) {
  // The lower bound tolerates angles just below 0 (computed angles that round under it);
  // the upper bound is exact, so 360 itself is refused.
  return Gk_Func::lesseq(static_cast<double>(QELTVisualizationFont::QELT_VIZ_ROTATION_ANGLE_MIN),
                         static_cast<double>(angle), Gk_Def::FuzzReal) &&
         angle < QELTVisualizationFont::QELT_VIZ_ROTATION_ANGLE_MAX;
}
}  // namespace

// The rotation starts at its lower limit, which passes its own test, so a new font already reports
// a rotation, while pitch, factors and height read as unset.
QELTDefaultVisualizationFont::QELTDefaultVisualizationFont()
    : m_fontName(QELT_VIZ_DEFAULT_FONT_NAME),
      m_pitch(QELT_VIZ_FONT_PITCH_UNSET),
      m_spacingFactor(qelt_model::kUnset),
      m_widthScalingFactor(qelt_model::kUnset),
      m_textHeight(qelt_model::kUnset),
      m_slantAngle(QELT_VIZ_SLANT_ANGLE_NONE),
      m_rotationAngle(QELT_VIZ_ROTATION_ANGLE_MIN) {}

QELTDefaultVisualizationFont::~QELTDefaultVisualizationFont() = default;

QELTResult QELTDefaultVisualizationFont::GetFontName(QELTString& name) const {
  name = m_fontName;
  return m_fontName.length() > 0 ? QELT_S_OK : QELT_E_FAIL;
}

QELTResult QELTDefaultVisualizationFont::GetFontPitch(QELTVisualizationFontPitch& pitch) const {
  pitch = m_pitch;
  return m_pitch != QELT_VIZ_FONT_PITCH_UNSET ? QELT_S_OK : QELT_E_FAIL;
}

QELTResult QELTDefaultVisualizationFont::GetSpacingFactor(float& factor) const {
  factor = m_spacingFactor;
  return FactorResult(m_spacingFactor);
}

QELTResult QELTDefaultVisualizationFont::GetWidthScalingFactor(float& factor) const {
  factor = m_widthScalingFactor;
  return FactorResult(m_widthScalingFactor);
}

QELTResult QELTDefaultVisualizationFont::GetTextHeight(float& height) const {
  height = m_textHeight;
  return FactorResult(m_textHeight);
}

QELTResult QELTDefaultVisualizationFont::GetSlantAngle(float& angle) const {
  angle = m_slantAngle;
  return PassesSlantTest(m_slantAngle) ? QELT_S_OK : QELT_E_FAIL;
}

QELTResult QELTDefaultVisualizationFont::GetRotationAngle(float& angle) const {
  // An accepted angle just under the lower limit is stored unrounded, so callers can receive a
  // slightly negative value.
  angle = m_rotationAngle;
  return PassesRotationTest(m_rotationAngle) ? QELT_S_OK : QELT_E_FAIL;
}

QELTResult QELTDefaultVisualizationFont::SetFontName(const QELTString& name) {
  m_fontName = name;
  return QELT_S_OK;
}

QELTResult QELTDefaultVisualizationFont::SetFontPitch(QELTVisualizationFontPitch pitch) {
  m_pitch = pitch;
  return QELT_S_OK;
}

// Storing qelt_model::kUnset makes the factor unset again.
QELTResult QELTDefaultVisualizationFont::SetSpacingFactor(float factor) {
  m_spacingFactor = factor;
  return QELT_S_OK;
}

QELTResult QELTDefaultVisualizationFont::SetWidthScalingFactor(float factor) {
  m_widthScalingFactor = factor;
  return QELT_S_OK;
}

QELTResult QELTDefaultVisualizationFont::SetTextHeight(float height) {
  m_textHeight = height;
  return QELT_S_OK;
}

QELTResult QELTDefaultVisualizationFont::SetSlantAngle(float angle) {
  if (!PassesSlantTest(angle)) return QELT_E_FAIL;
  m_slantAngle = angle;
  return QELT_S_OK;
}

QELTResult QELTDefaultVisualizationFont::SetRotationAngle(float angle) {
  // A refused angle leaves the previous one in place and gives QELT_E_FAIL, not
  // QELT_E_INVALID_ARGUMENT.
  if (!PassesRotationTest(angle)) return QELT_E_FAIL;
  m_rotationAngle = angle;
  return QELT_S_OK;
}
