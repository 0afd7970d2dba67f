// The STEP reader with what Open CASCADE 7.6 drops from AP242 files: on
// CTC-01, and on a file written here whose only geometry is tessellated.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <set>
#include <string>

#include <unistd.h>

#include "QELTImportedModel.h"
#include "QELTStepReader.h"
#include "QELTVisualizationCamera.h"
#include "QELTVisualizationFont.h"
#include "QELTVisualizationText.h"
#include "QELTVisualizationTextProperties.h"
#include "QELTVisualizationCapture.h"
#include "QELTVisualizationCaptureArray.h"
#include "io/step/FramedCellCheck.h"
#include "io/step/StepModelWalk.h"

namespace {

using namespace step_test;

const char kCtc01[] = QELT_SAMPLE_DIR "/nist_ctc_01_asme1_ap242.stp";

std::unique_ptr<QELTImportedModel> Read(const std::string& path, std::string& message) {
  auto model = std::make_unique<QELTImportedModel>();
  const QELTResult result = QELTStepReader::Read(path.c_str(), QELTStepReaderOptions(), *model, message);
  EXPECT_EQ(result, QELT_S_OK) << message;
  return model;
}

// One read of CTC-01 for the suite: reading is the slow part.
class Ctc01Read : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    std::string message;
    s_model = Read(kCtc01, message).release();
  }
  static void TearDownTestSuite() {
    delete s_model;
    s_model = nullptr;
  }
  static QELTImportedModel* s_model;
};
QELTImportedModel* Ctc01Read::s_model = nullptr;

TEST_F(Ctc01Read, GlyphTrianglesAreCountedAndDropped) {
  EXPECT_EQ(s_model->GetCount("droppedGlyphTriangles"), 2754);
}

// The value cell of a framed text as sent: the number after the first separator.
double SentValue(const std::string& text) {
  const std::string separator = "\xE2\x97\x86";  // U+25C6
  const std::size_t cell = text.find(separator);
  if (cell == std::string::npos) return -1.0;
  std::size_t digit = text.find_first_of("0123456789", cell);
  return digit == std::string::npos ? -1.0 : std::stod(text.substr(digit));
}

TEST_F(Ctc01Read, EveryFrameSplitsIntoItsCellsWithTheFilesValues) {
  QELTVisualizationSceneGraphNode* pmi = Child(SceneRoot(*s_model), "PMI");
  ASSERT_NE(pmi, nullptr);
  const auto bodies = PmiBodies(pmi);
  EXPECT_EQ(bodies.size(), 23u);
  std::multiset<std::pair<int, double>> frames;
  for (QELTVisualizationPMIBody* body : bodies) {
    QELTString pid;
    body->GetPID(pid);
    const std::vector<std::string>* sent = s_model->FindSentTexts(Utf8(pid));
    if (!sent || sent->size() != 1 || SentValue(sent->front()) < 0.0) continue;
    int cells = 0;
    body->GetTextCount(cells);
    frames.insert({cells, SentValue(sent->front())});
    // All around belongs to the leader, so to the body's name, not to a cell.
    QELTString name;
    body->GetDisplayName(name);
    EXPECT_EQ(Utf8(name).find("all around") != std::string::npos, SentValue(sent->front()) == 0.5) << Utf8(name);
    EXPECT_FALSE(s_model->IsTextPlacementApproximate(Utf8(pid))) << Utf8(pid);
    const std::string problems = framed_cell_check::CheckCells(*body);
    EXPECT_TRUE(problems.empty()) << Utf8(pid) << " " << sent->front() << ": " << problems;
  }
  const std::multiset<std::pair<int, double>> expected = {{5, 0.75}, {5, 0.75}, {5, 1.25},
                                                           {3, 0.5},  {3, 1.5},  {2, 0.2}};
  EXPECT_EQ(frames, expected);
}

// The height of a body's first text, 0 when it has none.
float FirstTextHeight(QELTVisualizationPMIBody& body) {
  int count = 0;
  QELTVisualizationText* text = nullptr;
  QELTString string;
  QELTVisualizationTextProperties* properties = nullptr;
  QELTVisualizationColor* color = nullptr;
  QELTVisualizationFontHandle font;
  float height = 0.0f;
  if (body.GetTextCount(count) != QELT_S_OK || count == 0 || body.GetText(0, text) != QELT_S_OK || !text ||
      text->GetText(string, properties, color) != QELT_S_OK || !properties ||
      properties->GetFont(font) != QELT_S_OK || !font.IsValid() || font->GetTextHeight(height) != QELT_S_OK) {
    return 0.0f;
  }
  return height;
}

// Texts placed at their glyphs take the size the file drew them in: about
// the size of the frames' texts, not the length of a slanted line or the
// height of stacked tolerances.
TEST_F(Ctc01Read, TextsAtTheirGlyphsAreSizedLikeTheFramesTexts) {
  const auto bodies = PmiBodies(Child(SceneRoot(*s_model), "PMI"));
  float frameHeight = 0.0f;
  std::vector<std::pair<std::string, float>> others;
  for (QELTVisualizationPMIBody* body : bodies) {
    QELTString pid;
    body->GetPID(pid);
    const std::vector<std::string>* sent = s_model->FindSentTexts(Utf8(pid));
    const float height = FirstTextHeight(*body);
    if (sent && sent->size() == 1 && SentValue(sent->front()) >= 0.0) {
      frameHeight = std::max(frameHeight, height);
    } else if (height > 0.0f) {
      others.emplace_back(Utf8(pid), height);
    }
  }
  ASSERT_GT(frameHeight, 0.0f);
  ASSERT_EQ(others.size(), 13u);  // 4 of the 12 dimensions have no value in the file, so no text
  for (const auto& [pid, height] : others) {
    EXPECT_LE(height, 1.5f * frameHeight) << pid;
    EXPECT_GE(height, 0.5f * frameHeight) << pid;
  }
}

