/*
 * Stores the settings of one visualization capture and hands them back through getters that report
 * whether a value was ever given. Apart from the manages-geometry flag, plain values and the
 * clipping plane carry a set flag that a successful setter raises and nothing here lowers, so a
 * value can be replaced but not withdrawn. The camera, the PID arrays and the entity ID are held
 * by handles and carry no such flag. The clipping plane is kept as a point with two directions,
 * and its equation is worked out anew on each request.
 */
#include "QELTDefaultVisualizationCapture.h"

#include "QELTViewRules.h"
#include "model/QELTHeldObject.h"
#include "model/QELTUnset.h"

QELT_VIS_DEFINE_HANDLE(QELTDefaultVisualizationCaptureHandle);

// The unset triples given to the plane here do not reach a caller, because both plane getters test
// m_clippingPlaneSet before they read them.
QELTDefaultVisualizationCapture::QELTDefaultVisualizationCapture()
    : m_isHidden(false),
      m_isHiddenSet(false),
      m_isActive(false),
      m_isActiveSet(false),
      m_hiddenTextSet(false),
      m_clippingPlanePoint(qelt_views::UnsetPoint()),
      m_clippingPlaneFirstDirection(qelt_views::UnsetVector()),
      m_clippingPlaneSecondDirection(qelt_views::UnsetVector()),
      m_clippingPlaneSet(false),
      m_managesGeometry(false),
      m_pidSet(false),
      m_displayNameSet(false) {}

QELTDefaultVisualizationCapture::~QELTDefaultVisualizationCapture() = default;

QELTResult QELTDefaultVisualizationCapture::GetDisplayName(QELTString& name) const {
  return qelt_views::GetString(m_displayName, m_displayNameSet, name);
}

// The separate flag tells a stored false from a value never given: both write false, but only the
// stored one returns QELT_S_OK.
QELTResult QELTDefaultVisualizationCapture::GetIsHidden(bool& hidden) const {
  return qelt_views::GetFlag(m_isHidden, m_isHiddenSet, hidden);
}

QELTResult QELTDefaultVisualizationCapture::GetIsActive(bool& active) const {
  return qelt_views::GetFlag(m_isActive, m_isActiveSet, active);
}

QELTResult QELTDefaultVisualizationCapture::GetHiddenText(QELTString& text) const {
  return qelt_views::GetString(m_hiddenText, m_hiddenTextSet, text);
}

QELTResult QELTDefaultVisualizationCapture::GetCamera(QELTVisualizationCamera*& camera) const {
  return qelt_model::GetHeld(m_camera, camera);
}

// The buffers are checked before the flag, so a null one gives QELT_E_INVALID_ARGUMENT even when
// no plane is set. With no plane, QELT_E_FAIL leaves the buffers as the caller had them, whereas
// GetClippingPlaneCoefficients overwrites its outputs first.
QELTResult QELTDefaultVisualizationCapture::GetClippingPlane(float* const point, float* const firstDirection,
                                                             float* const secondDirection) const {
  if (!qelt_views::AllGiven(point, firstDirection, secondDirection)) return QELT_E_INVALID_ARGUMENT;
  if (!m_clippingPlaneSet) return QELT_E_FAIL;
  qelt_views::CopyOut(m_clippingPlanePoint, point);
  qelt_views::CopyOut(m_clippingPlaneFirstDirection, firstDirection);
  qelt_views::CopyOut(m_clippingPlaneSecondDirection, secondDirection);
  return QELT_S_OK;
}

// Turns the stored triples into the equation a*x + b*y + c*z + d = 0. The point (0, 0, 5) with
// directions (1, 0, 0) and (0, 1, 0) gives the normal (0, 0, 1), a sum of 5 and so d = -5.
QELTResult QELTDefaultVisualizationCapture::GetClippingPlaneCoefficients(float& a, float& b, float& c, float& d) const {
  a = b = c = d = qelt_model::kUnset;
  if (!m_clippingPlaneSet) return QELT_E_FAIL;
  // The cross product is not scaled to unit length, so the coefficients grow with the directions:
  // (2, 0, 0) as the first direction gives c = 2 and d = -10 for the same point. Swapping the
  // directions turns the normal around.
  const QELTVectorf normal = m_clippingPlaneFirstDirection ^ m_clippingPlaneSecondDirection;
  a = normal[0];
  b = normal[1];
  c = normal[2];
  // Single precision, summed in this order, so that every consumer reads the same d. The library
  // is built with -ffp-contract=off, so no product is fused into the following addition (a fused
  // multiply-add rounds once and would change the last bits of d on FMA targets).
  const float px = m_clippingPlanePoint[0] * a;
  const float py = m_clippingPlanePoint[1] * b;
  const float pz = m_clippingPlanePoint[2] * c;
  const float xy = px + py;
  const float xyz = xy + pz;
  // The stored point must satisfy the equation, so d cancels the sum of the three products at that
  // point.
  d = -xyz;
  // A plane through the origin gets exactly 0, never -0 or a rounding residue.
  if (Gk_Func::equal(0.0f, d, static_cast<float>(Gk_Def::FuzzReal))) d = 0.0f;
  return QELT_S_OK;
}

