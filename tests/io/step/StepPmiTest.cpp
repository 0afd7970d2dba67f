// Semantic PMI and saved views of the STEP reader: CTC-01 through the public
// entry point, and the composition of annotation texts from semantics.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <BRepBndLib.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <Bnd_Box.hxx>
#include <IFSelect_ReturnStatus.hxx>
#include <Interface_Static.hxx>
#include <STEPCAFControl_Writer.hxx>
#include <STEPControl_Controller.hxx>
#include <TCollection_HAsciiString.hxx>
#include <TColStd_HArray1OfReal.hxx>
#include <TopExp_Explorer.hxx>
#include <XCAFApp_Application.hxx>
#include <XCAFDimTolObjects_GeomToleranceObject.hxx>
#include <XCAFDoc_DimTolTool.hxx>
#include <XCAFDoc_DocumentTool.hxx>
#include <XCAFDoc_GeomTolerance.hxx>
#include <XCAFDoc_ShapeTool.hxx>

#include <unistd.h>

#include "occt/QELTStepInternal.h"
#include "StepModelWalk.h"

namespace {

using namespace step_test;

const char kCtc01[] = QELT_SAMPLE_DIR "/nist_ctc_01_asme1_ap242.stp";

// The cells of a framed text as sent (UTF-8, split at U+25C6).
std::vector<std::string> Cells(const std::string& text) {
  const std::string separator = "\xE2\x97\x86";
  std::vector<std::string> cells;
  std::size_t start = 0;
  for (std::size_t at = text.find(separator); at != std::string::npos; at = text.find(separator, start)) {
    cells.push_back(text.substr(start, at - start));
    start = at + separator.size();
  }
  cells.push_back(text.substr(start));
  return cells;
}

std::string Pid(QELTVisualizationPMIBody* body) {
  QELTString pid;
  body->GetPID(pid);
  return Utf8(pid);
}

std::string DisplayName(QELTVisualizationPMIBody* body) {
  QELTString name;
  body->GetDisplayName(name);
  return Utf8(name);
}

class Ctc01Pmi : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    std::string message;
    s_model = &SampleModel(kCtc01, message);
    EXPECT_TRUE(message.empty()) << message;
  }
  static QELTVisualizationSceneGraphNode* Group(const std::string& name) {
    return Child(Child(SceneRoot(*s_model), "PMI"), name);
  }
  static std::string SentText(QELTVisualizationPMIBody* body) {
    const std::vector<std::string>* sent = s_model->FindSentTexts(Pid(body));
    return sent && !sent->empty() ? sent->front() : std::string();
  }
  static QELTImportedModel* s_model;
};
QELTImportedModel* Ctc01Pmi::s_model = nullptr;

TEST_F(Ctc01Pmi, OneBodyPerAnnotationUnderTheGroupOfItsKind) {
  struct Case {
    const char* group;
    std::size_t bodies;
  };
  // The two notes are presentation only: Open CASCADE does not see them, the
  // file's own text gives them.
  const Case cases[] = {{"Dimensions", 12}, {"GeomTols", 6}, {"Datums", 3}, {"Notes", 2}};
  std::set<std::string> pids;
  for (const Case& c : cases) {
    EXPECT_EQ(PmiBodies(Group(c.group)).size(), c.bodies) << "case " << c.group;
    for (QELTVisualizationPMIBody* body : PmiBodies(Group(c.group))) pids.insert(Pid(body));
  }
  EXPECT_EQ(pids.size(), 23u) << "PIDs are unique";
}

TEST_F(Ctc01Pmi, ToleranceFramesNameTheirDatumsInOrder) {
  std::vector<std::vector<std::string>> datums;
  for (QELTVisualizationPMIBody* body : PmiBodies(Group("GeomTols"))) {
    const std::vector<std::string> cells = Cells(SentText(body));
    ASSERT_GE(cells.size(), 2u) << "symbol and value cells";
    datums.emplace_back(cells.begin() + 2, cells.end());
  }
  const std::vector<std::vector<std::string>> expected = {{"A", "B", "C"}, {"A", "B", "C"}, {"A", "B", "C"},
                                                          {"A"},           {"A"},           {}};
  EXPECT_EQ(datums, expected);
}