TEST_F(Ctc01Read, StrokesInsideTheCellsAreKeptBesideTheFrame) {
  QELTVisualizationSceneGraphNode* tolerances = Child(Child(SceneRoot(*s_model), "PMI"), "GeomTols");
  ASSERT_NE(tolerances, nullptr);
  int withStrokes = 0;
  for (QELTVisualizationSceneGraphNode* node : Subtree(tolerances)) {
    QELTVisualizationWireBody* strokes = nullptr;
    QELTVisualizationPMIBody* body = nullptr;
    if (node->GetVisualizationWireBody(strokes) == QELT_S_OK && strokes &&
        node->GetVisualizationPMIBody(body) == QELT_S_OK && body) {
      withStrokes += WireCount(strokes) > 0 ? 1 : 0;
    }
  }
  EXPECT_EQ(withStrokes, 6);
}

TEST_F(Ctc01Read, TheViewsCameraStandsWhereTheFilePutsIt) {
  QELTVisualizationCaptureArray* captures = nullptr;
  ASSERT_EQ(s_model->GetExporter().GetCaptures(captures), QELT_S_OK);
  int count = 0;
  captures->GetCaptureCount(count);
  ASSERT_EQ(count, 1);
  QELTVisualizationCapture* capture = nullptr;
  QELTVisualizationCamera* camera = nullptr;
  captures->GetCapture(0, capture);
  ASSERT_EQ(capture->GetCamera(camera), QELT_S_OK);
  float eye[3], target[3], up[3];
  ASSERT_EQ(camera->GetOrientation(eye, target, up), QELT_S_OK);
  EXPECT_NEAR(eye[0], 963.4, 0.1);
  EXPECT_NEAR(eye[1], -975.3, 0.1);
  EXPECT_NEAR(eye[2], 916.8, 0.1);
  const float length = std::sqrt((target[0] - eye[0]) * (target[0] - eye[0]) +
                                 (target[1] - eye[1]) * (target[1] - eye[1]) +
                                 (target[2] - eye[2]) * (target[2] - eye[2]));
  EXPECT_NEAR((target[0] - eye[0]) / length, -0.588, 1e-3);
  EXPECT_NEAR((target[1] - eye[1]) / length, 0.566, 1e-3);
  EXPECT_NEAR((target[2] - eye[2]) / length, -0.577, 1e-3);
}

// A cube of six COMPLEX_TRIANGULATED_FACEs (three strips, three fans) in a
// TESSELLATED_SOLID, its bottom face styled blue-grey; no B-rep at all.
const char kTessellatedCube[] =
    "ISO-10303-21;\nHEADER;\nFILE_DESCRIPTION((''),'2;1');\nFILE_NAME('cube.stp','',(''),(''),'','','');\n"
    "FILE_SCHEMA(('AP242_MANAGED_MODEL_BASED_3D_ENGINEERING_MIM_LF { 1 0 10303 442 1 1 4 }'));\nENDSEC;\nDATA;\n"
    "#1=TESSELLATED_SOLID('cube',(#11,#12,#13,#14,#15,#16),$);\n"
    "#2=COORDINATES_LIST('corners',8,((0.,0.,0.),(10.,0.,0.),(10.,10.,0.),(0.,10.,0.),(0.,0.,10.),(10.,0.,10.),"
    "(10.,10.,10.),(0.,10.,10.)));\n"
    "#3=TESSELLATED_SHAPE_REPRESENTATION('',(#1),#4);\n"
    "#4=(GEOMETRIC_REPRESENTATION_CONTEXT(3) GLOBAL_UNIT_ASSIGNED_CONTEXT((#5)) REPRESENTATION_CONTEXT('',''));\n"
    "#5=(LENGTH_UNIT() NAMED_UNIT(*) SI_UNIT(.MILLI.,.METRE.));\n"
    "#11=COMPLEX_TRIANGULATED_FACE('',#2,4,((0.,0.,-1.)),$,(1,4,3,2),(),((1,2,3,4)));\n"
    "#12=COMPLEX_TRIANGULATED_FACE('',#2,4,((0.,0.,1.)),$,(5,6,7,8),((1,2,4,3)),());\n"
    "#13=COMPLEX_TRIANGULATED_FACE('',#2,4,((0.,-1.,0.)),$,(1,2,6,5),(),((1,2,3,4)));\n"
    "#14=COMPLEX_TRIANGULATED_FACE('',#2,4,((0.,1.,0.)),$,(4,8,7,3),((1,2,4,3)),());\n"
    "#15=COMPLEX_TRIANGULATED_FACE('',#2,4,((-1.,0.,0.)),$,(1,5,8,4),(),((1,2,3,4)));\n"
    "#16=COMPLEX_TRIANGULATED_FACE('',#2,4,((1.,0.,0.)),$,(2,3,7,6),((1,2,4,3)),());\n"
    "#20=STYLED_ITEM('',(#21),#11);\n#21=PRESENTATION_STYLE_ASSIGNMENT((#22));\n"
    "#22=SURFACE_STYLE_USAGE(.BOTH.,#23);\n#23=SURFACE_SIDE_STYLE('',(#24));\n#24=SURFACE_STYLE_FILL_AREA(#25);\n"
    "#25=FILL_AREA_STYLE('',(#26));\n#26=FILL_AREA_STYLE_COLOUR('',#27);\n#27=COLOUR_RGB('',0.2,0.4,0.6);\n"
    "ENDSEC;\nEND-ISO-10303-21;\n";

std::unique_ptr<QELTImportedModel> ReadText(const std::string& text) {
  const std::string path = testing::TempDir() + "qelt_tessellated_cube-" + std::to_string(getpid()) + ".stp";
  {
    std::ofstream out(path, std::ios::binary);
    out << text;
  }
  std::string message;
  auto model = Read(path, message);
  std::remove(path.c_str());
  return model;
}

TEST(StepReaderAp242Test, MalformedTessellationIsSkippedWithAWarningInTheModel) {
  std::string text = kTessellatedCube;
  const std::string face16 = "#16=COMPLEX_TRIANGULATED_FACE('',#2,4,((1.,0.,0.)),$,(2,3,7,6),((1,2,4,9)),());";
  const std::size_t at = text.find("#16=");
  text.replace(at, text.find('\n', at) - at, face16);
  auto model = ReadText(text);
  EXPECT_EQ(Faces(MeshBodies(Child(SceneRoot(*model), "Geometry")).at(0)).size(), 5u);
  bool warned = false;
  for (const std::string& warning : model->GetWarnings()) {
    warned = warned || (warning.find("AP242") != std::string::npos && warning.find("#16") != std::string::npos);
  }
  EXPECT_TRUE(warned) << "no warning names the skipped face #16";
}

