#ifndef QELT_BENCH_OCCT_ROAD_H
#define QELT_BENCH_OCCT_ROAD_H

// Open CASCADE's own road to a meshed document, as the benchmarks that
// compare it with the STEP reader run it: STEPCAFControl_Reader with every
// mode the reader sets, then each part meshed once as the reader meshes
// (0.1% of its box diagonal, 0.5 rad, in parallel).

#include <BRepBndLib.hxx>
#include <BRepMesh_IncrementalMesh.hxx>
#include <Bnd_Box.hxx>
#include <IFSelect_ReturnStatus.hxx>
#include <IMeshTools_Parameters.hxx>
#include <STEPCAFControl_Reader.hxx>
#include <TDF_LabelMap.hxx>
#include <TDF_LabelSequence.hxx>
#include <TDocStd_Document.hxx>
#include <XCAFApp_Application.hxx>
#include <XCAFDoc_DocumentTool.hxx>
#include <XCAFDoc_ShapeTool.hxx>

#include <cmath>
#include <string>
#include <vector>

namespace bench_occt {

inline double BoxDiagonal(const TopoDS_Shape& shape) {
  Bnd_Box box;
  BRepBndLib::Add(shape, box, false);
  return box.IsVoid() ? 0.0 : std::sqrt(box.SquareExtent());
}

// Each part (simple shape reached through the assembly) meshed once, with the
// parameters the STEP reader uses.
inline void MeshParts(const Handle(XCAFDoc_ShapeTool)& shapes) {
  TDF_LabelSequence free;
  shapes->GetFreeShapes(free);
  std::vector<TDF_Label> pending;
  for (int i = 1; i <= free.Length(); ++i) pending.push_back(free.Value(i));
  TDF_LabelMap seen;
  while (!pending.empty()) {
    const TDF_Label label = pending.back();
    pending.pop_back();
    if (!seen.Add(label)) continue;
    if (XCAFDoc_ShapeTool::IsAssembly(label)) {
      TDF_LabelSequence components;
      XCAFDoc_ShapeTool::GetComponents(label, components, false);
      for (int i = 1; i <= components.Length(); ++i) {
        TDF_Label referred;
        if (XCAFDoc_ShapeTool::GetReferredShape(components.Value(i), referred)) pending.push_back(referred);
      }
      continue;
    }
    const TopoDS_Shape shape = XCAFDoc_ShapeTool::GetShape(label);
    const double deflection = 0.001 * BoxDiagonal(shape);
    if (shape.IsNull() || deflection < 1e-7) continue;
    IMeshTools_Parameters parameters;
    parameters.Deflection = deflection;
    parameters.Angle = 0.5;
    parameters.DeflectionInterior = deflection;
    parameters.AngleInterior = 0.5;
    parameters.MinSize = IMeshTools_Parameters::RelMinSize() * deflection;
    parameters.InParallel = true;
    BRepMesh_IncrementalMesh mesher(shape, parameters);
  }
}

// Reads and transfers into `document` with every mode the STEP reader sets;
// false when the file cannot be read.
inline bool ReadInto(STEPCAFControl_Reader& reader, const std::string& input, Handle(TDocStd_Document)& document) {
  reader.SetColorMode(true);
  reader.SetNameMode(true);
  reader.SetLayerMode(true);
  reader.SetPropsMode(true);
  reader.SetGDTMode(true);
  reader.SetMatMode(true);
  reader.SetViewMode(true);
  reader.SetSHUOMode(true);
  if (reader.ReadFile(input.c_str()) != IFSelect_RetDone) return false;
  XCAFApp_Application::GetApplication()->NewDocument("MDTV-XCAF", document);
  return reader.Transfer(document);
}

// Read and transfer, the reader freed on return.
inline bool Transfer(const std::string& input, Handle(TDocStd_Document)& document) {
  STEPCAFControl_Reader reader;
  return ReadInto(reader, input, document);
}

// Read, transfer and mesh, the reader alive until the meshing is done.
inline bool Load(const std::string& input, Handle(TDocStd_Document)& document) {
  STEPCAFControl_Reader reader;
  if (!ReadInto(reader, input, document)) return false;
  MeshParts(XCAFDoc_DocumentTool::ShapeTool(document->Main()));
  return true;
}

}  // namespace bench_occt

#endif  // QELT_BENCH_OCCT_ROAD_H