// All around belongs to the leader: on the body's name, never in a cell.
TEST_F(Ctc01Pmi, AllAroundStaysOutOfTheFrame) {
  int allAround = 0;
  for (QELTVisualizationPMIBody* body : PmiBodies(Group("GeomTols"))) {
    if (DisplayName(body).find("all around") == std::string::npos) continue;
    ++allAround;
    for (const std::string& cell : Cells(SentText(body))) EXPECT_EQ(cell.find("around"), std::string::npos);
  }
  EXPECT_EQ(allAround, 1);
}

// The eight dimensions with values, the lower tolerances signed as the file
// signs them (Open CASCADE keeps them unsigned).
TEST_F(Ctc01Pmi, DimensionTextsCarryValuesAndSignedTolerances) {
  std::multiset<std::string> texts;
  for (QELTVisualizationPMIBody* body : PmiBodies(Group("Dimensions"))) {
    if (!SentText(body).empty()) texts.insert(SentText(body));
  }
  const std::multiset<std::string> expected = {
      "60\u00B0 \u00B10.5\u00B0", "\u230035 +0/\u22120.2", "\u230035 +0.2/0",      "\u230020 +0.05/\u22120.1",
      "\u230020 +0.1/\u22120.05", "\u230034.8\u201335.2",  "\u230034.8\u201335.2", "\u230025 \u00B10.15"};
  EXPECT_EQ(texts, expected);
}

TEST_F(Ctc01Pmi, OneDatumBodyPerDatumFeature) {
  std::vector<std::string> letters;
  for (QELTVisualizationPMIBody* body : PmiBodies(Group("Datums"))) letters.push_back(SentText(body));
  EXPECT_EQ(letters, (std::vector<std::string>{"A", "B", "C"}));
}

// Every annotation of CTC-01 is drawn: its texts stand in the drawing, and the
// model marks none of them approximate.
TEST_F(Ctc01Pmi, TextsOfDrawnAnnotationsAreNotMarkedApproximate) {
  for (const char* group : {"Dimensions", "GeomTols", "Datums", "Notes"}) {
    for (QELTVisualizationPMIBody* body : PmiBodies(Group(group))) {
      int wires = 0;
      body->GetWireCount(wires);
      EXPECT_GT(wires, 0) << Pid(body);
      if (SentText(body).empty()) continue;
      EXPECT_FALSE(s_model->IsTextPlacementApproximate(Pid(body))) << Pid(body);
    }
  }
}

TEST_F(Ctc01Pmi, SavedViewShowsTheTwentyOneAnnotations) {
  QELTVisualizationViewArray* views = nullptr;
  QELTVisualizationCaptureArray* captures = nullptr;
  ASSERT_EQ(s_model->GetExporter().GetViews(views), QELT_S_OK);
  ASSERT_EQ(s_model->GetExporter().GetCaptures(captures), QELT_S_OK);
  int viewCount = 0;
  int captureCount = 0;
  views->GetViewCount(viewCount);
  captures->GetCaptureCount(captureCount);
  ASSERT_EQ(viewCount, 1);
  ASSERT_EQ(captureCount, 1);
  QELTVisualizationCapture* capture = nullptr;
  captures->GetCapture(0, capture);
  QELTString name;
  capture->GetDisplayName(name);
  EXPECT_EQ(Utf8(name), "MBD_0");

  QELTVisualizationCamera* camera = nullptr;
  ASSERT_EQ(capture->GetCamera(camera), QELT_S_OK);
  QELTVisualizationCamera::QELTVisualizationCameraType type{};
  camera->GetCameraType(type);
  EXPECT_EQ(type, 2) << "parallel projection";
  float eye[3];
  float target[3];
  float up[3];
  ASSERT_EQ(camera->GetOrientation(eye, target, up), QELT_S_OK);
  const double d[3] = {target[0] - eye[0], target[1] - eye[1], target[2] - eye[2]};
  const double length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
  const double expected[3] = {-0.588, 0.566, -0.577};
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(d[i] / length, expected[i], 1e-3) << "direction " << i;
  const double origin[3] = {963.4, -975.3, 916.8};
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(eye[i], origin[i], 0.1) << "camera origin " << i;
  float zoom = 0.0f;
  EXPECT_EQ(camera->GetOrthographicZoomFactor(zoom), QELT_S_OK);
  EXPECT_NEAR(zoom, 789.9, 0.1) << "window height";
  float point[3], first[3], second[3];
  EXPECT_NE(capture->GetClippingPlane(point, first, second), QELT_S_OK) << "no clipping plane";

  std::set<std::string> shown;
  QELTVisualizationPIDArray* pids = nullptr;
  ASSERT_EQ(capture->GetAnnotationPIDs(pids), QELT_S_OK);
  int count = 0;
  pids->GetPIDCount(count);
  for (int i = 0; i < count; ++i) {
    QELTString pid;
    pids->GetPID(i, pid);
    shown.insert(Utf8(pid));
  }
  // Every annotation but the two notes.
  std::set<std::string> all;
  for (const char* group : {"Dimensions", "GeomTols", "Datums"}) {
    for (QELTVisualizationPMIBody* body : PmiBodies(Group(group))) all.insert(Pid(body));
  }
  EXPECT_EQ(count, 21);
  EXPECT_EQ(shown, all);
}

