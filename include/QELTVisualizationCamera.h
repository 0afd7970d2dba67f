#ifndef QELT_VISUALIZATION_CAMERA_H
#define QELT_VISUALIZATION_CAMERA_H

#include "QELTBase.h"
#include "QELTVisualizationExport.h"
#include "QELTVisualizationHandle.h"

// How a capture looks at the model: a projection (perspective with a view angle in degrees, or
// orthographic with a zoom factor), an optional name and an orientation of two points and a vector.
class QELT_VIS_API QELTVisualizationCamera : public QELTReferenceCount {
 public:
  enum QELTVisualizationCameraType : int32_t {
    VIZ_CAMERA_UNDEFINED = 0,
    VIZ_CAMERA_PERSPECTIVE = 1,
    VIZ_CAMERA_ORTHOGRAPHIC = 2
  };

  QELTVisualizationCamera();
  virtual ~QELTVisualizationCamera();

  // Writes 0 first; QELT_S_OK with the projection type once one was set, QELT_E_FAIL before.
  virtual QELTResult GetCameraType(QELTVisualizationCameraType& type) const = 0;
  // Writes the empty string first; QELT_S_OK with the name once one was set, QELT_E_FAIL before.
  virtual QELTResult GetCameraName(QELTString& name) const = 0;
  // Writes 0.0 first; QELT_S_OK with the view angle only while the projection is perspective,
  // QELT_E_FAIL otherwise.
  virtual QELTResult GetPerspectiveViewAngle(float& angle) const = 0;
  // Writes 1.0 first; QELT_S_OK with the zoom factor only while the projection is orthographic,
  // QELT_E_FAIL otherwise.
  virtual QELTResult GetOrthographicZoomFactor(float& zoomFactor) const = 0;
  // Always copies the first point, the second point and the vector (three floats each; the
  // largest finite float while never set); QELT_S_OK once an orientation was set, else QELT_E_FAIL.
  // QELT_E_INVALID_ARGUMENT, writing nothing, when any buffer is null.
  virtual QELTResult GetOrientation(float* const firstPoint, float* const secondPoint, float* const vector) const = 0;
};

QELT_VIS_DECLARE_HANDLE(QELTVisualizationCameraHandle, QELTVisualizationCamera);

#endif  // QELT_VISUALIZATION_CAMERA_H
