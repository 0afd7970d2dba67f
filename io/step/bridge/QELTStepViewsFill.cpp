// Saved views from the file's own camera models: one view and one capture per
// CAMERA_MODEL_D3, with its camera, its section planes, the PMI bodies of the
// annotations its draughting model shows and the bodies of the parts it shows.

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "QELTDefaultVisualizationCamera.h"
#include "QELTDefaultVisualizationPIDArray.h"
#include "QELTModelFill.h"
#include "QELTStepPresentationFill.h"

namespace qelt_step {
namespace {

void ToFloats(const Vec3& v, float* out) {
  out[0] = static_cast<float>(v.x);
  out[1] = static_cast<float>(v.y);
  out[2] = static_cast<float>(v.z);
}

QELTDefaultVisualizationPIDArrayHandle NewPids(const std::vector<std::string>& pids) {
  QELTDefaultVisualizationPIDArrayHandle list(new QELTDefaultVisualizationPIDArray);
  for (const std::string& pid : pids) qelt_io::Require(list->AddPID(ToQelt(pid)), "the PID " + pid + " in a view");
  return list;
}

// The PIDs of the bodies that show the annotations the camera's draughting
// model shows, in its order, each once; bodies left out (nothing to show) are
// not named. A view lists its tolerances, dimensions and datums, as Open
// CASCADE's views do, and the drawings without meaning it holds (an AP203
// file's dimensions): notes with a text of their own stay out of it.
std::vector<std::string> ShownPids(const ReadSession& session, const CameraModel& camera) {
  std::vector<std::string> pids;
  std::set<std::string> seen;
  for (const Annotation& annotation : session.annotations) {
    if (annotation.kind == AnnotationKind::Note && annotation.drawingName.empty()) seen.insert(annotation.pid);
  }
  for (long long annotation : camera.shown) {
    auto found = session.drawnPids.find(annotation);
    if (found == session.drawnPids.end()) continue;
    for (const std::string& pid : found->second) {
      if (!session.droppedPids.count(pid) && seen.insert(pid).second) pids.push_back(pid);
    }
  }
  return pids;
}

// Orthographic with the window height as its zoom factor, or perspective with
// the angle the window spans at the view-plane distance; looking from the
// camera's origin along its z axis, its y axis up.
QELTDefaultVisualizationCameraHandle NewCamera(const CameraModel& model, const std::string& name) {
  const std::string what = "the camera of view " + Label(model.id);
  QELTDefaultVisualizationCameraHandle camera(new QELTDefaultVisualizationCamera);
  if (!name.empty()) qelt_io::Require(camera->SetCameraName(ToQelt(name)), what);
  const double distance = model.viewPlaneDistance > 0.0 ? model.viewPlaneDistance : 1.0;
  const double height = model.hasWindow ? model.windowHeight : 0.0;
  if (model.parallel) {
    qelt_io::Require(camera->SetOrthographicCamera(static_cast<float>(height)), what);
  } else {
    qelt_io::Require(
        camera->SetPerspectiveCamera(static_cast<float>(2.0 * std::atan2(height / 2.0, distance) * 180.0 / M_PI)),
        what);
  }
  const Placement& frame = model.placement;
  const Vec3 target{frame.origin.x + frame.z.x * distance, frame.origin.y + frame.z.y * distance,
                    frame.origin.z + frame.z.z * distance};
  float from[3], to[3], up[3];
  ToFloats(frame.origin, from);
  ToFloats(target, to);
  ToFloats(frame.y, up);
  qelt_io::Require(camera->SetOrientation(from, to, up), what);
  return camera;
}

void SetClippingPlane(ReadSession& session, const CameraModel& camera, QELTDefaultVisualizationCapture* capture) {
  if (camera.clippingPlanes.empty()) return;
  const Placement& plane = camera.clippingPlanes.front();
  float point[3], first[3], second[3];
  ToFloats(plane.origin, point);
  ToFloats(plane.x, first);
  ToFloats(plane.y, second);
  qelt_io::Require(capture->SetClippingPlane(point, first, second), "the section plane of view " + Label(camera.id));
  if (camera.clippingPlanes.size() > 1) {
    session.Warn("view " + Label(camera.id) + ": " + std::to_string(camera.clippingPlanes.size()) +
                 " section planes, the capture keeps the first");
  }
}

SavedView NewSavedView(ReadSession& session, const CameraModel& camera, int number,
                       const std::vector<std::string>& bodies) {
  SavedView saved;
  saved.entityNumber = static_cast<int>(camera.id);
  const std::string name = camera.name.empty() ? camera.draughtingModelName : camera.name;
  const std::vector<std::string> annotations = ShownPids(session, camera);

  const std::string what = "view " + Label(camera.id);
  saved.view = new QELTDefaultVisualizationView;
  if (!name.empty()) qelt_io::Require(saved.view->SetDisplayName(ToQelt(name)), "the name of " + what);
  qelt_io::Require(saved.view->SetPID(ToQelt("VIEW-" + std::to_string(number))), "the PID of " + what);
  qelt_io::Require(saved.view->SetIsHidden(false), what);
  float point[3], direction[3], up[3];
  ToFloats(camera.placement.origin, point);
  ToFloats(camera.placement.z, direction);
  ToFloats(camera.placement.y, up);
  qelt_io::Require(saved.view->SetViewAxis(point, direction, up), "the axis of " + what);
  qelt_io::Require(saved.view->SetAnnotationPIDs(NewPids(annotations)), "the annotations of " + what);
  if (saved.entityNumber > 0) qelt_io::Require(saved.view->SetEntityID(NewEntityID(saved.entityNumber)), what);

  saved.capture = new QELTDefaultVisualizationCapture;
  if (!name.empty()) qelt_io::Require(saved.capture->SetDisplayName(ToQelt(name)), "the name of " + what);
  qelt_io::Require(saved.capture->SetPID(ToQelt("CAPTURE-" + std::to_string(number))), "the capture of " + what);
  qelt_io::Require(saved.capture->SetIsHidden(false), "the capture of " + what);
  qelt_io::Require(saved.capture->SetCamera(NewCamera(camera, name)), "the camera of " + what);
  qelt_io::Require(saved.capture->SetAnnotationPIDs(NewPids(annotations)), "the annotations of " + what);
  qelt_io::Require(saved.capture->SetBodyPIDs(NewPids(bodies)), "the bodies of " + what);
  saved.capture->SetManagesGeometry(!bodies.empty());
  if (saved.entityNumber > 0) {
    qelt_io::Require(saved.capture->SetEntityID(NewEntityID(saved.entityNumber)), "the capture of " + what);
  }
  SetClippingPlane(session, camera, saved.capture);
  return saved;
}

}  // namespace

void FillSavedViews(ReadSession& session) {
  PresentationRead* read = DecodedText(session);
  if (!read) return;
  InDocumentLengths(session, *read);
  int number = 0;
  for (const CameraModel& camera : read->presentation.cameras) {
    session.views.push_back(NewSavedView(session, camera, ++number, ShapeBodyPids(session, camera.shownShapes)));
  }
}

}  // namespace qelt_step
