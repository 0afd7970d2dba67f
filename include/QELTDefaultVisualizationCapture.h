#ifndef QELT_DEFAULT_VISUALIZATION_CAPTURE_H
#define QELT_DEFAULT_VISUALIZATION_CAPTURE_H

#include "QELTVisualizationCamera.h"
#include "QELTVisualizationCapture.h"
#include "QELTVisualizationEntityID.h"
#include "QELTVisualizationPIDArray.h"

class QELT_VIS_API QELTDefaultVisualizationCapture : public QELTVisualizationCapture {
 public:
  // Nothing set; reference count 0.
  QELTDefaultVisualizationCapture();
  // Releases the camera, the three PID lists and the identifier.
  virtual ~QELTDefaultVisualizationCapture();

  QELTResult GetDisplayName(QELTString& name) const override;
  QELTResult GetIsHidden(bool& hidden) const override;
  QELTResult GetIsActive(bool& active) const override;
  QELTResult GetHiddenText(QELTString& text) const override;
  QELTResult GetCamera(QELTVisualizationCamera*& camera) const override;
  QELTResult GetClippingPlane(float* const point, float* const firstDirection,
                              float* const secondDirection) const override;
  QELTResult GetClippingPlaneCoefficients(float& a, float& b, float& c, float& d) const override;
  QELTResult GetAnnotationPIDs(QELTVisualizationPIDArray*& pids) const override;
  QELTResult GetBodyPIDs(QELTVisualizationPIDArray*& pids) const override;
  QELTResult GetZRACGPIDs(QELTVisualizationPIDArray*& pids) const override;
  bool GetManagesGeometry() const override;
  QELTResult GetEntityID(QELTVisualizationEntityID*& id) override;
  QELTResult GetPID(QELTString& pid) const override;

  // Stores a copy of any name, the empty one included; QELT_S_OK.
  virtual QELTResult SetDisplayName(const QELTString& name);
  // Stores the flag; QELT_S_OK.
  virtual QELTResult SetIsHidden(bool hidden);
  // Stores the flag; QELT_S_OK.
  virtual QELTResult SetIsActive(bool active);
  // Stores a copy of any text, the empty one included; QELT_S_OK.
  virtual QELTResult SetHiddenText(const QELTString& text);
  // Holds a reference on the camera from now on and releases the previous one;
  // QELT_E_INVALID_ARGUMENT for null (the camera held stays).
  virtual QELTResult SetCamera(QELTVisualizationCamera* camera);
  // Stores a point and two directions (three floats each) when the angle between the directions
  // is greater than 0 (opposite senses pass); QELT_E_INVALID_ARGUMENT and nothing changes for a
  // null buffer, directions of one sense, a zero direction or a NaN angle.
  virtual QELTResult SetClippingPlane(const float* const point, const float* const firstDirection,
                                      const float* const secondDirection);
  // Holds a reference on the list from now on and releases the previous one;
  // QELT_E_INVALID_ARGUMENT for null (the list held stays).
  virtual QELTResult SetAnnotationPIDs(QELTVisualizationPIDArray* pids);
  // Hold a reference on the list from now on and release the previous one; null empties the
  // member. QELT_S_OK.
  virtual QELTResult SetBodyPIDs(QELTVisualizationPIDArray* pids);
  virtual QELTResult SetZRACGPIDs(QELTVisualizationPIDArray* pids);
  virtual void SetManagesGeometry(bool manages);
  // Holds a reference on the identifier from now on and releases the previous one;
  // QELT_E_INVALID_ARGUMENT for null (the identifier held stays).
  virtual QELTResult SetEntityID(QELTVisualizationEntityID* id);
  // Stores a copy of a non-empty PID; QELT_E_INVALID_ARGUMENT for the empty string (PID kept).
  virtual QELTResult SetPID(const QELTString& pid);

 private:
  bool m_isHidden;
  bool m_isHiddenSet;
  bool m_isActive;
  bool m_isActiveSet;
  QELTString m_hiddenText;
  bool m_hiddenTextSet;
  QELTVisualizationCameraHandle m_camera;
  QELTPointf m_clippingPlanePoint;
  QELTVectorf m_clippingPlaneFirstDirection;
  QELTVectorf m_clippingPlaneSecondDirection;
  bool m_clippingPlaneSet;
  QELTVisualizationPIDArrayHandle m_annotationPIDs;
  QELTVisualizationPIDArrayHandle m_zracgPIDs;
  QELTVisualizationPIDArrayHandle m_bodyPIDs;
  bool m_managesGeometry;
  QELTVisualizationEntityIDHandle m_entityID;
  QELTString m_pid;
  bool m_pidSet;
  QELTString m_displayName;
  bool m_displayNameSet;
};

QELT_VIS_DECLARE_HANDLE(QELTDefaultVisualizationCaptureHandle, QELTDefaultVisualizationCapture);

#endif  // QELT_DEFAULT_VISUALIZATION_CAPTURE_H
