#ifndef QELT_STEP_ASSEMBLY_FIXTURE_H
#define QELT_STEP_ASSEMBLY_FIXTURE_H

// A small assembly written as STEP with Open CASCADE: one plate part placed
// once and one pin part placed four times, where shared bodies show. Used by
// the conversion tests and the conversion benchmark.

#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <IFSelect_ReturnStatus.hxx>
#include <STEPCAFControl_Writer.hxx>
#include <TDocStd_Document.hxx>
#include <XCAFApp_Application.hxx>
#include <XCAFDoc_DocumentTool.hxx>
#include <XCAFDoc_ShapeTool.hxx>
#include <gp_Trsf.hxx>

#include <string>

namespace gltf_fixture {

constexpr int kPinInstances = 4;

// Writes the assembly to `path`; false when Open CASCADE cannot.
inline bool WriteStepAssembly(const std::string& path) {
  Handle(TDocStd_Document) document;
  Handle(XCAFApp_Application) application = XCAFApp_Application::GetApplication();
  application->NewDocument("MDTV-XCAF", document);
  Handle(XCAFDoc_ShapeTool) shapes = XCAFDoc_DocumentTool::ShapeTool(document->Main());
  const TDF_Label pin = shapes->AddShape(BRepPrimAPI_MakeCylinder(5.0, 40.0).Shape(), false);
  const TDF_Label plate = shapes->AddShape(BRepPrimAPI_MakeBox(100.0, 100.0, 8.0).Shape(), false);
  const TDF_Label assembly = shapes->NewShape();
  shapes->AddComponent(assembly, plate, TopLoc_Location());
  for (int i = 0; i < kPinInstances; ++i) {
    gp_Trsf place;
    place.SetTranslation(gp_Vec(20.0 + 60.0 * (i % 2), 20.0 + 60.0 * (i / 2), 8.0));
    shapes->AddComponent(assembly, pin, TopLoc_Location(place));
  }
  shapes->UpdateAssemblies();
  STEPCAFControl_Writer writer;
  const bool written = writer.Transfer(document) && writer.Write(path.c_str()) == IFSelect_RetDone;
  application->Close(document);
  return written;
}

}  // namespace gltf_fixture

#endif  // QELT_STEP_ASSEMBLY_FIXTURE_H
