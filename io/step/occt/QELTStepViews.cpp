// Saved views: a view and a capture per camera model of the file, with the
// camera, the clipping plane and the PIDs of the annotations and bodies shown.

#include <cmath>
#include <map>
#include <set>

#include <StepGeom_Axis2Placement3d.hxx>
#include <StepGeom_CartesianPoint.hxx>
#include <StepVisual_CameraModelD3.hxx>
#include <TCollection_HAsciiString.hxx>
#include <TColStd_HArray1OfReal.hxx>
#include <TDF_LabelSequence.hxx>
#include <XCAFDoc_ClippingPlaneTool.hxx>
#include <XCAFDoc_DocumentTool.hxx>
#include <XCAFDoc_View.hxx>
#include <XCAFDoc_ViewTool.hxx>
#include <XCAFView_Object.hxx>
#include <gp_Pln.hxx>

#include "QELTDefaultVisualizationCamera.h"
#include "QELTDefaultVisualizationPIDArray.h"
#include "QELTStepInternal.h"

namespace qelt_step {
namespace {

// The camera models of the file in file order: Open CASCADE makes one view
// label per camera model, in that order. Every entity of the file is looked
// at, so the test is a walk up the type's parents (IsKind), not a cast.
std::vector<CameraEntity> CameraModels(const ReadSession& session) {
  std::vector<CameraEntity> cameras;
  const Handle(Standard_Type)& cameraType = STANDARD_TYPE(StepVisual_CameraModelD3);
  const int count = session.stepModel->NbEntities();
  for (int i = 1; i <= count; ++i) {
    const Handle(Standard_Transient)& entity = session.stepModel->Value(i);
    if (!entity.IsNull() && entity->IsKind(cameraType)) cameras.push_back({entity, session.EntityNumber(entity)});
  }
  return cameras;
}

// The document's view labels; empty when it has no view tool or no view.
TDF_LabelSequence ViewLabels(const ReadSession& session, Handle(XCAFDoc_ViewTool) & views) {
  TDF_LabelSequence labels;
  views = XCAFDoc_DocumentTool::ViewTool(session.document->Main());
  if (!views.IsNull()) views->GetViewLabels(labels);
  return labels;
}

// Where the camera stands: the origin of its view reference system, which
// Open CASCADE's view object does not keep (its projection point is in the
// camera's own frame).
bool CameraOrigin(const Handle(StepVisual_CameraModelD3) & camera, gp_Pnt& origin) {
  if (camera.IsNull() || camera->ViewReferenceSystem().IsNull()) return false;
  Handle(StepGeom_CartesianPoint) location = camera->ViewReferenceSystem()->Location();
  if (location.IsNull() || location->NbCoordinates() < 3) return false;
  origin = gp_Pnt(location->CoordinatesValue(1), location->CoordinatesValue(2), location->CoordinatesValue(3));
  return true;
}

void ToFloats(const gp_XYZ& xyz, float* out) {
  out[0] = static_cast<float>(xyz.X());
  out[1] = static_cast<float>(xyz.Y());
  out[2] = static_cast<float>(xyz.Z());
}

QELTDefaultVisualizationPIDArrayHandle NewPids(const std::vector<std::string>& pids) {
  QELTDefaultVisualizationPIDArrayHandle list(new QELTDefaultVisualizationPIDArray);
  for (const std::string& pid : pids) list->AddPID(ToQelt(pid));
  return list;
}

void AddOnce(std::vector<std::string>& list, std::set<std::string>& seen, const std::string& pid) {
  if (!pid.empty() && seen.insert(pid).second) list.push_back(pid);
}

std::vector<std::string> AnnotationPids(const ReadSession& session, const TDF_LabelSequence& gdts) {
  std::vector<std::string> pids;
  std::set<std::string> seen;
  for (int i = 1; i <= gdts.Length(); ++i) {
    const std::string* pid = session.gdtPids.Seek(gdts.Value(i));
    if (pid && !session.droppedPids.count(*pid)) AddOnce(pids, seen, *pid);
  }
  return pids;
}

// The PIDs of the bodies of every prototype the shape labels reach: through
// instances, assemblies and from sub-shapes to their part.
std::vector<std::string> BodyPids(const ReadSession& session, const TDF_LabelSequence& shapes) {
  std::vector<std::string> pids;
  std::set<std::string> seen;
  std::vector<TDF_Label> pending;
  for (int i = shapes.Length(); i >= 1; --i) pending.push_back(shapes.Value(i));
  while (!pending.empty()) {
    TDF_Label label = pending.back();
    pending.pop_back();
    TDF_Label referred;
    if (XCAFDoc_ShapeTool::IsReference(label) && XCAFDoc_ShapeTool::GetReferredShape(label, referred)) {
      pending.push_back(referred);
    } else if (XCAFDoc_ShapeTool::IsAssembly(label)) {
      TDF_LabelSequence components;
      XCAFDoc_ShapeTool::GetComponents(label, components, false);
      for (int i = components.Length(); i >= 1; --i) pending.push_back(components.Value(i));
    } else if (XCAFDoc_ShapeTool::IsSubShape(label)) {
      pending.push_back(label.Father());
    } else if (const PartBodies* part = session.bodies.Seek(label)) {
      if (part->mesh.IsValid()) AddOnce(pids, seen, part->pid);
      if (part->wires.IsValid()) AddOnce(pids, seen, part->WiresPid());
    }
  }
  return pids;
}

// The camera: orthographic with the window height as its zoom factor, or
// perspective with the angle the window spans at the view-plane distance;
// looking from the camera origin along the view direction.
QELTDefaultVisualizationCameraHandle NewCamera(const Handle(XCAFView_Object) & object, const gp_Pnt& eye) {
  QELTDefaultVisualizationCameraHandle camera(new QELTDefaultVisualizationCamera);
  if (!object->Name().IsNull() && object->Name()->Length() > 0) camera->SetCameraName(ToQelt(ToUtf8(object->Name())));
  const double distance = object->ZoomFactor() > 0.0 ? object->ZoomFactor() : 1.0;
  if (object->Type() == XCAFView_ProjectionType_Central) {
    const double angle = 2.0 * std::atan2(object->WindowVerticalSize() / 2.0, distance) * 180.0 / M_PI;
    camera->SetPerspectiveCamera(static_cast<float>(angle));
  } else {
    camera->SetOrthographicCamera(static_cast<float>(object->WindowVerticalSize()));
  }
  float from[3];
  float to[3];
  float up[3];
  ToFloats(eye.XYZ(), from);
  ToFloats(eye.XYZ() + object->ViewDirection().XYZ() * distance, to);
  ToFloats(object->UpDirection().XYZ(), up);
  camera->SetOrientation(from, to, up);
  return camera;
}

void SetClippingPlane(ReadSession& session, const TDF_Label& viewLabel, const Handle(XCAFDoc_ViewTool) & views,
                      QELTDefaultVisualizationCapture* capture) {
  TDF_LabelSequence planes;
  views->GetRefClippingPlaneLabel(viewLabel, planes);
  if (planes.IsEmpty()) return;
  Handle(XCAFDoc_ClippingPlaneTool) tool = XCAFDoc_DocumentTool::ClippingPlaneTool(session.document->Main());
  gp_Pln plane;
  TCollection_ExtendedString name;
  Standard_Boolean capping = false;
  if (tool.IsNull() || !tool->GetClippingPlane(planes.Value(1), plane, name, capping)) return;
  float point[3];
  float first[3];
  float second[3];
  ToFloats(plane.Location().XYZ(), point);
  ToFloats(plane.XAxis().Direction().XYZ(), first);
  ToFloats(plane.YAxis().Direction().XYZ(), second);
  capture->SetClippingPlane(point, first, second);
  if (planes.Length() > 1) {
    session.Warn("view " + LabelEntry(viewLabel) + ": " + std::to_string(planes.Length()) +
                 " clipping planes, the capture keeps the first");
  }
}

SavedView NewSavedView(ReadSession& session, const Handle(XCAFDoc_ViewTool) & views, const TDF_Label& label,
                       const Handle(XCAFView_Object) & object, const CameraEntity& cameraEntity, int number) {
  const Handle(StepVisual_CameraModelD3) camera = Handle(StepVisual_CameraModelD3)::DownCast(cameraEntity.entity);
  SavedView saved;
  saved.label = label;
  saved.entity = camera;
  saved.entityNumber = cameraEntity.number;
  gp_Pnt eye = object->ProjectionPoint();
  saved.positionKnown = CameraOrigin(camera, eye);

  TDF_LabelSequence gdts;
  TDF_LabelSequence shapes;
  views->GetRefGDTLabel(label, gdts);
  views->GetRefShapeLabel(label, shapes);
  const std::vector<std::string> annotations = AnnotationPids(session, gdts);
  const std::vector<std::string> bodies = BodyPids(session, shapes);
  const QELTString name = object->Name().IsNull() ? QELTString() : ToQelt(ToUtf8(object->Name()));

  saved.view = new QELTDefaultVisualizationView;
  saved.view->SetDisplayName(name);
  saved.view->SetPID(ToQelt("VIEW-" + std::to_string(number)));
  saved.view->SetIsHidden(false);
  float point[3];
  float direction[3];
  float up[3];
  ToFloats(eye.XYZ(), point);
  ToFloats(object->ViewDirection().XYZ(), direction);
  ToFloats(object->UpDirection().XYZ(), up);
  saved.view->SetViewAxis(point, direction, up);
  saved.view->SetAnnotationPIDs(NewPids(annotations));
  if (saved.entityNumber > 0) saved.view->SetEntityID(NewEntityID(saved.entityNumber));

  saved.capture = new QELTDefaultVisualizationCapture;
  saved.capture->SetDisplayName(name);
  saved.capture->SetPID(ToQelt("CAPTURE-" + std::to_string(number)));
  saved.capture->SetIsHidden(false);
  saved.capture->SetCamera(NewCamera(object, eye));
  saved.capture->SetAnnotationPIDs(NewPids(annotations));
  saved.capture->SetBodyPIDs(NewPids(bodies));
  saved.capture->SetManagesGeometry(!bodies.empty());
  if (saved.entityNumber > 0) saved.capture->SetEntityID(NewEntityID(saved.entityNumber));
  SetClippingPlane(session, label, views, saved.capture);
  return saved;
}

}  // namespace

bool HasSavedViews(const ReadSession& session) {
  Handle(XCAFDoc_ViewTool) views;
  return !ViewLabels(session, views).IsEmpty();
}

void ReadViewCameras(ReadSession& session) {
  Handle(XCAFDoc_ViewTool) views;
  // Every entity of the file is looked at: not when there is no view.
  if (!ViewLabels(session, views).IsEmpty()) session.cameras = CameraModels(session);
}

std::map<int, std::vector<std::string>> ViewBodyPids(ReadSession& session) {
  std::map<int, std::vector<std::string>> pids;
  Handle(XCAFDoc_ViewTool) views;
  const TDF_LabelSequence labels = ViewLabels(session, views);
  if (session.cameras.size() != static_cast<std::size_t>(labels.Length())) return pids;
  for (int i = 1; i <= labels.Length(); ++i) {
    const int camera = session.cameras[static_cast<std::size_t>(i - 1)].number;
    TDF_LabelSequence shapes;
    views->GetRefShapeLabel(labels.Value(i), shapes);
    if (camera > 0) pids[camera] = BodyPids(session, shapes);
  }
  return pids;
}

void FillViews(ReadSession& session) {
  Handle(XCAFDoc_ViewTool) views;
  const TDF_LabelSequence labels = ViewLabels(session, views);
  // Views pair with camera models by order only while both lists agree.
  const bool paired = session.cameras.size() == static_cast<std::size_t>(labels.Length());
  for (int i = 1; i <= labels.Length(); ++i) {
    Handle(XCAFDoc_View) attribute;
    if (!labels.Value(i).FindAttribute(XCAFDoc_View::GetID(), attribute) || attribute->GetObject().IsNull()) continue;
    const CameraEntity camera = paired ? session.cameras[static_cast<std::size_t>(i - 1)] : CameraEntity();
    session.views.push_back(NewSavedView(session, views, labels.Value(i), attribute->GetObject(), camera, i));
  }
}

}  // namespace qelt_step