// ---- composition of texts from semantics ------------------------------------

Handle(XCAFDimTolObjects_DatumObject)
    Datum(const char* letter, int position, std::initializer_list<XCAFDimTolObjects_DatumSingleModif> modifiers = {}) {
  Handle(XCAFDimTolObjects_DatumObject) datum = new XCAFDimTolObjects_DatumObject;
  datum->SetName(new TCollection_HAsciiString(letter));
  datum->SetPosition(position);
  for (XCAFDimTolObjects_DatumSingleModif modifier : modifiers) datum->AddModifier(modifier);
  return datum;
}

struct FrameCase {
  const char* name;
  XCAFDimTolObjects_GeomToleranceType type;
  double value;
  XCAFDimTolObjects_GeomToleranceTypeValue zone;
  XCAFDimTolObjects_GeomToleranceMatReqModif material;
  std::vector<XCAFDimTolObjects_GeomToleranceModif> modifiers;
  std::vector<Handle(XCAFDimTolObjects_DatumObject)> datums;
  std::u16string expected;
};

TEST(StepTextComposition, FeatureControlFramesAsOneTextWithCells) {
  const FrameCase cases[] = {
      {"position at MMC",
       XCAFDimTolObjects_GeomToleranceType_Position,
       0.1,
       XCAFDimTolObjects_GeomToleranceTypeValue_Diameter,
       XCAFDimTolObjects_GeomToleranceMatReqModif_M,
       {},
       {Datum("A", 1), Datum("B", 2), Datum("C", 3)},
       u"\u2316\u25C6\u23000.1 \u24C2\u25C6A\u25C6B\u25C6C"},
      {"common datum and datum modifier",
       XCAFDimTolObjects_GeomToleranceType_Position,
       0.25,
       XCAFDimTolObjects_GeomToleranceTypeValue_None,
       XCAFDimTolObjects_GeomToleranceMatReqModif_None,
       {},
       {Datum("A", 1), Datum("B", 1), Datum("C", 2, {XCAFDimTolObjects_DatumSingleModif_LeastMaterialRequirement})},
       u"\u2316\u25C60.25\u25C6A-B\u25C6C \u24C1"},
      {"all around stays on the leader",
       XCAFDimTolObjects_GeomToleranceType_ProfileOfSurface,
       0.5,
       XCAFDimTolObjects_GeomToleranceTypeValue_None,
       XCAFDimTolObjects_GeomToleranceMatReqModif_None,
       {XCAFDimTolObjects_GeomToleranceModif_All_Around, XCAFDimTolObjects_GeomToleranceModif_Free_State},
       {Datum("A", 1)},
       u"\u2313\u25C60.5 \u24BB\u25C6A"},
      {"value unknown: empty cell",
       XCAFDimTolObjects_GeomToleranceType_Flatness,
       0.0,
       XCAFDimTolObjects_GeomToleranceTypeValue_None,
       XCAFDimTolObjects_GeomToleranceMatReqModif_None,
       {},
       {},
       u"\u23E5\u25C6"},
      {"zero at MMC is drawn",
       XCAFDimTolObjects_GeomToleranceType_Perpendicularity,
       0.0,
       XCAFDimTolObjects_GeomToleranceTypeValue_Diameter,
       XCAFDimTolObjects_GeomToleranceMatReqModif_M,
       {},
       {Datum("A", 1)},
       u"\u27C2\u25C6\u23000 \u24C2\u25C6A"},
  };
  for (const FrameCase& c : cases) {
    qelt_step::Annotation annotation;
    annotation.kind = qelt_step::AnnotationKind::GeometricTolerance;
    annotation.tolerance = new XCAFDimTolObjects_GeomToleranceObject;
    annotation.tolerance->SetType(c.type);
    annotation.tolerance->SetValue(c.value);
    annotation.tolerance->SetTypeOfValue(c.zone);
    annotation.tolerance->SetMaterialRequirementModifier(c.material);
    for (XCAFDimTolObjects_GeomToleranceModif modifier : c.modifiers) annotation.tolerance->AddModifier(modifier);
    annotation.datumReferences = c.datums;
    EXPECT_EQ(Utf8(QELTString(qelt_step::ComposeText(annotation).c_str())), Utf8(QELTString(c.expected.c_str())))
        << "case " << c.name;
  }
}

