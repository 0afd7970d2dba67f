#ifndef QELT_VISUALIZATION_BOUNDING_VOLUME_H
#define QELT_VISUALIZATION_BOUNDING_VOLUME_H

#include "QELTVisualizationAttribute.h"
#include "QELTVisualizationHandle.h"

// An axis-aligned box and a sphere, each set or unset independently. A coordinate holding the
// largest finite float (3.4028235e38) is unset; the comparison is exact, so a NaN counts as set.
// Every array argument addresses three floats; a null array gives QELT_E_INVALID_ARGUMENT and
// nothing is read or written.
class QELT_VIS_API QELTVisualizationBoundingVolume : public QELTVisualizationAttribute {
 public:
  QELTVisualizationBoundingVolume();
  virtual ~QELTVisualizationBoundingVolume();

  // Writes QELT_VIS_ATTR_BOUNDINGVOLUME, whatever is set. Always QELT_S_OK.
  QELTResult GetType(QELTString& type) override = 0;
  // Always writes the six box values. QELT_S_OK when none of them is unset, else QELT_E_FAIL.
  virtual QELTResult GetBoundingBox(float* const lower, float* const upper) const = 0;
  // Always writes the centre and the radius. QELT_S_OK when none of the four is unset, else
  // QELT_E_FAIL.
  virtual QELTResult GetBoundingSphere(float* const centre, float& radius) const = 0;
};

QELT_VIS_DECLARE_HANDLE(QELTVisualizationBoundingVolumeHandle, QELTVisualizationBoundingVolume);

#endif  // QELT_VISUALIZATION_BOUNDING_VOLUME_H
