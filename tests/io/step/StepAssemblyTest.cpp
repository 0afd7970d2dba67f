// An assembly the test writes itself with Open CASCADE: two prototypes (a box
// and a cylinder) in five instances, one of them rotated. The reader must
// give one node per instance with its own transform and one body per
// prototype, shared by its instances, with the mesh stored once.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <unistd.h>

#include <BRepPrimAPI_MakeBox.hxx>
#include <Message.hxx>
#include <Message_Messenger.hxx>
#include <Message_Printer.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <STEPCAFControl_Writer.hxx>
#include <TDataStd_Name.hxx>
#include <TDocStd_Document.hxx>
#include <XCAFApp_Application.hxx>
#include <Quantity_Color.hxx>
#include <XCAFDoc_ColorTool.hxx>
#include <XCAFDoc_DocumentTool.hxx>
#include <XCAFDoc_ShapeTool.hxx>
#include <gp_Ax1.hxx>
#include <gp_Trsf.hxx>

#include "QELTStepReader.h"
#include "StepModelDump.h"

namespace {

using namespace step_test;

struct Instance {
  const char* name;  // empty: the file gives the instance no name
  bool box;
  bool hidden;
  double angle;    // about the z axis, radians
  double x, y, z;  // translation
};

const Instance kInstances[] = {
    {"box-1", true, false, 0.0, 0.0, 0.0, 0.0},
    {"box-2", true, true, 0.0, 100.0, 0.0, 0.0},
    {"box-rotated", true, false, M_PI / 2.0, 0.0, 200.0, 50.0},
    {"cylinder-1", false, false, 0.0, 300.0, 0.0, 0.0},
    {"", false, false, 0.0, 400.0, 0.0, 0.0},
};

gp_Trsf Placement(const Instance& instance) {
  gp_Trsf rotation;
  rotation.SetRotation(gp_Ax1(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1)), instance.angle);
  gp_Trsf translation;
  translation.SetTranslation(gp_Vec(instance.x, instance.y, instance.z));
  return translation * rotation;
}

// Writes the assembly as STEP to `path`; false when Open CASCADE refuses.
bool WriteAssembly(const std::string& path) {
  Handle(TDocStd_Document) document;
  Handle(XCAFApp_Application) application = XCAFApp_Application::GetApplication();
  application->NewDocument("MDTV-XCAF", document);
  Handle(XCAFDoc_ShapeTool) shapes = XCAFDoc_DocumentTool::ShapeTool(document->Main());
  Handle(XCAFDoc_ColorTool) colors = XCAFDoc_DocumentTool::ColorTool(document->Main());
  const TDF_Label box = shapes->AddShape(BRepPrimAPI_MakeBox(40.0, 20.0, 10.0).Shape(), false);
  TDataStd_Name::Set(box, "Box");
  const TDF_Label cylinder = shapes->AddShape(BRepPrimAPI_MakeCylinder(5.0, 30.0).Shape(), false);
  TDataStd_Name::Set(cylinder, "Cylinder");
  const TDF_Label assembly = shapes->NewShape();
  TDataStd_Name::Set(assembly, "Assembly");
  for (const Instance& instance : kInstances) {
    const TDF_Label component =
        shapes->AddComponent(assembly, instance.box ? box : cylinder, TopLoc_Location(Placement(instance)));
    if (*instance.name) TDataStd_Name::Set(component, instance.name);
    if (instance.hidden) {
      // Open CASCADE's writer needs a style to attach the invisibility to.
      colors->SetColor(component, Quantity_Color(Quantity_NOC_RED), XCAFDoc_ColorGen);
      colors->SetVisibility(component, false);
    }
  }
  shapes->UpdateAssemblies();
  Message::DefaultMessenger()->RemovePrinters(STANDARD_TYPE(Message_Printer));
  STEPCAFControl_Writer writer;
  const bool written = writer.Transfer(document, STEPControl_AsIs) && writer.Write(path.c_str()) == IFSelect_RetDone;
  application->Close(document);
  return written;
}

