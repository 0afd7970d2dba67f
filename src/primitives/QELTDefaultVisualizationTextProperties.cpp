/*
 * Keeps three float triples (anchor point, direction, normal) and a font handle, and reports
 * whether they have been filled in. The triples start at the sentinel kUnset, and
 * GetTextProperties copies them out first and then derives its result from them, so there is no
 * separate "set" flag to maintain. SetTextProperties checks its pointers and then goes through the
 * three single setters, which do no checking of their own.
 */
#include "QELTDefaultVisualizationTextProperties.h"

#include <algorithm>

#include "model/QELTUnset.h"

QELT_VIS_DEFINE_HANDLE(QELTDefaultVisualizationTextPropertiesHandle);

namespace {
using qelt_model::kUnset;

void CopyTriple(const float* from, float* to) { std::copy(from, from + 3, to); }
}  // namespace

QELTDefaultVisualizationTextProperties::QELTDefaultVisualizationTextProperties()
    : m_anchorPoint{kUnset, kUnset, kUnset}, m_direction{kUnset, kUnset, kUnset}, m_normal{kUnset, kUnset, kUnset} {}

QELTDefaultVisualizationTextProperties::~QELTDefaultVisualizationTextProperties() = default;

QELTResult QELTDefaultVisualizationTextProperties::GetTextProperties(float* const anchorPoint, float* const direction,
                                                                     float* const normal) {
  if (!anchorPoint || !direction || !normal) return QELT_E_INVALID_ARGUMENT;
  // The triples are copied even when they are still unset, so a caller that gets QELT_E_FAIL finds
  // kUnset in the missing ones. After only SetAnchorPoint with (1, 2, 3), the anchor comes back as
  // (1, 2, 3), the other two as kUnset, and the result is QELT_E_FAIL.
  CopyTriple(m_anchorPoint, anchorPoint);
  CopyTriple(m_direction, direction);
  CopyTriple(m_normal, normal);
  // Only the x components decide, and exactly: a NaN there counts as set.
  const bool set = m_anchorPoint[0] != kUnset && m_direction[0] != kUnset && m_normal[0] != kUnset;
  return set ? QELT_S_OK : QELT_E_FAIL;
}

QELTResult QELTDefaultVisualizationTextProperties::GetFont(QELTVisualizationFontHandle& font) {
  font = m_font;
  return font.IsValid() ? QELT_S_OK : QELT_E_FAIL;
}

QELTResult QELTDefaultVisualizationTextProperties::SetTextProperties(float* const anchorPoint, float* const direction,
                                                                     float* const normal) {
  // All three pointers are tested before the first store, so a refused call leaves the old values
  // whole.
  if (!anchorPoint || !direction || !normal) return QELT_E_INVALID_ARGUMENT;
  SetAnchorPoint(anchorPoint);
  SetDirection(direction);
  SetNormal(normal);
  return QELT_S_OK;
}

QELTResult QELTDefaultVisualizationTextProperties::SetFont(QELTVisualizationFontHandle font) {
  // An invalid handle is accepted here and shows up later as QELT_E_FAIL from GetFont.
  m_font = font;
  return QELT_S_OK;
}

// The argument must be non-null and point to at least three floats; the same holds for the
// direction and normal setters.
void QELTDefaultVisualizationTextProperties::SetAnchorPoint(float* const anchorPoint) {
  CopyTriple(anchorPoint, m_anchorPoint);
}

void QELTDefaultVisualizationTextProperties::SetDirection(float* const direction) {
  CopyTriple(direction, m_direction);
}

void QELTDefaultVisualizationTextProperties::SetNormal(float* const normal) { CopyTriple(normal, m_normal); }