struct DimensionCase {
  const char* name;
  XCAFDimTolObjects_DimensionType type;
  double value;
  double upper;
  double lower;  // as the object keeps it: unsigned
  bool fileSign;
  double signedLower;
  std::u16string expected;
};

TEST(StepTextComposition, DimensionsWithTheirTolerances) {
  const DimensionCase cases[] = {
      {"symmetric", XCAFDimTolObjects_DimensionType_Size_Diameter, 25, 0.15, 0.15, true, -0.15, u"\u230025 \u00B10.15"},
      {"file's minus kept", XCAFDimTolObjects_DimensionType_Size_Diameter, 20, 0.05, 0.1, true, -0.1,
       u"\u230020 +0.05/\u22120.1"},
      {"both above nominal", XCAFDimTolObjects_DimensionType_Location_LinearDistance, 10, 0.2, 0.1, true, 0.1,
       u"10 +0.2/+0.1"},
      {"no sign in the file: below nominal", XCAFDimTolObjects_DimensionType_Size_Radius, 5, 0.1, 0.2, false, 0.0,
       u"R5 +0.1/\u22120.2"},
      {"angle", XCAFDimTolObjects_DimensionType_Location_Angular, 60, 0.5, 0.5, true, -0.5,
       u"60\u00B0 \u00B10.5\u00B0"},
  };
  for (const DimensionCase& c : cases) {
    qelt_step::Annotation annotation;
    annotation.kind = qelt_step::AnnotationKind::Dimension;
    annotation.dimension = new XCAFDimTolObjects_DimensionObject;
    annotation.dimension->SetType(c.type);
    annotation.dimension->SetValue(c.value);
    annotation.dimension->SetUpperTolValue(c.upper);
    annotation.dimension->SetLowerTolValue(c.lower);
    annotation.hasSignedLowerTolerance = c.fileSign;
    annotation.signedLowerTolerance = c.signedLower;
    EXPECT_EQ(Utf8(QELTString(qelt_step::ComposeText(annotation).c_str())), Utf8(QELTString(c.expected.c_str())))
        << "case " << c.name;
  }
}