class WrittenAssembly : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    char pattern[] = "/tmp/qelt-step-assembly-XXXXXX";
    const int fd = mkstemp(pattern);
    ASSERT_GE(fd, 0);
    close(fd);
    s_path = std::string(pattern) + ".stp";
    std::rename(pattern, s_path.c_str());
    ASSERT_TRUE(WriteAssembly(s_path));
    s_model = new QELTImportedModel;
    std::string message;
    ASSERT_EQ(QELTStepReader::Read(s_path.c_str(), QELTStepReaderOptions(), *s_model, message), QELT_S_OK) << message;
  }
  static void TearDownTestSuite() {
    delete s_model;
    s_model = nullptr;
    std::remove(s_path.c_str());
  }
  static std::vector<QELTVisualizationSceneGraphNode*> InstanceNodes() {
    return Children(Child(Child(SceneRoot(*s_model), "Geometry"), "Assembly"));
  }
  static std::string s_path;
  static QELTImportedModel* s_model;
};
std::string WrittenAssembly::s_path;
QELTImportedModel* WrittenAssembly::s_model = nullptr;

TEST_F(WrittenAssembly, OneNodePerInstanceNamedByInstanceOrPrototype) {
  std::vector<std::string> names;
  for (QELTVisualizationSceneGraphNode* node : InstanceNodes()) names.push_back(NodeName(node));
  EXPECT_EQ(names, (std::vector<std::string>{"box-1", "box-2", "box-rotated", "cylinder-1", "Cylinder"}));
}

TEST_F(WrittenAssembly, EveryInstanceHasItsOwnExactTransform) {
  const std::vector<QELTVisualizationSceneGraphNode*> nodes = InstanceNodes();
  ASSERT_EQ(nodes.size(), 5u);
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    QELTVisualizationTransform* transform = nullptr;
    ASSERT_EQ(nodes[i]->GetTransform(transform), QELT_S_OK) << kInstances[i].name;
    float matrix[3][3];
    float translation[3];
    transform->GetTransform(matrix, translation);
    const gp_Trsf expected = Placement(kInstances[i]);
    for (int row = 0; row < 3; ++row) {
      for (int column = 0; column < 3; ++column) {
        EXPECT_NEAR(matrix[row][column], expected.Value(row + 1, column + 1), 1e-6)
            << "instance " << i << " matrix[" << row << "][" << column << "]";
      }
      EXPECT_NEAR(translation[row], expected.Value(row + 1, 4), 1e-5) << "instance " << i << " t[" << row << "]";
    }
  }
}

// An instance switched off in the file is a node with a hidden attribute,
// and its own colour is the node's (the body is the prototype's); the
// others carry no attributes.
TEST_F(WrittenAssembly, InvisibleInstanceIsHiddenWithItsOwnColour) {
  const std::vector<QELTVisualizationSceneGraphNode*> nodes = InstanceNodes();
  ASSERT_EQ(nodes.size(), 5u);
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    QELTVisualizationAttributes* attributes = nullptr;
    QELTVisualizationHiddenHandle hidden;
    bool flag = false;
    const bool marked = nodes[i]->GetAttributes(attributes).IsSuccess() && attributes->GetHidden(hidden).IsSuccess() &&
                        hidden->GetHidden(flag).IsSuccess() && flag;
    EXPECT_EQ(marked, kInstances[i].hidden) << "instance " << i;
    QELTVisualizationColorHandle colour;
    unsigned short rgb[3] = {0, 0, 0};
    const bool coloured =
        attributes && attributes->GetColor(colour).IsSuccess() && colour->GetRGBColor(rgb).IsSuccess();
    EXPECT_EQ(coloured, kInstances[i].hidden) << "instance " << i;
    if (coloured) {
      EXPECT_EQ((std::vector<unsigned short>{rgb[0], rgb[1], rgb[2]}), (std::vector<unsigned short>{255, 0, 0}));
    }
  }
}

