#ifndef QELT_VISUALIZATION_CAPTURE_H
#define QELT_VISUALIZATION_CAPTURE_H

#include "QELTBase.h"
#include "QELTVisualizationExport.h"
#include "QELTVisualizationHandle.h"

class QELTVisualizationCamera;
class QELTVisualizationEntityID;
class QELTVisualizationPIDArray;

// A document-level saved presentation state: display name, PID, hidden and active flags, hidden
// text, camera, clipping plane, the PIDs of its annotations, bodies and ZRA construction geometry,
// whether it manages the geometry, and the identifier of its source. Object getters hand out
// borrowed pointers; the capture keeps its reference.
class QELT_VIS_API QELTVisualizationCapture : public QELTReferenceCount {
 public:
  QELTVisualizationCapture();
  virtual ~QELTVisualizationCapture();

  // Writes the empty string first; QELT_S_OK with the display name once one was set (the empty
  // name included), QELT_E_FAIL before.
  virtual QELTResult GetDisplayName(QELTString& name) const = 0;
  // Writes false first; QELT_S_OK with the flag once it was set, QELT_E_FAIL before.
  virtual QELTResult GetIsHidden(bool& hidden) const = 0;
  // Writes false first; QELT_S_OK with the flag once it was set, QELT_E_FAIL before.
  virtual QELTResult GetIsActive(bool& active) const = 0;
  // Writes the empty string first; QELT_S_OK with the text once one was set, QELT_E_FAIL before.
  virtual QELTResult GetHiddenText(QELTString& text) const = 0;
  // Writes null first; QELT_S_OK with the borrowed camera once one was set, QELT_E_FAIL before.
  virtual QELTResult GetCamera(QELTVisualizationCamera*& camera) const = 0;
  // Copies the plane's point and two directions (three floats each) and returns QELT_S_OK once a
  // plane was set; before that writes nothing and returns QELT_E_FAIL. QELT_E_INVALID_ARGUMENT,
  // writing nothing, when any buffer is null.
  virtual QELTResult GetClippingPlane(float* const point, float* const firstDirection,
                                      float* const secondDirection) const = 0;
  // Writes the coefficients of a*x + b*y + c*z + d = 0, (a, b, c) being the cross product of the
  // directions (not normalised), d = -((x*a + y*b) + z*c) in single precision for the plane's
  // point, and d exactly 0 when within Gk_Def::FuzzReal of 0; QELT_S_OK.
  // Before a plane was set all four read the largest finite float and QELT_E_FAIL is returned.
  virtual QELTResult GetClippingPlaneCoefficients(float& a, float& b, float& c, float& d) const = 0;
  // The three PID-list getters write null first; QELT_S_OK with the borrowed list when one is
  // held, QELT_E_FAIL otherwise.
  virtual QELTResult GetAnnotationPIDs(QELTVisualizationPIDArray*& pids) const = 0;
  virtual QELTResult GetBodyPIDs(QELTVisualizationPIDArray*& pids) const = 0;
  virtual QELTResult GetZRACGPIDs(QELTVisualizationPIDArray*& pids) const = 0;
  // Whether the capture manages the geometry; false until set.
  virtual bool GetManagesGeometry() const = 0;
  // Writes the borrowed identifier or null; QELT_S_OK when one is held, else QELT_E_FAIL.
  virtual QELTResult GetEntityID(QELTVisualizationEntityID*& id) = 0;
  // Writes the empty string first; QELT_S_OK with the PID once one was set, QELT_E_FAIL before.
  virtual QELTResult GetPID(QELTString& pid) const = 0;
};

QELT_VIS_DECLARE_HANDLE(QELTVisualizationCaptureHandle, QELTVisualizationCapture);

#endif  // QELT_VISUALIZATION_CAPTURE_H
