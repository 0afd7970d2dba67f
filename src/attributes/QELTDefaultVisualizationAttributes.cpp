/*
 * Holds one handle each for color, hidden state, line type and font, and passes them between
 * callers and members. The getters go through HandOut and the setters through Take, so the four
 * attributes follow the same rules. A member without a valid handle reads as a failure.
 */
#include "QELTDefaultVisualizationAttributes.h"

QELT_VIS_DEFINE_HANDLE(QELTDefaultVisualizationAttributesHandle);

namespace {
// Assigns the member even when it is invalid, so on QELT_E_FAIL the caller's handle is overwritten
// too rather than left at its old value.
template <class Handle>
QELTResult HandOut(const Handle& member, Handle& out) {
  out = member;
  return out.IsValid() ? QELT_S_OK : QELT_E_FAIL;
}

// An invalid handle is refused and the member stays as it was, so a setter cannot be used to clear
// an attribute.
template <class Handle>
QELTResult Take(Handle& member, const Handle& given) {
  if (!given.IsValid()) return QELT_E_INVALID_ARGUMENT;
  member = given;
  return QELT_S_OK;
}
}  // namespace

QELTDefaultVisualizationAttributes::QELTDefaultVisualizationAttributes() = default;

QELTDefaultVisualizationAttributes::~QELTDefaultVisualizationAttributes() = default;

QELTResult QELTDefaultVisualizationAttributes::GetColor(QELTVisualizationColorHandle& color) const {
  return HandOut(m_color, color);
}

QELTResult QELTDefaultVisualizationAttributes::GetHidden(QELTVisualizationHiddenHandle& hidden) const {
  return HandOut(m_hidden, hidden);
}

QELTResult QELTDefaultVisualizationAttributes::GetLineType(QELTVisualizationLineTypeHandle& lineType) const {
  return HandOut(m_lineType, lineType);
}

QELTResult QELTDefaultVisualizationAttributes::GetFont(QELTVisualizationFontHandle& font) const {
  return HandOut(m_font, font);
}

QELTResult QELTDefaultVisualizationAttributes::SetColor(QELTVisualizationColorHandle color) {
  return Take(m_color, color);
}

QELTResult QELTDefaultVisualizationAttributes::SetHidden(QELTVisualizationHiddenHandle hidden) {
  return Take(m_hidden, hidden);
}

QELTResult QELTDefaultVisualizationAttributes::SetLineType(QELTVisualizationLineTypeHandle lineType) {
  return Take(m_lineType, lineType);
}

QELTResult QELTDefaultVisualizationAttributes::SetFont(QELTVisualizationFontHandle font) { return Take(m_font, font); }