TEST(StepReaderAp242Test, TessellatedOnlyFileReadsAsMeshes) {
  auto model = ReadText(kTessellatedCube);
  QELTUnit unit = QELT_UNIT_NONE;
  model->GetDocument().GetUnit(unit);
  EXPECT_EQ(unit, QELT_UNIT_MILLIMETER) << "the unit of the file's own context";
  QELTVisualizationSceneGraphNode* geometry = Child(SceneRoot(*model), "Geometry");
  ASSERT_NE(geometry, nullptr);
  const auto bodies = MeshBodies(geometry);
  ASSERT_EQ(bodies.size(), 1u);
  const auto faces = Faces(bodies[0]);
  ASSERT_EQ(faces.size(), 6u);
  int triangles = 0;
  int coloured = 0;
  for (QELTVisualizationMesh* face : faces) {
    triangles += TriangleCount(face);
    QELTVisualizationTessellationArray* groups = nullptr;
    QELTVisualizationColor* color = nullptr;
    face->GetMeshDefinition(groups, color);
    unsigned short rgb[3] = {0, 0, 0};
    if (color && color->GetRGBColor(rgb) == QELT_S_OK) {
      ++coloured;
      EXPECT_EQ(rgb[0], 51);
      EXPECT_EQ(rgb[1], 102);
      EXPECT_EQ(rgb[2], 153);
    }
  }
  EXPECT_EQ(triangles, 12);
  EXPECT_EQ(coloured, 1);
}


// The cube with semantic annotations of its own, which Open CASCADE cannot
// tie to a shape: a position tolerance (cylindrical zone, maximum material,
// datum system A then B at maximum material) drawn as a four-cell frame, a
// diameter with a plus/minus tolerance, datums A (drawn, through its datum
// feature) and B.
const char kSemantics[] =
    "#100=PRODUCT_DEFINITION_SHAPE('','',$);\n#101=SHAPE_ASPECT('hole','',#100,.T.);\n"
    "#102=DATUM_FEATURE('Datum A','',#100,.T.);\n#103=DATUM('','',#100,.F.,'A');\n"
    "#104=SHAPE_ASPECT_RELATIONSHIP('','',#102,#103);\n#105=DATUM('','',#100,.F.,'B');\n"
    "#106=DATUM_FEATURE('Datum B','',#100,.T.);\n#107=SHAPE_ASPECT_RELATIONSHIP('','',#106,#105);\n"
    "#110=DATUM_REFERENCE_COMPARTMENT('','',#100,.F.,#103,$);\n"
    "#111=DATUM_REFERENCE_COMPARTMENT('','',#100,.F.,#105,"
    "(SIMPLE_DATUM_REFERENCE_MODIFIER(.MAXIMUM_MATERIAL_REQUIREMENT.)));\n"
    "#114=DATUM_SYSTEM('DS','',#100,.F.,(#110,#111));\n"
    "#120=(GEOMETRIC_TOLERANCE('Position.1','',#121,#101) GEOMETRIC_TOLERANCE_WITH_DATUM_REFERENCE((#114)) "
    "GEOMETRIC_TOLERANCE_WITH_MODIFIERS((.MAXIMUM_MATERIAL_REQUIREMENT.)) POSITION_TOLERANCE());\n"
    "#121=LENGTH_MEASURE_WITH_UNIT(LENGTH_MEASURE(0.25),#5);\n"
    "#122=TOLERANCE_ZONE('','',#100,.F.,(#120),#123);\n#123=TOLERANCE_ZONE_FORM('cylindrical or circular');\n"
    "#130=DIMENSIONAL_SIZE(#101,'diameter');\n#131=DIMENSIONAL_CHARACTERISTIC_REPRESENTATION(#130,#132);\n"
    "#132=SHAPE_DIMENSION_REPRESENTATION('',(#133),$);\n"
    "#133=(LENGTH_MEASURE_WITH_UNIT() MEASURE_REPRESENTATION_ITEM() MEASURE_WITH_UNIT(LENGTH_MEASURE(6.),#5) "
    "REPRESENTATION_ITEM('nominal value'));\n"
    "#134=PLUS_MINUS_TOLERANCE(#135,#130);\n#135=TOLERANCE_VALUE(#136,#137);\n"
    "#136=LENGTH_MEASURE_WITH_UNIT(LENGTH_MEASURE(-0.1),#5);\n#137=LENGTH_MEASURE_WITH_UNIT(LENGTH_MEASURE(0.2),#5);\n"
    "#140=DRAUGHTING_CALLOUT('Position.1',(#141));\n#141=TESSELLATED_ANNOTATION_OCCURRENCE('Position.1',(),#142);\n"
    "#142=(GEOMETRIC_REPRESENTATION_ITEM() REPOSITIONED_TESSELLATED_ITEM(#150) REPRESENTATION_ITEM('position') "
    "TESSELLATED_GEOMETRIC_SET((#143)) TESSELLATED_ITEM());\n"
    "#143=TESSELLATED_CURVE_SET('frame',#144,((1,2),(3,4),(1,3),(5,6),(7,8),(9,10),(2,4)));\n"
    "#144=COORDINATES_LIST('',10,((0.,0.,0.),(40.,0.,0.),(0.,5.,0.),(40.,5.,0.),(10.,0.,0.),(10.,5.,0.),"
    "(20.,0.,0.),(20.,5.,0.),(30.,0.,0.),(30.,5.,0.)));\n"
    "#145=DRAUGHTING_MODEL_ITEM_ASSOCIATION('','',#120,$,#140);\n"
    "#150=AXIS2_PLACEMENT_3D('',#151,#152,#153);\n#151=CARTESIAN_POINT('',(0.,0.,20.));\n"
    "#152=DIRECTION('',(0.,0.,1.));\n#153=DIRECTION('',(1.,0.,0.));\n"
    "#160=DRAUGHTING_CALLOUT('Datum A',(#161));\n#161=TESSELLATED_ANNOTATION_OCCURRENCE('',(),#162);\n"
    "#162=(GEOMETRIC_REPRESENTATION_ITEM() REPOSITIONED_TESSELLATED_ITEM(#150) REPRESENTATION_ITEM('datum') "
    "TESSELLATED_GEOMETRIC_SET((#163)) TESSELLATED_ITEM());\n"
    "#163=TESSELLATED_CURVE_SET('',#164,((1,2,3,4,1)));\n"
    "#164=COORDINATES_LIST('',4,((0.,10.,0.),(5.,10.,0.),(5.,15.,0.),(0.,15.,0.)));\n"
    "#165=DRAUGHTING_MODEL_ITEM_ASSOCIATION('','',#102,$,#160);\n";

