#ifndef QELT_DEFAULT_VISUALIZATION_CAMERA_H
#define QELT_DEFAULT_VISUALIZATION_CAMERA_H

#include "QELTVisualizationCamera.h"

class QELT_VIS_API QELTDefaultVisualizationCamera : public QELTVisualizationCamera {
 public:
  // No projection, no name, no orientation; reference count 0.
  QELTDefaultVisualizationCamera();
  virtual ~QELTDefaultVisualizationCamera();

  QELTResult GetCameraType(QELTVisualizationCameraType& type) const override;
  QELTResult GetCameraName(QELTString& name) const override;
  QELTResult GetPerspectiveViewAngle(float& angle) const override;
  QELTResult GetOrthographicZoomFactor(float& zoomFactor) const override;
  QELTResult GetOrientation(float* const firstPoint, float* const secondPoint, float* const vector) const override;

  // Stores a copy of a non-empty name; QELT_E_INVALID_ARGUMENT for the empty string (name kept).
  virtual QELTResult SetCameraName(const QELTString& name);
  // Makes the projection perspective with an angle in [0, 360] degrees, within Gk_Def::FuzzReal;
  // QELT_E_INVALID_ARGUMENT for any other angle (nothing changes). The zoom factor stays stored.
  virtual QELTResult SetPerspectiveCamera(float viewAngle);
  // Makes the projection orthographic with a factor of at least 0, within Gk_Def::FuzzReal;
  // QELT_E_INVALID_ARGUMENT otherwise (nothing changes). The view angle stays stored.
  virtual QELTResult SetOrthographicCamera(float zoomFactor);
  // Stores two points and a vector (three floats each). QELT_E_INVALID_ARGUMENT and nothing
  // changes when a buffer is null, the points coincide (or their distance is NaN) or the vector
  // is zero.
  virtual QELTResult SetOrientation(const float* const firstPoint, const float* const secondPoint,
                                    const float* const vector);

 private:
  QELTVisualizationCameraType m_cameraType;
  QELTString m_cameraName;
  float m_perspectiveViewAngle;
  float m_orthographicZoomFactor;
  QELTPointf m_firstOrientationPoint;
  QELTPointf m_secondOrientationPoint;
  QELTVectorf m_orientationVector;
  bool m_orientationSet;
};

QELT_VIS_DECLARE_HANDLE(QELTDefaultVisualizationCameraHandle, QELTDefaultVisualizationCamera);

#endif  // QELT_DEFAULT_VISUALIZATION_CAMERA_H