// Values in the unit the file gives them: inch values without their leading
// zero, metric ones with it; a tolerance per unit length or area after its
// value, a projected zone's length in the value's style.
TEST(StepTextComposition, InchValuesAndUnitBases) {
  using qelt_step::Annotation;
  struct ToleranceCase {
    const char* name;
    const char* unit;
    double value;
    bool perUnit;
    double size;
    const char* area;
    double second;
    double projected;  // 0: no projected zone
    std::u16string expected;
  };
  const ToleranceCase tolerances[] = {
      {"inch", "in", 0.005, false, 0, "", 0, 0, u"\u23E5\u25C6.005"},
      {"metric keeps its zero", "mm", 0.2, false, 0, "", 0, 0, u"\u23E5\u25C60.2"},
      {"per unit length", "mm", 0.2, true, 15, "", 0, 0, u"\u23E5\u25C60.2/15"},
      {"per rectangular area, inch", "in", 0.005, true, 0.25, "RECTANGULAR", 0.5, 0, u"\u23E5\u25C6.005/.25\u00D7.5"},
      {"per square area", "mm", 0.05, true, 25, "SQUARE", 0, 0, u"\u23E5\u25C60.05/25\u00D725"},
      {"per circular area", "mm", 0.05, true, 10, "CIRCULAR", 0, 0, u"\u23E5\u25C60.05/\u230010"},
      {"projected zone, inch", "in", 0.01, false, 0, "", 0, 0.26, u"\u23E5\u25C6.01 \u24C5 .26"},
  };
  // and an unequally disposed profile, displaced by its own value
  {
    Annotation annotation;
    annotation.kind = qelt_step::AnnotationKind::GeometricTolerance;
    annotation.valueUnit = "mm";
    annotation.tolerance = new XCAFDimTolObjects_GeomToleranceObject;
    annotation.tolerance->SetType(XCAFDimTolObjects_GeomToleranceType_ProfileOfSurface);
    annotation.tolerance->SetValue(2.5);
    annotation.unequallyDisposed = true;
    annotation.displacement.value = 0.5;
    EXPECT_EQ(Utf8(QELTString(qelt_step::ComposeText(annotation).c_str())), "\u2313\u25C62.5 \u24CA 0.5");
  }
  for (const ToleranceCase& c : tolerances) {
    Annotation annotation;
    annotation.kind = qelt_step::AnnotationKind::GeometricTolerance;
    annotation.valueUnit = c.unit;
    annotation.tolerance = new XCAFDimTolObjects_GeomToleranceObject;
    annotation.tolerance->SetType(XCAFDimTolObjects_GeomToleranceType_Flatness);
    annotation.tolerance->SetValue(c.value);
    if (c.projected > 0.0) {
      annotation.tolerance->SetZoneModifier(XCAFDimTolObjects_GeomToleranceZoneModif_Projected);
      annotation.tolerance->SetValueOfZoneModifier(c.projected);
    }
    annotation.perUnit = c.perUnit;
    annotation.unitSize.value = c.size;
    annotation.secondUnitSize.value = c.second;
    annotation.areaForm = c.area;
    EXPECT_EQ(Utf8(QELTString(qelt_step::ComposeText(annotation).c_str())), Utf8(QELTString(c.expected.c_str())))
        << "case " << c.name;
  }

  struct DimensionCase {
    const char* name;
    XCAFDimTolObjects_DimensionType type;
    std::vector<double> values;  // nominal, lower, upper; or lower and upper limits
    double signedLower;
    std::u16string expected;
    int decimals = -1;
    const char* fit = "";
    const char* unit = "in";
  };
  const DimensionCase dimensions[] = {
      {"inch plus/minus", XCAFDimTolObjects_DimensionType_Size_Diameter, {0.438, 0.005, 0.005}, -0.005,
       u"\u2300.438 \u00B1.005", 3},
      {"inch above one keeps its digits", XCAFDimTolObjects_DimensionType_Size_Diameter, {1.5, 0.005, 0.005}, -0.005,
       u"\u23001.5 \u00B1.005"},
      {"inch limits", XCAFDimTolObjects_DimensionType_Size_Radius, {0.012, 0.022}, 0.0, u"R.012\u2013.022"},
      {"inch unilateral: zero signed", XCAFDimTolObjects_DimensionType_Size_Diameter, {0.25, 0.0, 0.003}, 0.0,
       u"\u2300.250 +.003/\u2212.000", 3},
      {"inch places asked for", XCAFDimTolObjects_DimensionType_Size_Diameter, {1.5, 0.005, 0.005}, -0.005,
       u"\u23001.500 \u00B1.005", 3},
      {"places never cut a value", XCAFDimTolObjects_DimensionType_Size_Diameter, {2, 0.0005, 0.0005}, -0.0005,
       u"\u23002.00 \u00B1.0005", 2},
      {"fit class after the nominal", XCAFDimTolObjects_DimensionType_Size_Diameter, {3.5}, 0.0, u"\u23003.5 G6", -1,
       "G6", "mm"},
  };
  for (const DimensionCase& c : dimensions) {
    Annotation annotation;
    annotation.kind = qelt_step::AnnotationKind::Dimension;
    annotation.valueUnit = c.unit;
    annotation.decimals = c.decimals;
    annotation.fitClass = c.fit;
    annotation.dimension = new XCAFDimTolObjects_DimensionObject;
    annotation.dimension->SetType(c.type);
    Handle(TColStd_HArray1OfReal) values = new TColStd_HArray1OfReal(1, static_cast<int>(c.values.size()));
    for (std::size_t i = 0; i < c.values.size(); ++i) values->SetValue(static_cast<int>(i) + 1, c.values[i]);
    annotation.dimension->SetValues(values);
    annotation.hasSignedLowerTolerance = c.values.size() == 3;
    if (c.values.size() == 1) annotation.dimension->SetValue(c.values[0]);
    annotation.signedLowerTolerance = c.signedLower;
    EXPECT_EQ(Utf8(QELTString(qelt_step::ComposeText(annotation).c_str())), Utf8(QELTString(c.expected.c_str())))
        << "case " << c.name;
  }
}