std::string CubeWith(const std::string& instances) {
  std::string text = kTessellatedCube;
  text.insert(text.find("ENDSEC;\nEND-ISO"), instances);
  return text;
}

TEST(StepReaderAp242Test, TessellatedOnlyFileGetsItsAnnotationsFromTheFile) {
  using N = QELTVisualizationSceneGraphNode;
  auto model = ReadText(CubeWith(kSemantics));
  QELTVisualizationSceneGraphNode* pmi = Child(SceneRoot(*model), "PMI");
  ASSERT_NE(pmi, nullptr);
  struct Expected {
    const char* group;
    const QELTString& node;
    const char* pid;
    const char* sent;  // UTF-8, cells split by U+25C6
    bool drawn;        // placed in its callout, with the callout's wires
  };
  const Expected expected[] = {
      {"Dimensions", N::QELT_VIS_NODE_DIMENSION_DIAMETER, "PMI-Dimension-1", u8"\u23006 +0.2/\u22120.1", false},
      {"GeomTols", N::QELT_VIS_NODE_GEOMTOL_POSITION, "PMI-GeomTol-1",
       u8"\u2316\u25C6\u23000.25 \u24C2\u25C6A\u25C6B \u24C2", true},
      {"Datums", N::QELT_VIS_NODE_DATUM_SIMPLE, "PMI-Datum-1", "A", true},
      {"Datums", N::QELT_VIS_NODE_DATUM_SIMPLE, "PMI-Datum-2", "B", false},
  };
  std::size_t found = 0;
  for (const Expected& e : expected) {
    SCOPED_TRACE(e.pid);
    for (QELTVisualizationSceneGraphNode* node : Subtree(Child(pmi, e.group))) {
      QELTVisualizationPMIBody* body = nullptr;
      QELTString pid;
      if (node->GetVisualizationPMIBody(body) != QELT_S_OK || !body || body->GetPID(pid) != QELT_S_OK ||
          Utf8(pid) != e.pid) {
        continue;
      }
      ++found;
      EXPECT_EQ(NodeName(node), Utf8(e.node));
      const std::vector<std::string>* sent = model->FindSentTexts(e.pid);
      ASSERT_NE(sent, nullptr);
      EXPECT_EQ(*sent, std::vector<std::string>{e.sent});
      EXPECT_EQ(model->IsTextPlacementApproximate(e.pid), !e.drawn);
      int wires = 0;
      body->GetWireCount(wires);
      EXPECT_EQ(wires > 0, e.drawn);
    }
  }
  EXPECT_EQ(found, 4u);
  EXPECT_EQ(PmiBodies(pmi).size(), 4u);
}

TEST(StepReaderAp242Test, TessellatedOnlyToleranceSplitsIntoTheCellsOfItsFrame) {
  auto model = ReadText(CubeWith(kSemantics));
  QELTVisualizationSceneGraphNode* tolerances = Child(Child(SceneRoot(*model), "PMI"), "GeomTols");
  ASSERT_NE(tolerances, nullptr);
  const auto bodies = PmiBodies(tolerances);
  ASSERT_EQ(bodies.size(), 1u);
  int cells = 0;
  bodies[0]->GetTextCount(cells);
  EXPECT_EQ(cells, 4);
  EXPECT_EQ(framed_cell_check::CheckCells(*bodies[0]), "");
  QELTString name;
  bodies[0]->GetDisplayName(name);
  EXPECT_EQ(Utf8(name), u8"Position \u2316 | \u23000.25 \u24C2 | A | B \u24C2");
}

// Broken semantics cost the broken part only, with a warning naming it.
TEST(StepReaderAp242Test, TessellatedOnlyMalformedSemanticsAreSkippedWithAWarning) {
  std::string text = CubeWith(kSemantics);
  const auto replace = [&text](const std::string& from, const std::string& to) {
    const std::size_t at = text.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    text.replace(at, from.size(), to);
  };
  replace("#111=DATUM_REFERENCE_COMPARTMENT('','',#100,.F.,#105,", "#111=DATUM_REFERENCE_COMPARTMENT('','',#100,.F.,#999,");
  replace("#103=DATUM('','',#100,.F.,'A');", "#103=DATUM('','',#100,.F.,'A';");
  replace("#130=DIMENSIONAL_SIZE(#101,'diameter');", "#130=DIMENSIONAL_SIZE(#101);");
  auto model = ReadText(text);
  QELTVisualizationSceneGraphNode* pmi = Child(SceneRoot(*model), "PMI");
  ASSERT_NE(pmi, nullptr);
  // The tolerance keeps its frame without the two dangling datum references.
  const std::vector<std::string>* sent = model->FindSentTexts("PMI-GeomTol-1");
  ASSERT_NE(sent, nullptr);
  EXPECT_EQ(*sent, std::vector<std::string>{u8"\u2316\u25C6\u23000.25 \u24C2"});
  EXPECT_EQ(PmiBodies(Child(pmi, "Datums")).size(), 1u) << "datum B only";
  EXPECT_EQ(Child(pmi, "Dimensions"), nullptr);
  for (const char* named : {"#103", "#130", "#999"}) {
    bool warned = false;
    for (const std::string& warning : model->GetWarnings()) warned = warned || warning.find(named) != std::string::npos;
    EXPECT_TRUE(warned) << "no warning names " << named;
  }
}

