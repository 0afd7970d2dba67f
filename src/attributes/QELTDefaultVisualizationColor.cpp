/*
 * Stores red, green, blue and alpha as separate shorts and marks a missing one with
 * QELT_VIS_COLOR_UNDEFINED. A new color starts undefined throughout, and the setters accept only
 * values below that marker. The getters write the stored components in either case and use the
 * result to tell whether they are defined, which lets assignment copy partly defined colors.
 */
#include "QELTDefaultVisualizationColor.h"

QELTDefaultVisualizationColor::QELTDefaultVisualizationColor()
    : m_red(QELT_VIS_COLOR_UNDEFINED),
      m_green(QELT_VIS_COLOR_UNDEFINED),
      m_blue(QELT_VIS_COLOR_UNDEFINED),
      m_alpha(QELT_VIS_COLOR_UNDEFINED) {}

QELTDefaultVisualizationColor::QELTDefaultVisualizationColor(const QELTDefaultVisualizationColor& other)
    : QELTVisualizationColor(),
      m_red(other.m_red),
      m_green(other.m_green),
      m_blue(other.m_blue),
      m_alpha(other.m_alpha) {}

QELTDefaultVisualizationColor& QELTDefaultVisualizationColor::operator=(const QELTVisualizationColor& other) {
  if (&other == this) return *this;
  // Preset to undefined so that a source whose getter writes nothing yields an undefined color,
  // not stray values.
  unsigned short rgb[3] = {QELT_VIS_COLOR_UNDEFINED, QELT_VIS_COLOR_UNDEFINED, QELT_VIS_COLOR_UNDEFINED};
  unsigned short alpha = QELT_VIS_COLOR_UNDEFINED;
  // Undefined components are copied as undefined, so the results do not
  // matter here.
  other.GetRGBColor(rgb);
  other.GetAlpha(alpha);
  m_red = rgb[0];
  m_green = rgb[1];
  m_blue = rgb[2];
  m_alpha = alpha;
  return *this;
}

QELTDefaultVisualizationColor& QELTDefaultVisualizationColor::operator=(const QELTDefaultVisualizationColor& other) {
  // The cast selects the overload above; without it this operator would call itself without end.
  return *this = static_cast<const QELTVisualizationColor&>(other);
}

QELTDefaultVisualizationColor::~QELTDefaultVisualizationColor() = default;

QELTResult QELTDefaultVisualizationColor::GetRGBColor(unsigned short* const rgb) const {
  if (!rgb) return QELT_E_INVALID_ARGUMENT;
  rgb[0] = m_red;
  rgb[1] = m_green;
  rgb[2] = m_blue;
  // One undefined component is enough to fail the triple, though rgb has been filled by then.
  const bool defined =
      m_red != QELT_VIS_COLOR_UNDEFINED && m_green != QELT_VIS_COLOR_UNDEFINED && m_blue != QELT_VIS_COLOR_UNDEFINED;
  return defined ? QELT_S_OK : QELT_E_FAIL;
}

QELTResult QELTDefaultVisualizationColor::GetAlpha(unsigned short& alpha) const {
  alpha = m_alpha;
  return m_alpha != QELT_VIS_COLOR_UNDEFINED ? QELT_S_OK : QELT_E_FAIL;
}

QELTResult QELTDefaultVisualizationColor::SetRGBColor(const unsigned short* const rgb) {
  if (!rgb) return QELT_E_INVALID_ARGUMENT;
  // All three are checked before one is stored, so a refused color leaves the old one whole.
  if (rgb[0] >= QELT_VIS_COLOR_UNDEFINED || rgb[1] >= QELT_VIS_COLOR_UNDEFINED || rgb[2] >= QELT_VIS_COLOR_UNDEFINED) {
    return QELT_E_INVALID_ARGUMENT;
  }
  m_red = rgb[0];
  m_green = rgb[1];
  m_blue = rgb[2];
  return QELT_S_OK;
}

QELTResult QELTDefaultVisualizationColor::SetAlpha(unsigned short alpha) {
  if (alpha >= QELT_VIS_COLOR_UNDEFINED) return QELT_E_INVALID_ARGUMENT;
  m_alpha = alpha;
  return QELT_S_OK;
}

QELT_VIS_DEFINE_HANDLE(QELTDefaultVisualizationColorHandle);
