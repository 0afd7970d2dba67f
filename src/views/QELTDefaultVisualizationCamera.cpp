/*
 * Holds a camera that is perspective, orthographic or not yet defined, along with a name and an
 * orientation made of two points and a vector. The camera type decides which of the view angle and
 * the zoom factor can be read; the setter for each also switches the type. The orientation has its
 * own flag and does not depend on the type. Setters validate before they store, so a refused call
 * keeps the earlier state.
 */
#include "QELTDefaultVisualizationCamera.h"

#include "QELTViewRules.h"

QELT_VIS_DEFINE_HANDLE(QELTDefaultVisualizationCameraHandle);

QELTDefaultVisualizationCamera::QELTDefaultVisualizationCamera()
    : m_cameraType(VIZ_CAMERA_UNDEFINED),
      m_perspectiveViewAngle(0.0f),
      m_orthographicZoomFactor(1.0f),
      m_firstOrientationPoint(qelt_views::UnsetPoint()),
      m_secondOrientationPoint(qelt_views::UnsetPoint()),
      m_orientationVector(qelt_views::UnsetVector()),
      m_orientationSet(false) {}

QELTDefaultVisualizationCamera::~QELTDefaultVisualizationCamera() = default;

QELTResult QELTDefaultVisualizationCamera::GetCameraType(QELTVisualizationCameraType& type) const {
  type = VIZ_CAMERA_UNDEFINED;
  if (m_cameraType == VIZ_CAMERA_UNDEFINED) return QELT_E_FAIL;
  type = m_cameraType;
  return QELT_S_OK;
}

QELTResult QELTDefaultVisualizationCamera::GetCameraName(QELTString& name) const {
  return qelt_views::GetString(m_cameraName, m_cameraName.length() > 0, name);
}

QELTResult QELTDefaultVisualizationCamera::GetPerspectiveViewAngle(float& angle) const {
  // Written before the type test so that a failing call still yields a defined value. After
  // SetPerspectiveCamera(45) and SetOrthographicCamera(2), the 45 remains in the field, yet this
  // getter gives 0 and QELT_E_FAIL.
  angle = 0.0f;
  if (m_cameraType != VIZ_CAMERA_PERSPECTIVE) return QELT_E_FAIL;
  angle = m_perspectiveViewAngle;
  return QELT_S_OK;
}

QELTResult QELTDefaultVisualizationCamera::GetOrthographicZoomFactor(float& zoomFactor) const {
  zoomFactor = 1.0f;
  if (m_cameraType != VIZ_CAMERA_ORTHOGRAPHIC) return QELT_E_FAIL;
  zoomFactor = m_orthographicZoomFactor;
  return QELT_S_OK;
}

QELTResult QELTDefaultVisualizationCamera::GetOrientation(float* const firstPoint, float* const secondPoint,
                                                          float* const vector) const {
  if (!qelt_views::AllGiven(firstPoint, secondPoint, vector)) return QELT_E_INVALID_ARGUMENT;
  // Without an orientation the caller receives the unset point and vector values, and only the
  // result tells them from real ones.
  qelt_views::CopyOut(m_firstOrientationPoint, firstPoint);
  qelt_views::CopyOut(m_secondOrientationPoint, secondPoint);
  qelt_views::CopyOut(m_orientationVector, vector);
  return m_orientationSet ? QELT_S_OK : QELT_E_FAIL;
}

QELTResult QELTDefaultVisualizationCamera::SetCameraName(const QELTString& name) {
  return qelt_views::SetNonEmptyString(name, m_cameraName);
}

QELTResult QELTDefaultVisualizationCamera::SetPerspectiveCamera(float viewAngle) {
  const double angle = viewAngle;
  // Both ends are inclusive, so 0 and 360 pass, and the tolerance also admits values that miss the
  // range by no more than rounding.
  if (!Gk_Func::lesseq(0.0, angle, Gk_Def::FuzzReal) || !Gk_Func::lesseq(angle, 360.0, Gk_Def::FuzzReal))
    return QELT_E_INVALID_ARGUMENT;
  m_perspectiveViewAngle = viewAngle;
  // The type changes only after the angle has passed, so a refused angle cannot turn an
  // orthographic camera into a perspective one.
  m_cameraType = VIZ_CAMERA_PERSPECTIVE;
  return QELT_S_OK;
}

QELTResult QELTDefaultVisualizationCamera::SetOrthographicCamera(float zoomFactor) {
  // A zoom factor of 0 passes because the comparison is inclusive, and there is no upper limit.
  if (!Gk_Func::lesseq(0.0, static_cast<double>(zoomFactor), Gk_Def::FuzzReal)) return QELT_E_INVALID_ARGUMENT;
  m_orthographicZoomFactor = zoomFactor;
  m_cameraType = VIZ_CAMERA_ORTHOGRAPHIC;
  return QELT_S_OK;
}

QELTResult QELTDefaultVisualizationCamera::SetOrientation(const float* const firstPoint, const float* const secondPoint,
                                                          const float* const vector) {
  if (!qelt_views::AllGiven(firstPoint, secondPoint, vector)) return QELT_E_INVALID_ARGUMENT;
  // Built as locals so that nothing is stored until the whole set is accepted. Points (0, 0, 0)
  // and (0, 0, 5) with vector (0, 1, 0) pass, as their distance is 5 and the vector is not zero;
  // two equal points are refused.
  const QELTPointf first(firstPoint[0], firstPoint[1], firstPoint[2]);
  const QELTPointf second(secondPoint[0], secondPoint[1], secondPoint[2]);
  const QELTVectorf direction(vector[0], vector[1], vector[2]);
  // Written as "not greater" so that a NaN distance is refused too.
  if (!(first.DistanceTo(second) > 0.0f) || direction == QELTVectorf(0.0f, 0.0f, 0.0f)) return QELT_E_INVALID_ARGUMENT;
  m_firstOrientationPoint = first;
  m_secondOrientationPoint = second;
  m_orientationVector = direction;
  m_orientationSet = true;
  return QELT_S_OK;
}