// A tolerance drawn by two callouts, each with a stroke inside the first cell
// of its frame: the strokes of both stay beside the body, in one wire body.
TEST(StepReaderAp242Test, StrokesInsideTheCellsOfEveryDrawingOfAnAnnotationAreKept) {
  std::string text = CubeWith(kSemantics);
  const auto replaceInstance = [&text](const std::string& id, const std::string& body) {
    const std::size_t at = text.find("\n" + id + "=") + 1;
    text.replace(at, text.find('\n', at) - at, id + "=" + body);
  };
  replaceInstance("#143", "TESSELLATED_CURVE_SET('frame',#144,((1,2),(3,4),(1,3),(5,6),(7,8),(9,10),(2,4),(11,12)));");
  replaceInstance("#144",
                  "COORDINATES_LIST('',12,((0.,0.,0.),(40.,0.,0.),(0.,5.,0.),(40.,5.,0.),(10.,0.,0.),(10.,5.,0.),"
                  "(20.,0.,0.),(20.,5.,0.),(30.,0.,0.),(30.,5.,0.),(3.,1.,0.),(6.,4.,0.)));");
  text.insert(text.find("ENDSEC;\nEND-ISO"),
              "#170=DRAUGHTING_CALLOUT('Position.1',(#171));\n"
              "#171=TESSELLATED_ANNOTATION_OCCURRENCE('Position.1',(),#172);\n"
              "#172=(GEOMETRIC_REPRESENTATION_ITEM() REPOSITIONED_TESSELLATED_ITEM(#180) REPRESENTATION_ITEM('again') "
              "TESSELLATED_GEOMETRIC_SET((#143)) TESSELLATED_ITEM());\n"
              "#175=DRAUGHTING_MODEL_ITEM_ASSOCIATION('','',#120,$,#170);\n"
              "#180=AXIS2_PLACEMENT_3D('',#181,#152,#153);\n#181=CARTESIAN_POINT('',(0.,0.,40.));\n");
  auto model = ReadText(text);
  QELTVisualizationSceneGraphNode* tolerances = Child(Child(SceneRoot(*model), "PMI"), "GeomTols");
  ASSERT_NE(tolerances, nullptr);
  const std::vector<QELTVisualizationSceneGraphNode*> nodes = Children(tolerances);
  ASSERT_EQ(nodes.size(), 1u);
  QELTVisualizationWireBody* strokes = nullptr;
  ASSERT_EQ(nodes[0]->GetVisualizationWireBody(strokes), QELT_S_OK);
  ASSERT_NE(strokes, nullptr);
  EXPECT_EQ(WireCount(strokes), 2) << "one stroke from each drawing";
}

// A note given only as a drawing (an annotation occurrence that no callout
// holds, linked to no meaning): its outline and its filled glyphs, shown in a
// saved view whose camera has two section planes; and an occurrence whose
// drawing is missing.
const char kDrawnNote[] =
    "#200=DRAUGHTING_MODEL('MBD_X',(#210,#201,#230),#4);\n"
    "#201=TESSELLATED_ANNOTATION_OCCURRENCE('Note.1',(),#202);\n"
    "#202=TESSELLATED_GEOMETRIC_SET('note',(#203,#205));\n"
    "#203=TESSELLATED_CURVE_SET('',#204,((1,2,3,4,1)));\n"
    "#204=COORDINATES_LIST('',4,((0.,0.,20.),(10.,0.,20.),(10.,5.,20.),(0.,5.,20.)));\n"
    "#205=COMPLEX_TRIANGULATED_SURFACE_SET('',#206,4,((0.,0.,1.)),(),((1,2,4,3)),());\n"
    "#206=COORDINATES_LIST('',4,((1.,1.,20.),(2.,1.,20.),(2.,2.,20.),(1.,2.,20.)));\n"
    "#210=CAMERA_MODEL_D3_MULTI_CLIPPING('MBD_X',#211,#215,(#220,#222));\n"
    "#211=AXIS2_PLACEMENT_3D('',#212,#213,#214);\n#212=CARTESIAN_POINT('',(5.,5.,100.));\n"
    "#213=DIRECTION('',(0.,0.,-1.));\n#214=DIRECTION('',(1.,0.,0.));\n"
    "#215=VIEW_VOLUME(.PARALLEL.,#212,50.,0.,.F.,0.,.F.,.F.,#216);\n#216=PLANAR_BOX('',40.,30.,#211);\n"
    "#220=PLANE('',#221);\n#221=AXIS2_PLACEMENT_3D('',#225,#213,#214);\n#225=CARTESIAN_POINT('',(0.,0.,5.));\n"
    "#222=CAMERA_MODEL_D3_MULTI_CLIPPING_UNION('',(#223));\n#223=PLANE('',#211);\n"
    "#230=ANNOTATION_CURVE_OCCURRENCE('Lost.1',(),#299);\n";

TEST(StepReaderAp242Test, DrawnNoteKeepsItsDrawingAndItsViewItsSectionPlane) {
  auto model = ReadText(CubeWith(kDrawnNote));
  EXPECT_EQ(model->GetCount("fileAnnotations"), 2);
  EXPECT_EQ(model->GetCount("annotationsShown"), 1);
  const std::vector<std::string>& warnings = model->GetWarnings();
  EXPECT_TRUE(std::any_of(warnings.begin(), warnings.end(), [](const std::string& w) {
    return w.find("#230") != std::string::npos && w.find("no PMI body") != std::string::npos;
  })) << "the occurrence that draws nothing is named";

  QELTVisualizationSceneGraphNode* notes = Child(Child(SceneRoot(*model), "PMI"), "Notes");
  ASSERT_NE(notes, nullptr);
  const std::vector<QELTVisualizationSceneGraphNode*> nodes = Children(notes);
  ASSERT_EQ(nodes.size(), 1u);
  QELTVisualizationPMIBody* body = nullptr;
  QELTVisualizationMeshBody* glyphs = nullptr;
  ASSERT_EQ(nodes[0]->GetVisualizationPMIBody(body), QELT_S_OK);
  ASSERT_EQ(nodes[0]->GetVisualizationMeshBody(glyphs), QELT_S_OK);
  ASSERT_NE(body, nullptr);
  ASSERT_NE(glyphs, nullptr) << "the filled glyphs of a drawing without meaning show";
  QELTString name;
  body->GetDisplayName(name);
  EXPECT_EQ(Utf8(name), "Note.1");
  int wires = 0, texts = 0;
  body->GetWireCount(wires);
  body->GetTextCount(texts);
  EXPECT_EQ(wires, 1);
  EXPECT_EQ(texts, 0) << "no meaning gives it a text";
  const auto faces = Faces(glyphs);
  ASSERT_EQ(faces.size(), 1u);
  EXPECT_EQ(TriangleCount(faces[0]), 2);

  QELTVisualizationCaptureArray* captures = nullptr;
  ASSERT_EQ(model->GetExporter().GetCaptures(captures), QELT_S_OK);
  int count = 0;
  captures->GetCaptureCount(count);
  ASSERT_EQ(count, 1) << "the camera model is a view though Open CASCADE made none";
  QELTVisualizationCapture* capture = nullptr;
  captures->GetCapture(0, capture);
  QELTString captureName;
  capture->GetDisplayName(captureName);
  EXPECT_EQ(Utf8(captureName), "MBD_X");
  float point[3], first[3], second[3];
  ASSERT_EQ(capture->GetClippingPlane(point, first, second), QELT_S_OK);
  EXPECT_FLOAT_EQ(point[2], 5.0f);
  QELTVisualizationCamera* camera = nullptr;
  ASSERT_EQ(capture->GetCamera(camera), QELT_S_OK);
  float eye[3], target[3], up[3];
  ASSERT_EQ(camera->GetOrientation(eye, target, up), QELT_S_OK);
  EXPECT_FLOAT_EQ(eye[2], 100.0f);
  EXPECT_FLOAT_EQ(target[2], 50.0f);
  EXPECT_FLOAT_EQ(up[1], -1.0f) << "up is the camera placement's y axis";
  EXPECT_TRUE(std::any_of(warnings.begin(), warnings.end(), [](const std::string& w) {
    return w.find("#210") != std::string::npos && w.find("2 section planes") != std::string::npos;
  }));
}