// Two mesh bodies for five instances; the box's body on three nodes, the
// cylinder's on two; every face's points stored once however many
// instances show it.
TEST_F(WrittenAssembly, OneSharedBodyPerPrototypeWithItsMeshStoredOnce) {
  std::map<QELTVisualizationMeshBody*, int> holders;
  for (QELTVisualizationSceneGraphNode* node : InstanceNodes()) {
    QELTVisualizationMeshBody* body = nullptr;
    ASSERT_EQ(node->GetVisualizationMeshBody(body), QELT_S_OK) << NodeName(node);
    ++holders[body];
  }
  ASSERT_EQ(holders.size(), 2u);
  std::multiset<int> counts;
  std::set<QELTVisualizationPointsArray*> points;
  std::size_t faces = 0;
  for (const auto& [body, count] : holders) {
    counts.insert(count);
    EXPECT_GE(body->GetReferenceCount(), static_cast<std::uint64_t>(count)) << "each holder counts it";
    for (QELTVisualizationMesh* face : Faces(body)) {
      QELTVisualizationPointsArray* array = nullptr;
      face->GetPoints(array);
      points.insert(array);
      ++faces;
    }
  }
  EXPECT_EQ(counts, (std::multiset<int>{2, 3}));
  EXPECT_EQ(faces, 6u + 3u) << "a box's six faces and a cylinder's three";
  EXPECT_EQ(points.size(), faces) << "one points array per prototype face";
}

// The reader placed the instances itself, and the model is the one Open
// CASCADE's assembly transfer gives, to the bit.
TEST_F(WrittenAssembly, OwnPlacementGivesOpenCascadesModel) {
  EXPECT_EQ(s_model->GetCount("assemblyUsagesPlaced"), 5);
  QELTStepReaderOptions options;
  options.readAssemblyStructure = false;
  QELTImportedModel theirs;
  std::string message;
  ASSERT_EQ(QELTStepReader::Read(s_path.c_str(), options, theirs, message), QELT_S_OK) << message;
  EXPECT_EQ(theirs.GetCount("assemblyUsagesPlaced"), 0);
  EXPECT_EQ(DumpGeometry(*s_model), DumpGeometry(theirs));
}

// The cylinder's side follows the deflection rule: no triangle sags further
// inside the surface than 0.1% of the part's box diagonal, and the mesh is
// not needlessly finer than that.
TEST_F(WrittenAssembly, CylinderSideFollowsTheDeflectionRule) {
  const double radius = 5.0;
  const double deflection = 0.001 * std::sqrt(10.0 * 10.0 + 10.0 * 10.0 + 30.0 * 30.0);
  QELTVisualizationMeshBody* cylinder = nullptr;
  InstanceNodes().back()->GetVisualizationMeshBody(cylinder);
  ASSERT_NE(cylinder, nullptr);
  double deepest = 0.0;
  int sideTriangles = 0;
  for (QELTVisualizationMesh* face : Faces(cylinder)) {
    QELTVisualizationPointsArray* points = nullptr;
    face->GetPoints(points);
    const float* xyz = nullptr;
    int count = 0;
    points->GetPoints(xyz, count);
    // The side: every point on the radius, points at both ends (a cap's rim
    // is on the radius too, at one height).
    bool onRadius = true;
    float low = xyz[2], high = xyz[2];
    for (int i = 0; i < count; ++i) {
      onRadius = onRadius && std::fabs(std::hypot(xyz[3 * i], xyz[3 * i + 1]) - radius) < 1e-4;
      low = std::min(low, xyz[3 * i + 2]);
      high = std::max(high, xyz[3 * i + 2]);
    }
    if (!onRadius || high - low < 1.0f) continue;
    QELTVisualizationTessellationArray* groups = nullptr;
    QELTVisualizationColor* color = nullptr;
    face->GetMeshDefinition(groups, color);
    QELTVisualizationTessellationArray::QELTVisualizationTessellationFormat format{};
    const int* indices = nullptr;
    int indexCount = 0;
    groups->GetTessellationData(0, format, indices, indexCount);
    for (int t = 0; t + 2 < indexCount; t += 3) {
      double cx = 0.0, cy = 0.0;
      for (int k = 0; k < 3; ++k) {
        cx += xyz[indices[t + k]] / 3.0;
        cy += xyz[indices[t + k] + 1] / 3.0;
      }
      deepest = std::max(deepest, radius - std::hypot(cx, cy));
      ++sideTriangles;
    }
  }
  ASSERT_GT(sideTriangles, 0);
  EXPECT_LE(deepest, deflection * 1.01);
  EXPECT_GE(deepest, deflection * 0.25);
}

}  // namespace
