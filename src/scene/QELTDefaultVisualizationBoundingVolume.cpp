/*
 * Stores a box as a lower and an upper corner, and a sphere as a centre and a radius, with neither
 * derived from the other. Every component starts at kUnset, and each getter copies the stored
 * values first and then succeeds only if none of them is still the sentinel. The combined setters
 * validate their arguments and pass them to the single-value setters, which store without
 * checking.
 */
#include "QELTDefaultVisualizationBoundingVolume.h"

#include <algorithm>

#include "model/QELTUnset.h"

QELT_VIS_DEFINE_HANDLE(QELTDefaultVisualizationBoundingVolumeHandle);

namespace {
using qelt_model::kUnset;

// Exact on purpose: only the sentinel itself means unset, a NaN counts as set.
bool AllSet(const float* values, int count) { return std::find(values, values + count, kUnset) == values + count; }
}  // namespace

QELTDefaultVisualizationBoundingVolume::QELTDefaultVisualizationBoundingVolume()
    : m_boxLower{kUnset, kUnset, kUnset},
      m_boxUpper{kUnset, kUnset, kUnset},
      m_sphereCentre{kUnset, kUnset, kUnset},
      m_sphereRadius(kUnset) {}

QELTDefaultVisualizationBoundingVolume::~QELTDefaultVisualizationBoundingVolume() = default;

QELTResult QELTDefaultVisualizationBoundingVolume::GetType(QELTString& type) {
  type = QELT_VIS_ATTR_BOUNDINGVOLUME;
  return QELT_S_OK;
}

QELTResult QELTDefaultVisualizationBoundingVolume::GetBoundingBox(float* const lower, float* const upper) const {
  if (!lower || !upper) return QELT_E_INVALID_ARGUMENT;
  // The copy happens even if the box is incomplete. With only the lower corner set to (0, 0, 0),
  // the caller receives that corner, an upper corner of three kUnset values, and QELT_E_FAIL.
  std::copy(m_boxLower, m_boxLower + 3, lower);
  std::copy(m_boxUpper, m_boxUpper + 3, upper);
  return AllSet(m_boxLower, 3) && AllSet(m_boxUpper, 3) ? QELT_S_OK : QELT_E_FAIL;
}

QELTResult QELTDefaultVisualizationBoundingVolume::GetBoundingSphere(float* const centre, float& radius) const {
  if (!centre) return QELT_E_INVALID_ARGUMENT;
  std::copy(m_sphereCentre, m_sphereCentre + 3, centre);
  radius = m_sphereRadius;
  // The radius is passed as an array of one so that the same exact sentinel test covers it.
  return AllSet(m_sphereCentre, 3) && AllSet(&m_sphereRadius, 1) ? QELT_S_OK : QELT_E_FAIL;
}

QELTResult QELTDefaultVisualizationBoundingVolume::SetBoundingBox(float* const lower, float* const upper) {
  // Both pointers are tested before either corner is stored, so a refused call cannot leave a mix
  // of old and new corners. The corners are not compared with each other.
  if (!lower || !upper) return QELT_E_INVALID_ARGUMENT;
  SetBoundingBoxLower(lower);
  SetBoundingBoxUpper(upper);
  return QELT_S_OK;
}

QELTResult QELTDefaultVisualizationBoundingVolume::SetBoundingSphere(float* const centre, float radius) {
  // A radius of 0 is accepted and describes a single point; -0.5 is refused, and the previous
  // sphere stays as it was.
  if (!centre || radius < 0.0f) return QELT_E_INVALID_ARGUMENT;
  SetBoundingSphereCenter(centre);
  SetBoundingSphereRadius(radius);
  return QELT_S_OK;
}

void QELTDefaultVisualizationBoundingVolume::SetBoundingBoxLower(float* const lower) {
  std::copy(lower, lower + 3, m_boxLower);
}

void QELTDefaultVisualizationBoundingVolume::SetBoundingBoxUpper(float* const upper) {
  std::copy(upper, upper + 3, m_boxUpper);
}

void QELTDefaultVisualizationBoundingVolume::SetBoundingSphereCenter(float* const centre) {
  std::copy(centre, centre + 3, m_sphereCentre);
}

void QELTDefaultVisualizationBoundingVolume::SetBoundingSphereRadius(float radius) { m_sphereRadius = radius; }