// A value the file gives that the model refuses ends the read with a message
// naming it, instead of leaving the object out without a word: a parallel
// camera whose window is -30 high has no zoom factor the model takes.
TEST(StepReaderAp242Test, AValueTheModelRefusesFailsTheReadNamingIt) {
  std::string text = CubeWith(kDrawnNote);
  const std::string window = "PLANAR_BOX('',40.,30.,#211)";
  ASSERT_NE(text.find(window), std::string::npos);
  text.replace(text.find(window), window.size(), "PLANAR_BOX('',40.,-30.,#211)");
  const std::string path = testing::TempDir() + "qelt_refused_camera-" + std::to_string(getpid()) + ".stp";
  {
    std::ofstream out(path, std::ios::binary);
    out << text;
  }
  QELTImportedModel model;
  std::string message;
  EXPECT_EQ(QELTStepReader::Read(path.c_str(), QELTStepReaderOptions(), model, message), QELT_E_FAIL);
  std::remove(path.c_str());
  EXPECT_NE(message.find(path), std::string::npos) << message;
  EXPECT_NE(message.find("the model refused the camera of view #210"), std::string::npos) << message;
}

// A note drawn with filled glyphs only, no line: its glyphs are its drawing,
// so it keeps its body.
TEST(StepReaderAp242Test, NoteDrawnWithFilledGlyphsOnlyKeepsItsBody) {
  auto model = ReadText(CubeWith(
      "#201=TESSELLATED_ANNOTATION_OCCURRENCE('Text.1',(),#202);\n"
      "#202=TESSELLATED_GEOMETRIC_SET('text',(#205));\n"
      "#205=COMPLEX_TRIANGULATED_SURFACE_SET('',#206,4,((0.,0.,1.)),(),((1,2,4,3)),());\n"
      "#206=COORDINATES_LIST('',4,((1.,1.,20.),(2.,1.,20.),(2.,2.,20.),(1.,2.,20.)));\n"));
  EXPECT_EQ(model->GetCount("annotationsShown"), 1);
  QELTVisualizationSceneGraphNode* notes = Child(Child(SceneRoot(*model), "PMI"), "Notes");
  ASSERT_NE(notes, nullptr);
  const std::vector<QELTVisualizationSceneGraphNode*> nodes = Children(notes);
  ASSERT_EQ(nodes.size(), 1u);
  QELTVisualizationMeshBody* glyphs = nullptr;
  QELTVisualizationPMIBody* body = nullptr;
  EXPECT_EQ(nodes[0]->GetVisualizationMeshBody(glyphs), QELT_S_OK);
  EXPECT_EQ(nodes[0]->GetVisualizationPMIBody(body), QELT_S_OK);
  EXPECT_NE(glyphs, nullptr);
  EXPECT_NE(body, nullptr);
}


// ---- forms of dimensions, tolerances and datum targets, one fixture each ----

const char kFeature[] = "#100=PRODUCT_DEFINITION_SHAPE('','',$);\n#101=SHAPE_ASPECT('feature','',#100,.T.);\n";
// An inch unit beside the cube's millimetre (#5).
const char kInch[] =
    "#6=(CONVERSION_BASED_UNIT('INCH',#7) LENGTH_UNIT() NAMED_UNIT(#8));\n"
    "#7=LENGTH_MEASURE_WITH_UNIT(LENGTH_MEASURE(25.4),#5);\n#8=DIMENSIONAL_EXPONENTS(1.,0.,0.,0.,0.,0.,0.);\n";

// A size of the feature named `name` with its nominal value in unit #`unit`
// and the representation's further items.
std::string SizeDimension(const std::string& name, const std::string& value, const std::string& items = "",
                          const std::string& unit = "5") {
  return std::string(kFeature) + "#130=DIMENSIONAL_SIZE(#101,'" + name + "');\n" +
         "#131=DIMENSIONAL_CHARACTERISTIC_REPRESENTATION(#130,#132);\n" +
         "#132=SHAPE_DIMENSION_REPRESENTATION('',(#133" + items + "),$);\n" +
         "#133=(LENGTH_MEASURE_WITH_UNIT() MEASURE_REPRESENTATION_ITEM() MEASURE_WITH_UNIT(LENGTH_MEASURE(" + value +
         "),#" + unit + ") REPRESENTATION_ITEM('nominal value'));\n";
}

std::string Note(long long id, const std::string& description) {
  return "#" + std::to_string(id) + "=DESCRIPTIVE_REPRESENTATION_ITEM('dimensional note','" + description + "');\n";
}

