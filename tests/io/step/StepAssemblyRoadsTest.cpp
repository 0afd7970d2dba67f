// The reader's own placement of assembly instances against Open CASCADE's
// assembly transfer, on assemblies Open CASCADE writes here: both reads of
// each file must give the same model to the bit (tree, names, transforms,
// colours, hidden instances, bodies shared by the same nodes, face and edge
// entities, warnings, PMI and what it applies to), and the reader must have
// placed the instances itself
// wherever the file's form allows it.

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <unistd.h>

#include <BRepBndLib.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepPrimAPI_MakeSphere.hxx>
#include <Bnd_Box.hxx>
#include <Interface_Static.hxx>
#include <Message.hxx>
#include <Message_Messenger.hxx>
#include <Message_Printer.hxx>
#include <Quantity_Color.hxx>
#include <STEPCAFControl_Writer.hxx>
#include <STEPControl_Controller.hxx>
#include <TDataStd_Name.hxx>
#include <TDocStd_Document.hxx>
#include <TopExp_Explorer.hxx>
#include <XCAFDimTolObjects_GeomToleranceObject.hxx>
#include <XCAFApp_Application.hxx>
#include <XCAFDoc_ColorTool.hxx>
#include <XCAFDoc_DimTolTool.hxx>
#include <XCAFDoc_DocumentTool.hxx>
#include <XCAFDoc_GeomTolerance.hxx>
#include <XCAFDoc_ShapeTool.hxx>
#include <gp_Ax1.hxx>
#include <gp_Trsf.hxx>

#include "StepModelDump.h"
#include "occt/QELTStepInternal.h"

namespace {

using namespace step_test;

struct Document {
  Document() {
    XCAFApp_Application::GetApplication()->NewDocument("MDTV-XCAF", document);
    shapes = XCAFDoc_DocumentTool::ShapeTool(document->Main());
    colours = XCAFDoc_DocumentTool::ColorTool(document->Main());
  }
  ~Document() { XCAFApp_Application::GetApplication()->Close(document); }

  TDF_Label Part(const TopoDS_Shape& shape, const char* name) {
    const TDF_Label label = shapes->AddShape(shape, false);
    TDataStd_Name::Set(label, name);
    return label;
  }
  TDF_Label Assembly(const char* name) {
    const TDF_Label label = shapes->NewShape();
    TDataStd_Name::Set(label, name);
    return label;
  }
  TDF_Label Use(const TDF_Label& assembly, const TDF_Label& component, const gp_Trsf& placement, const char* name) {
    const TDF_Label label = shapes->AddComponent(assembly, component, TopLoc_Location(placement));
    if (*name) TDataStd_Name::Set(label, name);
    return label;
  }
  bool Write(const std::string& path) {
    shapes->UpdateAssemblies();
    Message::DefaultMessenger()->RemovePrinters(STANDARD_TYPE(Message_Printer));
    STEPCAFControl_Writer writer;
    return writer.Transfer(document, STEPControl_AsIs) && writer.Write(path.c_str()) == IFSelect_RetDone;
  }

