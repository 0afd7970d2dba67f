#ifndef QELT_DEFAULT_VISUALIZATION_BOUNDING_VOLUME_H
#define QELT_DEFAULT_VISUALIZATION_BOUNDING_VOLUME_H

#include "QELTVisualizationBoundingVolume.h"

class QELT_VIS_API QELTDefaultVisualizationBoundingVolume : public QELTVisualizationBoundingVolume {
 public:
  // Box and sphere unset: all ten values hold the largest finite float; reference count 0.
  QELTDefaultVisualizationBoundingVolume();
  virtual ~QELTDefaultVisualizationBoundingVolume();

  QELTResult GetType(QELTString& type) override;
  QELTResult GetBoundingBox(float* const lower, float* const upper) const override;
  QELTResult GetBoundingSphere(float* const centre, float& radius) const override;

  // Stores both corners without an ordering check, QELT_S_OK. A null array gives
  // QELT_E_INVALID_ARGUMENT and keeps the previous box.
  virtual QELTResult SetBoundingBox(float* const lower, float* const upper);
  // A null centre or a radius below 0 gives QELT_E_INVALID_ARGUMENT and keeps the previous sphere;
  // otherwise (radius 0 included, and a NaN, which is not below 0) stores centre and radius,
  // QELT_S_OK.
  virtual QELTResult SetBoundingSphere(float* const centre, float radius);

 private:
  QELTDefaultVisualizationBoundingVolume(const QELTDefaultVisualizationBoundingVolume&) = delete;
  QELTDefaultVisualizationBoundingVolume& operator=(const QELTDefaultVisualizationBoundingVolume&) = delete;

  void SetBoundingBoxLower(float* const lower);
  void SetBoundingBoxUpper(float* const upper);
  void SetBoundingSphereCenter(float* const centre);
  void SetBoundingSphereRadius(float radius);

  float m_boxLower[3];
  float m_boxUpper[3];
  float m_sphereCentre[3];
  float m_sphereRadius;
};

QELT_VIS_DECLARE_HANDLE(QELTDefaultVisualizationBoundingVolumeHandle, QELTDefaultVisualizationBoundingVolume);

#endif  // QELT_DEFAULT_VISUALIZATION_BOUNDING_VOLUME_H