// Datum A with target A1 of the given kind and the sizes of its area, on
// the part of kFeature.
std::string DatumTarget(const std::string& kind, const std::vector<std::pair<std::string, std::string>>& sizes) {
  std::string text = std::string("#150=DATUM('','',#100,.F.,'A');\n") +
                     "#151=PLACED_DATUM_TARGET_FEATURE('','" + kind + "',#100,.T.,'1');\n" +
                     "#152=SHAPE_ASPECT_RELATIONSHIP('','datum target',#151,#150);\n" +
                     "#153=PROPERTY_DEFINITION('','',#151);\n#154=SHAPE_DEFINITION_REPRESENTATION(#153,#155);\n" +
                     "#156=AXIS2_PLACEMENT_3D('orientation',#157,$,$);\n#157=CARTESIAN_POINT('',(0.,0.,0.));\n";
  std::string items = "#156";
  long long id = 160;
  for (const auto& [name, value] : sizes) {
    items += ",#" + std::to_string(id);
    text += "#" + std::to_string(id++) +
            "=(LENGTH_MEASURE_WITH_UNIT() MEASURE_REPRESENTATION_ITEM() MEASURE_WITH_UNIT(POSITIVE_LENGTH_MEASURE(" +
            value + "),#5) REPRESENTATION_ITEM('" + name + "'));\n";
  }
  return text + "#155=SHAPE_REPRESENTATION_WITH_PARAMETERS('',(" + items + "),#4);\n";
}

// A flatness tolerance of 0.1 mm on `aspect` (#101 unless given).
std::string Flatness(const std::string& aspect = "#101") {
  return std::string(kFeature) + "#120=FLATNESS_TOLERANCE('Flatness.1','',#121," + aspect + ");\n" +
         "#121=LENGTH_MEASURE_WITH_UNIT(LENGTH_MEASURE(0.1),#5);\n";
}

// #101 a pattern of three holes (#102 to #104), on the part #100.
const char kPattern[] =
    "#100=PRODUCT_DEFINITION_SHAPE('','',$);\n#101=COMPOSITE_GROUP_SHAPE_ASPECT('holes','pattern of features',#100,.T.);\n"
    "#102=SHAPE_ASPECT('hole 1','',#100,.T.);\n#103=SHAPE_ASPECT('hole 2','',#100,.T.);\n"
    "#104=SHAPE_ASPECT('hole 3','',#100,.T.);\n#105=SHAPE_ASPECT_RELATIONSHIP('','',#101,#102);\n"
    "#106=SHAPE_ASPECT_RELATIONSHIP('','',#101,#103);\n#107=SHAPE_ASPECT_RELATIONSHIP('','',#101,#104);\n";

// #101 a pattern of two holes, each listed by its two circular edges (the
// top and bottom of a counterbore of diameter 6, on axes along z).
std::string HolesByTheirEdges() {
  std::string text =
      "#100=PRODUCT_DEFINITION_SHAPE('','',$);\n#101=COMPOSITE_GROUP_SHAPE_ASPECT('holes','pattern of features',#100,.T.);\n"
      "#90=DIRECTION('',(0.,0.,1.));\n";
  const double centres[4][3] = {{0., 0., 0.}, {0., 0., 5.}, {10., 0., 0.}, {10., 0., 5.}};
  for (int i = 0; i < 4; ++i) {
    const std::string n = std::to_string(200 + 10 * i);
    const auto id = [&n](int k) { return "#" + std::to_string(std::stoi(n) + k); };
    char point[64];
    std::snprintf(point, sizeof point, "(%.1f,%.1f,%.1f)", centres[i][0], centres[i][1], centres[i][2]);
    text += id(0) + "=SHAPE_ASPECT('edge','',#100,.T.);\n" + id(1) + "=SHAPE_ASPECT_RELATIONSHIP('','',#101," + id(0) +
            ");\n" + id(2) + "=GEOMETRIC_ITEM_SPECIFIC_USAGE('','',"  + id(0) + ",#3," + id(3) + ");\n" + id(3) +
            "=EDGE_CURVE(''," + id(6) + "," + id(6) + "," + id(4) + ",.T.);\n" + id(4) + "=CIRCLE(''," + id(5) +
            ",3.);\n" + id(5) + "=AXIS2_PLACEMENT_3D(''," + id(7) + ",#90,$);\n" + id(6) + "=VERTEX_POINT(''," +
            id(7) + ");\n" + id(7) + "=CARTESIAN_POINT(''," + point + ");\n";
  }
  return text;
}

struct FormCase {
  const char* form;
  std::string instances;
  const QELTString& node;  // the name of the node of the annotation's body
  const char* sent;  // its texts as sent, UTF-8, one a line
  const char* unit;
  const char* name;  // how its display name ends
};