  Handle(TDocStd_Document) document;
  Handle(XCAFDoc_ShapeTool) shapes;
  Handle(XCAFDoc_ColorTool) colours;
};

gp_Trsf Moved(double x, double y, double z) {
  gp_Trsf placement;
  placement.SetTranslation(gp_Vec(x, y, z));
  return placement;
}

gp_Trsf Turned(const gp_Dir& axis, double angle, double x) {
  gp_Trsf rotation;
  rotation.SetRotation(gp_Ax1(gp_Pnt(0, 0, 0), axis), angle);
  return Moved(x, 0.0, 0.0) * rotation;
}

// A sub-assembly used twice (a coloured box and a turned cylinder), beside
// a cylinder instance with a colour of its own, an unnamed one and a hidden
// one, under a top assembly.
bool WriteNested(const std::string& path) {
  Document file;
  const TDF_Label box = file.Part(BRepPrimAPI_MakeBox(40, 20, 10).Shape(), "Box");
  file.colours->SetColor(box, Quantity_Color(0.0, 0.0, 1.0, Quantity_TOC_RGB), XCAFDoc_ColorSurf);
  const TDF_Label cylinder = file.Part(BRepPrimAPI_MakeCylinder(5, 30).Shape(), "Cylinder");
  const TDF_Label sub = file.Assembly("Sub");
  file.Use(sub, box, Moved(1, 2, 3), "box");
  file.Use(sub, cylinder, Turned(gp_Dir(1, 0, 0), 0.5, 7.0), "turned");
  const TDF_Label top = file.Assembly("Top");
  file.Use(top, sub, gp_Trsf(), "sub-1");
  file.Use(top, sub, Turned(gp_Dir(0, 0, 1), 2.0, 100.0), "sub-2");
  const TDF_Label red = file.Use(top, cylinder, Moved(0, 100, 0), "red");
  file.colours->SetColor(red, Quantity_Color(1.0, 0.0, 0.0, Quantity_TOC_RGB), XCAFDoc_ColorSurf);
  file.Use(top, cylinder, Moved(0, 200, 0), "");
  const TDF_Label hidden = file.Use(top, box, Moved(0, 300, 0), "hidden");
  file.colours->SetColor(hidden, Quantity_Color(0.0, 1.0, 0.0, Quantity_TOC_RGB), XCAFDoc_ColorGen);
  file.colours->SetVisibility(hidden, false);
  return file.Write(path);
}

// Three parts placed 30 times in one assembly, as the benchmark's files are.
bool WriteFlat(const std::string& path) {
  Document file;
  const TDF_Label parts[] = {file.Part(BRepPrimAPI_MakeBox(8, 8, 8).Shape(), "box"),
                             file.Part(BRepPrimAPI_MakeCylinder(4, 10).Shape(), "cylinder"),
                             file.Part(BRepPrimAPI_MakeSphere(5).Shape(), "sphere")};
  const TDF_Label assembly = file.Assembly("grid");
  for (int i = 0; i < 30; ++i) file.Use(assembly, parts[i % 3], Moved(12.0 * (i % 6), 12.0 * (i / 6), 0.0), "");
  return file.Write(path);
}

std::string Contents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The many-instance assembly with its first part given by a representation
// of no shape type: Open CASCADE transfers that part as an empty compound,
// and its instances are left out of the model on both roads alike.
bool WriteWithPartOfNoShape(const std::string& path) {
  if (!WriteFlat(path)) return false;
  std::string text = Contents(path);
  const std::string shape = "ADVANCED_BREP_SHAPE_REPRESENTATION(";
  const std::size_t at = text.find(shape);
  if (at == std::string::npos) return false;
  text.replace(at, shape.size(), "REPRESENTATION(");
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  return static_cast<bool>(out.flush());
}

// A box whose top face carries a flatness tolerance, placed twice in an
// assembly beside a cylinder, written as AP242 (which carries GD&T): the
// tolerance applies to the box's face, and its text stands at the centre of
// that face as the transfer's entity map finds it.
bool WriteWithTolerance(const std::string& path) {
  Document file;
  const TopoDS_Shape shape = BRepPrimAPI_MakeBox(10.0, 20.0, 10.0).Shape();
  const TDF_Label box = file.Part(shape, "Box");
  TopoDS_Shape top;
  for (TopExp_Explorer it(shape, TopAbs_FACE); it.More(); it.Next()) {
    Bnd_Box bounds;
    BRepBndLib::Add(it.Current(), bounds);
    if (bounds.CornerMin().Z() > 9.9) top = it.Current();
  }
  Handle(XCAFDoc_DimTolTool) tolerances = XCAFDoc_DocumentTool::DimTolTool(file.document->Main());
  const TDF_Label tolerance = tolerances->AddGeomTolerance();
  Handle(XCAFDimTolObjects_GeomToleranceObject) object = new XCAFDimTolObjects_GeomToleranceObject;
  object->SetType(XCAFDimTolObjects_GeomToleranceType_Flatness);
  object->SetValue(0.05);
  XCAFDoc_GeomTolerance::Set(tolerance)->SetObject(object);
  tolerances->SetGeomTolerance(file.shapes->AddSubShape(box, top), tolerance);
  const TDF_Label cylinder = file.Part(BRepPrimAPI_MakeCylinder(5, 30).Shape(), "Cylinder");
  const TDF_Label assembly = file.Assembly("Fixture");
  file.Use(assembly, box, Moved(50, 0, 0), "left");
  file.Use(assembly, box, Turned(gp_Dir(0, 0, 1), 1.0, -50.0), "right");
  file.Use(assembly, cylinder, gp_Trsf(), "pin");
  STEPControl_Controller::Init();  // defines the writer's settings
  const int schema = Interface_Static::IVal("write.step.schema");
  Interface_Static::SetCVal("write.step.schema", "AP242DIS");
  const bool written = file.Write(path);
  Interface_Static::SetIVal("write.step.schema", schema);
  // The tolerance's graph nodes hold each other: only forgetting them frees them.
  file.document->Main().Root().ForgetAllAttributes(Standard_True);
  return written;
}

std::string TemporaryPath() {
  char pattern[] = "/tmp/qelt-step-roads-XXXXXX";
  const int fd = mkstemp(pattern);
  if (fd >= 0) close(fd);
  return pattern;
}

struct Read {
  QELTResult result = QELT_E_FAIL;
  std::string message;
  std::vector<std::string> dump;
  long long placed = 0;
};

Read ReadWith(const std::string& path, bool ownStructure) {
  QELTStepReaderOptions options;
  options.readAssemblyStructure = ownStructure;
  QELTImportedModel model;
  Read read;
  read.result = QELTStepReader::Read(path.c_str(), options, model, read.message);
  if (read.result.IsSuccess()) {
    read.dump = DumpGeometry(model);
    const std::vector<std::string> pmi = DumpPmi(model);
    read.dump.insert(read.dump.end(), pmi.begin(), pmi.end());
  }
  read.placed = model.GetCount("assemblyUsagesPlaced");
  return read;
}

TEST(StepAssemblyRoads, OwnPlacementGivesOpenCascadesModel) {
  struct Case {
    const char* name;
    std::function<bool(const std::string&)> write;
    long long usagesPlaced;
  };
  const Case cases[] = {
      {"nested sub-assemblies, instance colour, hidden instance", WriteNested, 7},
      {"one assembly of many instances", WriteFlat, 30},
      {"assembly with a tolerance on a part's face", WriteWithTolerance, 3},
      {"part of no shape", WriteWithPartOfNoShape, 30},
  };
  for (const Case& c : cases) {
    const std::string path = TemporaryPath();
    ASSERT_TRUE(c.write(path)) << "case " << c.name;
    const Read own = ReadWith(path, true);
    const Read theirs = ReadWith(path, false);
    std::remove(path.c_str());
    ASSERT_EQ(own.result, theirs.result) << "case " << c.name << ": " << own.message << " / " << theirs.message;
    ASSERT_EQ(own.result, QELT_S_OK) << "case " << c.name << ": " << own.message;
    EXPECT_EQ(own.placed, c.usagesPlaced) << "case " << c.name;
    EXPECT_EQ(theirs.placed, 0) << "case " << c.name;
    ASSERT_EQ(own.dump.size(), theirs.dump.size()) << "case " << c.name;
    for (std::size_t i = 0; i < own.dump.size(); ++i) {
      EXPECT_EQ(own.dump[i], theirs.dump[i]) << "case " << c.name << ", line " << i;
    }
  }
}

// The transfer's map between entities and shapes, which PMI and views reach
// the geometry through, as one line per entity: the shape's type, its
// location, and the entity its shape maps back to (the first entity the
// transfer bound that shape to). Equal on both roads up to the objects
// themselves.
std::map<int, std::string> EntityMap(const std::string& path, bool ownStructure) {
  QELTStepReaderOptions options;
  options.readAssemblyStructure = ownStructure;
  QELTImportedModel model;
  qelt_step::ReadSession session(options, model);
  std::string message;
  std::map<int, std::string> map;
  if (!qelt_step::OpenFile(session, path.c_str(), message).IsSuccess()) return {{0, message}};
  for (const auto& [number, shape] : session.entityShapes) {
    std::string line = std::to_string(static_cast<int>(shape.ShapeType())) + " back to #" +
                       std::to_string(session.ShapeEntityNumber(shape)) + " at";
    const gp_Trsf& placement = shape.Location().Transformation();
    for (int row = 1; row <= 3; ++row) {
      for (int column = 1; column <= 4; ++column) line += " " + Exact(placement.Value(row, column));
    }
    map[number] = line;
  }
  return map;
}

TEST(StepAssemblyRoads, TransferMapsEveryEntityAsOpenCascadesAssemblyTransferDoes) {
  const struct {
    const char* name;
    bool (*write)(const std::string&);
  } cases[] = {{"nested", WriteNested}, {"tolerance", WriteWithTolerance}};
  for (const auto& c : cases) {
    const std::string path = TemporaryPath();
    ASSERT_TRUE(c.write(path)) << "case " << c.name;
    const std::map<int, std::string> own = EntityMap(path, true);
    const std::map<int, std::string> theirs = EntityMap(path, false);
    std::remove(path.c_str());
    EXPECT_GT(own.size(), 10u) << "case " << c.name;
    for (const auto& [number, line] : theirs) {
      auto found = own.find(number);
      EXPECT_TRUE(found != own.end() && found->second == line)
          << "case " << c.name << " #" << number << ": " << line << " / "
          << (found == own.end() ? std::string("unmapped") : found->second);
    }
    for (const auto& [number, line] : own) {
      EXPECT_TRUE(theirs.count(number)) << "case " << c.name << " #" << number << " mapped only by the reader: " << line;
    }
  }
}

}  // namespace