// A 10 x 20 x 10 box whose top face (z = 10) carries a flatness tolerance
// with neither plane nor text point, written by Open CASCADE as AP242.
bool WriteBoxWithFlatness(const std::string& path) {
  Handle(TDocStd_Document) document;
  Handle(XCAFApp_Application) application = XCAFApp_Application::GetApplication();
  application->NewDocument("MDTV-XCAF", document);
  Handle(XCAFDoc_ShapeTool) shapes = XCAFDoc_DocumentTool::ShapeTool(document->Main());
  const TopoDS_Shape box = BRepPrimAPI_MakeBox(10.0, 20.0, 10.0).Shape();
  const TDF_Label part = shapes->AddShape(box, false);
  TopoDS_Shape top;
  for (TopExp_Explorer it(box, TopAbs_FACE); it.More(); it.Next()) {
    Bnd_Box bounds;
    BRepBndLib::Add(it.Current(), bounds);
    if (bounds.CornerMin().Z() > 9.9) top = it.Current();
  }
  Handle(XCAFDoc_DimTolTool) tolerances = XCAFDoc_DocumentTool::DimTolTool(document->Main());
  const TDF_Label tolerance = tolerances->AddGeomTolerance();
  Handle(XCAFDimTolObjects_GeomToleranceObject) object = new XCAFDimTolObjects_GeomToleranceObject;
  object->SetType(XCAFDimTolObjects_GeomToleranceType_Flatness);
  object->SetValue(0.05);
  XCAFDoc_GeomTolerance::Set(tolerance)->SetObject(object);
  tolerances->SetGeomTolerance(shapes->AddSubShape(part, top), tolerance);
  STEPControl_Controller::Init();  // defines the writer's settings
  const int schema = Interface_Static::IVal("write.step.schema");
  Interface_Static::SetCVal("write.step.schema", "AP242DIS");  // AP242, which carries GD&T semantics
  STEPCAFControl_Writer writer;
  const bool written = writer.Transfer(document) && writer.Write(path.c_str()) == IFSelect_RetDone;
  Interface_Static::SetIVal("write.step.schema", schema);
  // The tolerance's graph nodes hold each other: only forgetting them frees them.
  document->Main().Root().ForgetAllAttributes(Standard_True);
  application->Close(document);
  return written;
}

// Its texts stand at the centre of the shapes it applies to, once they are
// meshed; nothing else gives its position.
TEST(StepPmiPlacement, AnnotationWithoutPlaneOrPointStandsAtTheCentreOfItsShapes) {
  const std::string path = ::testing::TempDir() + "qelt-flatness-" + std::to_string(getpid()) + ".stp";
  ASSERT_TRUE(WriteBoxWithFlatness(path));
  QELTImportedModel model;
  std::string message;
  ASSERT_EQ(QELTStepReader::Read(path.c_str(), QELTStepReaderOptions(), model, message), QELT_S_OK) << message;
  std::remove(path.c_str());
  const std::vector<QELTVisualizationPMIBody*> bodies = PmiBodies(Child(SceneRoot(model), "PMI"));
  ASSERT_EQ(bodies.size(), 1u);
  EXPECT_TRUE(model.IsTextPlacementApproximate(Pid(bodies[0])));
  QELTVisualizationText* text = nullptr;
  ASSERT_EQ(bodies[0]->GetText(0, text), QELT_S_OK);
  QELTString string;
  QELTVisualizationTextProperties* properties = nullptr;
  QELTVisualizationColor* color = nullptr;
  ASSERT_EQ(text->GetText(string, properties, color), QELT_S_OK);
  ASSERT_NE(properties, nullptr);
  float anchor[3];
  float direction[3];
  float normal[3];
  ASSERT_EQ(properties->GetTextProperties(anchor, direction, normal), QELT_S_OK);
  EXPECT_NEAR(anchor[0], 5.0f, 1e-3f);
  EXPECT_NEAR(anchor[1], 10.0f, 1e-3f);
  EXPECT_NEAR(anchor[2], 10.0f, 1e-3f);
}

}  // namespace