// Each form as drawings write it, read through the reader from a fixture of
// its own so that a fault names its form.
TEST(StepReaderAp242Test, EachFormIsWrittenAsDrawingsWriteIt) {
  using N = QELTVisualizationSceneGraphNode;
  const FormCase cases[] = {
      {"controlled radius, among a compound item's notes",
       SizeDimension("radius", "5.", ",#140") +
           "#140=COMPOUND_REPRESENTATION_ITEM('',SET_REPRESENTATION_ITEM((#141)));\n" + Note(141, "controlled radius"),
       N::QELT_VIS_NODE_DIMENSION_RADIUS, "CR5", "mm", "CR5"},
      {"spherical radius", SizeDimension("spherical radius", "4."), N::QELT_VIS_NODE_DIMENSION_RADIUS, "SR4", "mm", "SR4"},
      {"spherical diameter", SizeDimension("spherical diameter", "12."), N::QELT_VIS_NODE_DIMENSION_DIAMETER, u8"S\u230012", "mm",
       u8"S\u230012"},
      {"basic, boxed", SizeDimension("diameter", "20.", ",#140") + Note(140, "theoretical"), N::QELT_VIS_NODE_DIMENSION_BASIC,
       u8"[\u230020]", "mm", u8"[\u230020]"},
      {"reference in inch, in parentheses", std::string(kInch) + SizeDimension("thickness", "0.75", ",#140", "6") +
                                                Note(140, "auxiliary"),
       N::QELT_VIS_NODE_DIMENSION_LINEAR, "(.75)", "in", "(.75)"},
      {"square and statistical", SizeDimension("thickness", "10.", ",#140,#141") + Note(140, "square") +
                                     Note(141, "statistical"),
       N::QELT_VIS_NODE_DIMENSION_LINEAR, u8"\u25A110 \u27E8ST\u27E9", "mm", u8"\u25A110 \u27E8ST\u27E9"},
      {"circular target area", kFeature + DatumTarget("circle", {{"target diameter", "6."}}), N::QELT_VIS_NODE_DATUM_TARGET, u8"\u23006\nA1",
       "mm", "A1"},
      {"rectangular target area", kFeature + DatumTarget("rectangle", {{"target length", "10."}, {"target width", "5."}}),
       N::QELT_VIS_NODE_DATUM_TARGET, u8"10\u00D75\nA1", "mm", "A1"},
      {"point target, no area", kFeature + DatumTarget("point", {}), N::QELT_VIS_NODE_DATUM_TARGET, "A1", "", "A1"},
      {"all around, on the leader", Flatness("#102") + "#102=ALL_AROUND_SHAPE_ASPECT('','',#100,.T.);\n" +
                                        "#103=SHAPE_ASPECT_RELATIONSHIP('','',#102,#101);\n",
       N::QELT_VIS_NODE_GEOMTOL_FLATNESS, u8"\u23E5\u25C60.1", "mm", ", all around"},
      {"all over, the whole part", Flatness("#100"), N::QELT_VIS_NODE_GEOMTOL_FLATNESS, u8"\u23E5\u25C60.1", "mm", ", all over"},
      {"pattern of features, before a size", std::string(kPattern) + SizeDimension("diameter", "5.").substr(std::strlen(kFeature)),
       N::QELT_VIS_NODE_DIMENSION_DIAMETER, u8"3X \u23005", "mm", u8"3X \u23005"},
      {"pattern of features, above a frame", std::string(kPattern) + Flatness().substr(std::strlen(kFeature)),
       N::QELT_VIS_NODE_GEOMTOL_FLATNESS, u8"3X\n\u23E5\u25C60.1", "mm", u8"3X \u23E5 | 0.1"},
      {"pattern of holes listed by their edges, a hole each", HolesByTheirEdges() + SizeDimension("diameter", "6.").substr(std::strlen(kFeature)),
       N::QELT_VIS_NODE_DIMENSION_DIAMETER, u8"2X \u23006", "mm", u8"2X \u23006"},
      {"several elements are no pattern", std::string(kPattern).replace(std::string(kPattern).find("pattern of features"), 19, "multiple elements") +
           SizeDimension("diameter", "5.").substr(std::strlen(kFeature)),
       N::QELT_VIS_NODE_DIMENSION_DIAMETER, u8"\u23005", "mm", u8"\u23005"},
  };
  for (const FormCase& c : cases) {
    SCOPED_TRACE(c.form);
    auto model = ReadText(CubeWith(c.instances));
    bool found = false;
    for (QELTVisualizationSceneGraphNode* node : Subtree(Child(SceneRoot(*model), "PMI"))) {
      QELTVisualizationPMIBody* body = nullptr;
      QELTString pid;
      if (node->GetVisualizationPMIBody(body) != QELT_S_OK || !body || body->GetPID(pid) != QELT_S_OK) continue;
      const std::vector<std::string>* sent = model->FindSentTexts(Utf8(pid));
      if (!sent || sent->empty() || NodeName(node) != Utf8(c.node)) continue;
      found = true;
      std::string texts;  // a body's texts, one a line
      for (const std::string& text : *sent) texts += (texts.empty() ? "" : "\n") + text;
      EXPECT_EQ(texts, c.sent);
      const std::string* unit = model->FindPmiUnit(Utf8(pid));
      EXPECT_EQ(unit ? *unit : std::string(), c.unit);
      QELTString display;
      body->GetDisplayName(display);
      const std::string name = Utf8(display);
      const std::string end = c.name;
      EXPECT_TRUE(name.size() >= end.size() && name.compare(name.size() - end.size(), end.size(), end) == 0) << name;
    }
    EXPECT_TRUE(found) << "no " << Utf8(c.node) << " body with a text";
  }
}

// A note without a description, a compound of notes that is no list, a note
// that is no descriptive item, an unreadable target size, a modifier no
// drawing shows: each left out with a warning that names it.
TEST(StepReaderAp242Test, MalformedFormsAreLeftOutWithAWarningNamingThem) {
  const std::string instances =
      SizeDimension("radius", "5.", ",#140,#142,#143,#144") +
      "#140=DESCRIPTIVE_REPRESENTATION_ITEM('dimensional note',$);\n" +
      "#142=COMPOUND_REPRESENTATION_ITEM('',SET_REPRESENTATION_ITEM(#141));\n" +
      "#143=COMPOUND_REPRESENTATION_ITEM('',SET_REPRESENTATION_ITEM((#101)));\n" + Note(144, "two point size") +
      "#141=DESCRIPTIVE_REPRESENTATION_ITEM('dimensional note','controlled radius');\n";
  auto model = ReadText(CubeWith(instances + DatumTarget("circle", {{"target diameter", "-6."}})));
  const char* named[] = {"#140 DESCRIPTIVE_REPRESENTATION_ITEM", "#142 COMPOUND_REPRESENTATION_ITEM", "#101: a note",
                         "'two point size' is not shown", "#160: the target diameter of datum target #151"};
  for (const char* what : named) {
    bool warned = false;
    for (const std::string& warning : model->GetWarnings()) warned = warned || warning.find(what) != std::string::npos;
    EXPECT_TRUE(warned) << "no warning names " << what;
  }
  // What is readable is still shown: the radius, its target without a size.
  std::vector<std::string> texts;
  for (QELTVisualizationPMIBody* body : PmiBodies(Child(SceneRoot(*model), "PMI"))) {
    QELTString pid;
    body->GetPID(pid);
    if (const std::vector<std::string>* sent = model->FindSentTexts(Utf8(pid))) texts.insert(texts.end(), sent->begin(), sent->end());
  }
  std::sort(texts.begin(), texts.end());
  EXPECT_EQ(texts, (std::vector<std::string>{"A", "A1", "R5"}));
}

}  // namespace