QELTResult QELTDefaultVisualizationCapture::GetAnnotationPIDs(QELTVisualizationPIDArray*& pids) const {
  return qelt_model::GetHeld(m_annotationPIDs, pids);
}

QELTResult QELTDefaultVisualizationCapture::GetBodyPIDs(QELTVisualizationPIDArray*& pids) const {
  return qelt_model::GetHeld(m_bodyPIDs, pids);
}

QELTResult QELTDefaultVisualizationCapture::GetZRACGPIDs(QELTVisualizationPIDArray*& pids) const {
  return qelt_model::GetHeld(m_zracgPIDs, pids);
}

// There is no set flag here, so false is the answer both before SetManagesGeometry is called and
// after it was given false.
bool QELTDefaultVisualizationCapture::GetManagesGeometry() const { return m_managesGeometry; }

QELTResult QELTDefaultVisualizationCapture::GetEntityID(QELTVisualizationEntityID*& id) {
  return qelt_model::GetHeld(m_entityID, id);
}

QELTResult QELTDefaultVisualizationCapture::GetPID(QELTString& pid) const {
  return qelt_views::GetString(m_pid, m_pidSet, pid);
}

// An empty name is accepted and counts as set, so GetDisplayName then succeeds with an empty
// string. SetPID refuses the same input.
QELTResult QELTDefaultVisualizationCapture::SetDisplayName(const QELTString& name) {
  m_displayName = name;
  m_displayNameSet = true;
  return QELT_S_OK;
}

QELTResult QELTDefaultVisualizationCapture::SetIsHidden(bool hidden) {
  m_isHidden = hidden;
  m_isHiddenSet = true;
  return QELT_S_OK;
}

QELTResult QELTDefaultVisualizationCapture::SetIsActive(bool active) {
  m_isActive = active;
  m_isActiveSet = true;
  return QELT_S_OK;
}

QELTResult QELTDefaultVisualizationCapture::SetHiddenText(const QELTString& text) {
  m_hiddenText = text;
  m_hiddenTextSet = true;
  return QELT_S_OK;
}

QELTResult QELTDefaultVisualizationCapture::SetCamera(QELTVisualizationCamera* camera) {
  return qelt_model::SetHeld(m_camera, camera);
}

// Null pointers and directions at an angle of 0, such as (1, 0, 0) and (2, 0, 0), are refused
// before anything is stored, so an earlier plane stays whole. The directions need not be
// perpendicular.
QELTResult QELTDefaultVisualizationCapture::SetClippingPlane(const float* const point,
                                                             const float* const firstDirection,
                                                             const float* const secondDirection) {
  return qelt_views::SetPointAndDirections(point, firstDirection, secondDirection, m_clippingPlanePoint,
                                           m_clippingPlaneFirstDirection, m_clippingPlaneSecondDirection,
                                           m_clippingPlaneSet);
}

QELTResult QELTDefaultVisualizationCapture::SetAnnotationPIDs(QELTVisualizationPIDArray* pids) {
  return qelt_model::SetHeld(m_annotationPIDs, pids);
}

QELTResult QELTDefaultVisualizationCapture::SetBodyPIDs(QELTVisualizationPIDArray* pids) {
  // The handle is replaced without looking at the pointer, so the result is QELT_S_OK for null
  // too.
  m_bodyPIDs = QELTVisualizationPIDArrayHandle(pids);
  return QELT_S_OK;
}

QELTResult QELTDefaultVisualizationCapture::SetZRACGPIDs(QELTVisualizationPIDArray* pids) {
  m_zracgPIDs = QELTVisualizationPIDArrayHandle(pids);
  return QELT_S_OK;
}

void QELTDefaultVisualizationCapture::SetManagesGeometry(bool manages) { m_managesGeometry = manages; }

QELTResult QELTDefaultVisualizationCapture::SetEntityID(QELTVisualizationEntityID* id) {
  return qelt_model::SetHeld(m_entityID, id);
}

// An empty pid is refused and leaves the earlier pid and its flag alone, so a pid that GetPID
// reports as set is not empty.
QELTResult QELTDefaultVisualizationCapture::SetPID(const QELTString& pid) {
  return qelt_views::SetNonEmptyString(pid, m_pid, m_pidSet);
}
