// The AP242 presentation decoding: on the real file CTC-01 (what Open CASCADE
// 7.6 leaves out), on the library's own text resolution fed with the decoded
// frames, and on small files written here with one fault each.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "QELTDefaultVisualizationPMIBody.h"
#include "QELTDefaultVisualizationText.h"
#include "QELTDefaultVisualizationTextProperties.h"
#include "QELTDefaultVisualizationWireBody.h"
#include "decoder/QELTStepPresentation.h"
#include "decoder/QELTStepPresentationModel.h"
#include "io/step/FramedCellCheck.h"

using namespace qelt_step;

namespace {

std::string ReadFileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

struct Decoded {
  StepFile file;
  PresentationData data;
};

std::unique_ptr<Decoded> Decode(std::string text) {
  auto decoded = std::make_unique<Decoded>();
  std::string message;
  if (!decoded->file.Index(std::move(text), message)) return nullptr;
  DecodePresentation(decoded->file, decoded->data);
  return decoded;
}

class Ctc01Test : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    const std::string text = ReadFileText(std::string(QELT_SAMPLE_DIR) + "/nist_ctc_01_asme1_ap242.stp");
    if (!text.empty()) s_decoded = Decode(text).release();
  }
  static void TearDownTestSuite() {
    delete s_decoded;
    s_decoded = nullptr;
  }
  void SetUp() override {
    if (!s_decoded) GTEST_SKIP() << "sample file nist_ctc_01_asme1_ap242.stp not found in " << QELT_SAMPLE_DIR;
  }
  static const Callout* Find(const std::string& name) {
    for (const Callout& callout : s_decoded->data.callouts) {
      if (callout.name == name) return &callout;
    }
    return nullptr;
  }
  static Decoded* s_decoded;
};
Decoded* Ctc01Test::s_decoded = nullptr;

TEST_F(Ctc01Test, EveryCalloutDrawnLinkedAndItsGlyphsCounted) {
  const PresentationData& data = s_decoded->data;
  ASSERT_EQ(data.callouts.size(), 23u);
  std::size_t polylines = 0;
  for (const Callout& callout : data.callouts) {
    polylines += callout.polylines.size();
    EXPECT_FALSE(callout.annotations.empty()) << callout.name;
    EXPECT_TRUE(callout.hasPlane) << callout.name;
  }
  EXPECT_EQ(polylines, 146u);
  const Callout* note = Find("Text.1");
  ASSERT_NE(note, nullptr);
  EXPECT_EQ(note->noteText, "B");
  EXPECT_EQ(Find("Text.2")->noteText, "A");
  EXPECT_TRUE(Find("Position.1")->noteText.empty());
  EXPECT_EQ(data.glyphTriangles, 2754);
  EXPECT_TRUE(s_decoded->file.Warnings().empty()) << s_decoded->file.Warnings().front();
}

TEST_F(Ctc01Test, FramesAndToleranceValues) {
  struct Expected {
    const char* callout;
    std::size_t cells;
    double value;
    bool allAround;
  };
  const Expected expected[] = {
      {"Position.1", 5, 0.75, false},
      {"Position.2", 5, 0.75, false},
      {"Position surfacic profile.3", 5, 1.25, false},
      {"Position surfacic profile.2", 3, 0.5, true},
      {"Perpendicularity.1", 3, 1.5, false},
      {"Flatness.1", 2, 0.2, false},
  };
  std::size_t framesWithCells = 0;
  for (const Callout& callout : s_decoded->data.callouts) {
    for (const CalloutFrame& frame : callout.frames) framesWithCells += frame.CellCount() >= 2 ? 1 : 0;
  }
  EXPECT_EQ(framesWithCells, 6u);
  for (const Expected& e : expected) {
    const Callout* callout = Find(e.callout);
    ASSERT_NE(callout, nullptr) << e.callout;
    ASSERT_EQ(callout->frames.size(), 1u) << e.callout;
    EXPECT_EQ(callout->frames[0].CellCount(), e.cells) << e.callout;
    const ToleranceValue* tolerance = nullptr;
    for (long long id : callout->annotations) {
      auto found = s_decoded->data.tolerances.find(id);
      if (found != s_decoded->data.tolerances.end()) tolerance = &found->second;
    }
    ASSERT_NE(tolerance, nullptr) << e.callout;
    EXPECT_DOUBLE_EQ(tolerance->value, e.value) << e.callout;
    EXPECT_EQ(tolerance->allAround, e.allAround) << e.callout;
  }
}

TEST_F(Ctc01Test, EveryCellTextLandsInItsCellAfterTheLibrarySplitsTheFrame) {
  int frames = 0;
  for (const Callout& callout : s_decoded->data.callouts) {
    for (const CalloutFrame& frame : callout.frames) {
      if (frame.CellCount() < 2) continue;
      ++frames;
      QELTDefaultVisualizationPMIBodyHandle body(new QELTDefaultVisualizationPMIBody);
      QELTDefaultVisualizationWireBodyHandle strokes(new QELTDefaultVisualizationWireBody);
      int strokeCount = 0;
      AddCalloutWires(callout, *body, strokes, strokeCount);
      EXPECT_GT(strokeCount, 0) << callout.name << ": the symbol strokes belong in the cells";

      FramedTextPlacement placement;
      ASSERT_TRUE(PlaceFramedText(callout, frame, placement)) << callout.name;
      std::u16string text;
      for (std::size_t cell = 0; cell < frame.CellCount(); ++cell) {
        if (cell > 0) text += u'\u25C6';
        text += static_cast<char16_t>(u'a' + cell);
      }
      float anchor[3] = {static_cast<float>(placement.anchor.x), static_cast<float>(placement.anchor.y),
                         static_cast<float>(placement.anchor.z)};
      float direction[3] = {static_cast<float>(placement.direction.x), static_cast<float>(placement.direction.y),
                            static_cast<float>(placement.direction.z)};
      float normal[3] = {static_cast<float>(placement.normal.x), static_cast<float>(placement.normal.y),
                         static_cast<float>(placement.normal.z)};
      QELTDefaultVisualizationTextPropertiesHandle properties(new QELTDefaultVisualizationTextProperties);
      properties->SetTextProperties(anchor, direction, normal);
      QELTDefaultVisualizationTextHandle framed(new QELTDefaultVisualizationText);
      framed->SetText(QELTString(text.c_str()), properties, nullptr, nullptr);
      body->AddText(framed);

      int count = 0;
      body->GetTextCount(count);
      EXPECT_EQ(count, static_cast<int>(frame.CellCount())) << callout.name << ": the frame was not split";
      const std::string problems = framed_cell_check::CheckCells(*body);
      EXPECT_TRUE(problems.empty()) << callout.name << ": " << problems;
    }
  }
  EXPECT_EQ(frames, 6);
}

TEST_F(Ctc01Test, DimensionValuesAndTheViewCamera) {
  struct ExpectedDimension {
    long long id;
    double nominal, lower, upper;
  };
  // The eight dimensions with values; signs as the file writes them.
  const ExpectedDimension dimensions[] = {
      {120, 35, -0.2, 0},  {121, 35, 0, 0.2},      {122, 20, -0.1, 0.05}, {123, 20, -0.05, 0.1},
      {124, 35, 34.8, 35.2}, {125, 35, 34.8, 35.2}, {128, 25, -0.15, 0.15}, {33, 60, -0.5, 0.5},
  };
  const auto& decoded = s_decoded->data.dimensions;
  EXPECT_EQ(decoded.size(), 8u);
  for (const ExpectedDimension& e : dimensions) {
    auto found = decoded.find(e.id);
    ASSERT_NE(found, decoded.end()) << "#" << e.id;
    const DimensionValue& value = found->second;
    EXPECT_DOUBLE_EQ(value.nominal, e.nominal) << "#" << e.id;
    EXPECT_DOUBLE_EQ(value.hasLimits ? value.lowerLimit : value.lowerTolerance, e.lower) << "#" << e.id;
    EXPECT_DOUBLE_EQ(value.hasLimits ? value.upperLimit : value.upperTolerance, e.upper) << "#" << e.id;
  }

  ASSERT_EQ(s_decoded->data.cameras.size(), 1u);
  const CameraModel& camera = s_decoded->data.cameras[0];
  EXPECT_EQ(camera.name, "MBD_0");
  EXPECT_TRUE(camera.parallel);
  EXPECT_NEAR(camera.placement.origin.x, 963.4, 0.1);
  EXPECT_NEAR(camera.placement.origin.y, -975.3, 0.1);
  EXPECT_NEAR(camera.placement.origin.z, 916.8, 0.1);
  EXPECT_NEAR(camera.placement.z.x, -0.588, 1e-3);
  EXPECT_NEAR(camera.placement.y.z, 0.816, 1e-3);
  EXPECT_NEAR(camera.windowWidth, 789.9, 0.1);
}

// A callout with one two-cell frame (0..20 by 0..5 in its placement at
// x = 100), a glyph triangle and a flatness tolerance it presents.
std::map<int, std::string> SmallCallout() {
  return {
      {1, "DRAUGHTING_CALLOUT('Flatness.1',(#2))"},
      {2, "TESSELLATED_ANNOTATION_OCCURRENCE('Flatness.1',(),#3)"},
      {3, "(GEOMETRIC_REPRESENTATION_ITEM() REPOSITIONED_TESSELLATED_ITEM(#10) REPRESENTATION_ITEM('flatness')"
          " TESSELLATED_GEOMETRIC_SET((#4,#5)) TESSELLATED_ITEM())"},
      {4, "TESSELLATED_CURVE_SET('flatness',#6,((1,2),(3,4),(1,3),(2,4),(5,6),(7,8)))"},
      {5, "COMPLEX_TRIANGULATED_SURFACE_SET('flatness',#7,3,((0.,0.,1.)),(),(),((1,2,3)))"},
      {6, "COORDINATES_LIST('',8,((0.,0.,0.),(20.,0.,0.),(0.,5.,0.),(20.,5.,0.),(10.,0.,0.),(10.,5.,0.),"
          "(2.,2.,0.),(4.,2.,0.)))"},
      {7, "COORDINATES_LIST('',3,((12.,1.,0.),(14.,1.,0.),(12.,3.,0.)))"},
      {10, "AXIS2_PLACEMENT_3D('',#11,#12,#13)"},
      {11, "CARTESIAN_POINT('',(100.,0.,0.))"},
      {12, "DIRECTION('',(0.,0.,1.))"},
      {13, "DIRECTION('',(1.,0.,0.))"},
      {20, "DRAUGHTING_MODEL_ITEM_ASSOCIATION('','',#21,$,#1)"},
      {21, "FLATNESS_TOLERANCE('Flatness.1','',#22,$)"},
      {22, "LENGTH_MEASURE_WITH_UNIT(LENGTH_MEASURE(0.1),$)"},
  };
}

std::string Part21(const std::map<int, std::string>& instances) {
  std::string text = "ISO-10303-21;\nHEADER;\nFILE_SCHEMA(('AP242'));\nENDSEC;\nDATA;\n";
  for (const auto& [id, body] : instances) text += "#" + std::to_string(id) + "=" + body + ";\n";
  return text + "ENDSEC;\nEND-ISO-10303-21;\n";
}

TEST(StepPresentationTest, SmallCalloutDecodesInItsPlacement) {
  auto decoded = Decode(Part21(SmallCallout()));
  ASSERT_NE(decoded, nullptr);
  ASSERT_EQ(decoded->data.callouts.size(), 1u);
  const Callout& callout = decoded->data.callouts[0];
  EXPECT_EQ(callout.annotations, (std::vector<long long>{21}));
  EXPECT_EQ(callout.polylines.size(), 6u);
  EXPECT_DOUBLE_EQ(callout.polylines[0][0].x, 100.0);
  EXPECT_EQ(callout.glyphTriangles, 1);
  ASSERT_EQ(callout.frames.size(), 1u);
  EXPECT_EQ(callout.frames[0].CellCount(), 2u);
  EXPECT_EQ(callout.roles[5], Callout::Role::CellStroke);
  EXPECT_DOUBLE_EQ(decoded->data.tolerances.at(21).value, 0.1);
  EXPECT_TRUE(decoded->file.Warnings().empty()) << decoded->file.Warnings().front();
}

TEST(StepPresentationTest, TextOfACalloutWithoutFrameStandsAtItsGlyphs) {
  std::map<int, std::string> instances = SmallCallout();
  instances[4] = "TESSELLATED_CURVE_SET('leader',#6,((1,2),(7,8)))";
  auto decoded = Decode(Part21(instances));
  ASSERT_NE(decoded, nullptr);
  const Callout& callout = decoded->data.callouts.at(0);
  EXPECT_TRUE(callout.frames.empty());
  FramedTextPlacement placement;
  ASSERT_TRUE(PlaceCalloutText(callout, placement));
  EXPECT_DOUBLE_EQ(placement.anchor.x, 112.0);
  EXPECT_DOUBLE_EQ(placement.anchor.y, 1.0);
  EXPECT_DOUBLE_EQ(placement.height, 2.0);
  EXPECT_DOUBLE_EQ(placement.direction.x, 1.0);
  EXPECT_DOUBLE_EQ(placement.normal.z, 1.0);
}

// A line of text drawn at 30 degrees in its plane, with an arrowhead far from
// it: the text's box follows the line, not the plane's axes, and leaves the
// arrowhead out.
TEST(StepPresentationTest, TextDrawnAtAnAngleIsPlacedAlongItsLine) {
  std::map<int, std::string> instances = SmallCallout();
  instances[3] =
      "(GEOMETRIC_REPRESENTATION_ITEM() REPOSITIONED_TESSELLATED_ITEM(#10) REPRESENTATION_ITEM('flatness')"
      " TESSELLATED_GEOMETRIC_SET((#4,#5,#8)) TESSELLATED_ITEM())";
  instances[4] = "TESSELLATED_CURVE_SET('leader',#6,((1,2),(7,8)))";
  const double c = std::cos(M_PI / 6.0), s = std::sin(M_PI / 6.0);
  std::string points;
  int count = 0;
  for (int i = 0; i <= 10; ++i) {
    for (double up : {0.0, 1.0}) {
      const double x = 2.0 + i * c - up * s, y = 2.0 + i * s + up * c;
      points += std::string(count ? "," : "") + "(" + std::to_string(x) + "," + std::to_string(y) + ",0.)";
      ++count;
    }
  }
  instances[7] = "COORDINATES_LIST('',22,(" + points + "))";
  instances[8] = "COMPLEX_TRIANGULATED_SURFACE_SET('arrow',#9,3,((0.,0.,1.)),(),(),((1,2,3)))";
  instances[9] = "COORDINATES_LIST('',3,((50.,50.,0.),(51.,50.,0.),(50.,51.,0.)))";
  auto decoded = Decode(Part21(instances));
  ASSERT_NE(decoded, nullptr);
  FramedTextPlacement placement;
  ASSERT_TRUE(PlaceCalloutText(decoded->data.callouts.at(0), placement));
  EXPECT_NEAR(placement.direction.x, c, 1e-6);
  EXPECT_NEAR(placement.direction.y, s, 1e-6);
  EXPECT_NEAR(placement.height, 1.0, 1e-4);
  EXPECT_NEAR(placement.length, 10.0, 1e-4);
  EXPECT_NEAR(placement.anchor.x, 102.0, 1e-4);
  EXPECT_NEAR(placement.anchor.y, 2.0, 1e-4);
}

TEST(StepPresentationTest, BadPresentationDataIsSkippedWithAWarning) {
  struct Case {
    const char* name;
    int instance;
    const char* replacement;  // empty: the instance is removed
    const char* warning;
    std::size_t polylines;
    long long glyphTriangles;
  };
  const Case cases[] = {
      {"index outside the coordinates list", 4,
       "TESSELLATED_CURVE_SET('f',#6,((1,2),(3,4),(1,3),(2,4),(5,9),(0,8)))", "index outside", 4, 1},
      {"coordinate that overflows", 6, "COORDINATES_LIST('',8,((0.,0.,0.),(1.E999,0.,0.)))", "#6", 0, 1},
      {"curve of one point", 4, "TESSELLATED_CURVE_SET('f',#6,((1),(3,4)))", "fewer than 2 points", 1, 1},
      {"empty curve set", 4, "TESSELLATED_CURVE_SET('f',#6,())", "without coordinates or curves", 0, 1},
      {"empty coordinates list", 6, "COORDINATES_LIST('',0,())", "empty COORDINATES_LIST", 0, 1},
      {"empty geometric set", 3,
       "(GEOMETRIC_REPRESENTATION_ITEM() REPOSITIONED_TESSELLATED_ITEM(#10) REPRESENTATION_ITEM('f')"
       " TESSELLATED_GEOMETRIC_SET(()) TESSELLATED_ITEM())",
       "empty tessellated geometric set", 0, 0},
      {"geometric set that holds itself", 3,
       "(GEOMETRIC_REPRESENTATION_ITEM() REPOSITIONED_TESSELLATED_ITEM(#10) REPRESENTATION_ITEM('f')"
       " TESSELLATED_GEOMETRIC_SET((#3,#4,#4)) TESSELLATED_ITEM())",
       "", 6, 0},
      {"callout linked to nothing", 20, "", "linked to no annotation", 6, 1},
      {"occurrence of a missing item", 2, "TESSELLATED_ANNOTATION_OCCURRENCE('f',(),#99)", "#99", 0, 0},
      {"unreadable instance", 4, "TESSELLATED_CURVE_SET('f',#6,((1,2)", "#4", 0, 1},
      {"placement with a zero axis", 12, "DIRECTION('',(0.,0.,0.))", "invalid direction", 6, 1},
      {"tolerance without a magnitude", 22, "", "magnitude", 6, 1},
  };
  for (const Case& c : cases) {
    std::map<int, std::string> instances = SmallCallout();
    if (c.replacement[0] == '\0') {
      instances.erase(c.instance);
      if (c.instance == 20) instances[21] = "FLATNESS_TOLERANCE('other name','',#22,$)";
    } else {
      instances[c.instance] = c.replacement;
    }
    auto decoded = Decode(Part21(instances));
    ASSERT_NE(decoded, nullptr) << "case " << c.name;
    ASSERT_EQ(decoded->data.callouts.size(), 1u) << "case " << c.name;
    const Callout& callout = decoded->data.callouts[0];
    EXPECT_EQ(callout.polylines.size(), c.polylines) << "case " << c.name;
    EXPECT_EQ(callout.glyphTriangles, c.glyphTriangles) << "case " << c.name;
    const auto& warnings = decoded->file.Warnings();
    const bool warned = std::any_of(warnings.begin(), warnings.end(), [&](const std::string& w) {
      return w.find(c.warning) != std::string::npos;
    });
    if (c.warning[0] == '\0') {
      EXPECT_TRUE(warnings.empty()) << "case " << c.name << ": " << warnings.front();
    } else {
      EXPECT_TRUE(warned) << "case " << c.name << ": no warning naming '" << c.warning << "'";
    }
  }
}

TEST(StepPresentationTest, CalloutWithoutAssociationIsLinkedByItsName) {
  std::map<int, std::string> instances = SmallCallout();
  instances.erase(20);
  auto decoded = Decode(Part21(instances));
  ASSERT_NE(decoded, nullptr);
  ASSERT_EQ(decoded->data.callouts.size(), 1u);
  EXPECT_EQ(decoded->data.callouts[0].annotations, (std::vector<long long>{21}));
}

TEST(StepPresentationTest, CalloutDrawnInModelCoordinatesGetsThePlaneOfItsLines) {
  // The small callout's frame in the plane x = 7, reading along y, drawn in
  // model coordinates: no placement, no annotation plane.
  std::map<int, std::string> instances = SmallCallout();
  instances[3] = "TESSELLATED_GEOMETRIC_SET('flatness',(#4,#5))";
  instances[6] =
      "COORDINATES_LIST('',8,((7.,0.,0.),(7.,20.,0.),(7.,0.,5.),(7.,20.,5.),(7.,10.,0.),(7.,10.,5.),"
      "(7.,2.,2.),(7.,4.,2.)))";
  auto decoded = Decode(Part21(instances));
  ASSERT_NE(decoded, nullptr);
  const Callout& callout = decoded->data.callouts.at(0);
  ASSERT_TRUE(callout.hasPlane);
  EXPECT_NEAR(std::fabs(callout.plane.z.x), 1.0, 1e-12);
  ASSERT_EQ(callout.frames.size(), 1u);
  EXPECT_EQ(callout.frames[0].CellCount(), 2u);
  FramedTextPlacement placement;
  ASSERT_TRUE(PlaceFramedText(callout, callout.frames[0], placement));
  EXPECT_DOUBLE_EQ(placement.anchor.x, 7.0);
  EXPECT_GT(placement.anchor.y, 0.0);
  EXPECT_LT(placement.anchor.y, 10.0);
  EXPECT_GT(placement.anchor.z, 0.0);
  EXPECT_LT(placement.anchor.z, 5.0);

  // Lines that leave every plane give no plane, and so no frame.
  instances[6] =
      "COORDINATES_LIST('',8,((7.,0.,0.),(7.,20.,0.),(9.,0.,5.),(7.,20.,5.),(7.,10.,0.),(7.,10.,5.),"
      "(7.,2.,2.),(7.,4.,2.)))";
  auto bent = Decode(Part21(instances));
  ASSERT_NE(bent, nullptr);
  EXPECT_FALSE(bent->data.callouts.at(0).hasPlane);
  EXPECT_TRUE(bent->data.callouts.at(0).frames.empty());
}

TEST(StepPresentationTest, FrameReadingAlongThePlanesYAxisIsFound) {
  // The same frame turned a quarter: its lines run along the placement's y.
  std::map<int, std::string> instances = SmallCallout();
  instances[6] =
      "COORDINATES_LIST('',8,((0.,0.,0.),(0.,20.,0.),(-5.,0.,0.),(-5.,20.,0.),(0.,10.,0.),(-5.,10.,0.),"
      "(-2.,2.,0.),(-2.,4.,0.)))";
  auto decoded = Decode(Part21(instances));
  ASSERT_NE(decoded, nullptr);
  const Callout& callout = decoded->data.callouts.at(0);
  ASSERT_EQ(callout.frames.size(), 1u);
  EXPECT_TRUE(callout.frames[0].alongY);
  EXPECT_EQ(callout.frames[0].CellCount(), 2u);
  FramedTextPlacement placement;
  ASSERT_TRUE(PlaceFramedText(callout, callout.frames[0], placement));
  EXPECT_DOUBLE_EQ(placement.direction.y, 1.0);
  EXPECT_GT(placement.anchor.y, 0.0);
  EXPECT_LT(placement.anchor.y, 10.0);
}

// A callout whose curves in its plane are the closed boxes `boxes` (u0, v0,
// u1, v1 each), one curve set, no meaning.
std::map<int, std::string> BoxesCallout(const std::vector<std::array<double, 4>>& boxes) {
  std::map<int, std::string> instances = SmallCallout();
  std::string points, curves;
  for (std::size_t b = 0; b < boxes.size(); ++b) {
    const auto& [u0, v0, u1, v1] = boxes[b];
    const double corners[4][2] = {{u0, v0}, {u1, v0}, {u1, v1}, {u0, v1}};
    for (const auto& corner : corners) {
      points += std::string(points.empty() ? "" : ",") + "(" + std::to_string(corner[0]) + "," +
                std::to_string(corner[1]) + ",0.)";
    }
    const std::size_t first = 4 * b + 1;
    curves += std::string(curves.empty() ? "" : ",") + "(" + std::to_string(first) + "," + std::to_string(first + 1) +
              "," + std::to_string(first + 2) + "," + std::to_string(first + 3) + "," + std::to_string(first) + ")";
  }
  instances[4] = "TESSELLATED_CURVE_SET('boxes',#6,(" + curves + "))";
  instances[6] = "COORDINATES_LIST(''," + std::to_string(4 * boxes.size()) + ",(" + points + "))";
  return instances;
}

// Frames drawn as boxes, each with its own four lines: abutting boxes form
// one frame, and a composite's rows (stacked on one shared symbol box) one
// frame each with the shared cell first; the boxes' lines give way to the
// outline the text split reads, one line per border.
TEST(StepPresentationTest, FramesDrawnAsBoxesJoinIntoFramesWithOneLinePerBorder) {
  struct Case {
    const char* name;
    std::vector<std::array<double, 4>> boxes;
    std::vector<std::vector<double>> borders;  // per frame found, top row first
  };
  const Case cases[] = {
      {"three abutting boxes", {{0, 0, 10, 5}, {10, 0, 25, 5}, {25, 0, 30, 5}}, {{0, 10, 25, 30}}},
      {"composite: a symbol box with two rows beside it",
       {{0, 0, 8, 10}, {8, 5, 20, 10}, {20, 5, 30, 10}, {8, 0, 25, 5}},
       {{0, 8, 20, 30}, {0, 8, 25}}},
  };
  for (const Case& c : cases) {
    auto decoded = Decode(Part21(BoxesCallout(c.boxes)));
    ASSERT_NE(decoded, nullptr) << "case " << c.name;
    const Callout& callout = decoded->data.callouts.at(0);
    std::vector<std::vector<double>> borders;
    for (const CalloutFrame& frame : callout.frames) {
      if (frame.CellCount() > 1) borders.push_back(frame.borders);
    }
    EXPECT_EQ(borders, c.borders) << "case " << c.name;
    for (Callout::Role role : callout.roles) EXPECT_EQ(role, Callout::Role::BoxLine) << "case " << c.name;
    for (const CalloutFrame& frame : callout.frames) {
      if (frame.CellCount() < 2) continue;
      const std::vector<std::vector<Vec3>> outline = FrameOutline(callout, frame);
      // Top and bottom, then one line across the frame at each border, from its bottom to its top.
      ASSERT_EQ(outline.size(), 2 + frame.borders.size()) << "case " << c.name;
      for (std::size_t b = 0; b < frame.borders.size(); ++b) {
        const std::vector<Vec3>& line = outline[2 + b];
        EXPECT_DOUBLE_EQ(line.front().x, 100.0 + frame.borders[b]) << "case " << c.name;
        EXPECT_DOUBLE_EQ(line.back().x, line.front().x) << "case " << c.name;
        EXPECT_NEAR(line.back().y - line.front().y, frame.top - frame.bottom, 1e-9) << "case " << c.name;
      }
    }
  }
}

// Annotation occurrences that no callout holds are annotations of their own
// (CTC-02 and FTC-09 draw this way); those a callout holds are not counted
// twice. Without meaning, their filled glyphs are kept as triangles.
TEST(StepPresentationTest, FreeOccurrencesAreAnnotationsAndKeepTheirGlyphsWithoutMeaning) {
  std::map<int, std::string> instances = SmallCallout();
  instances[30] = "ANNOTATION_CURVE_OCCURRENCE('Note.1',(),#31)";
  instances[31] = "GEOMETRIC_CURVE_SET('note',(#32))";
  instances[32] = "POLYLINE('',(#33,#34))";
  instances[33] = "CARTESIAN_POINT('',(0.,0.,0.))";
  instances[34] = "CARTESIAN_POINT('',(5.,0.,0.))";
  instances[40] = "TESSELLATED_ANNOTATION_OCCURRENCE('Text.1',(),#41)";
  instances[41] = "TESSELLATED_GEOMETRIC_SET('text',(#5))";
  auto decoded = Decode(Part21(instances));
  ASSERT_NE(decoded, nullptr);
  const std::vector<Callout>& annotations = decoded->data.callouts;
  ASSERT_EQ(annotations.size(), 3u);
  EXPECT_EQ(annotations[0].type, "DRAUGHTING_CALLOUT");
  EXPECT_TRUE(annotations[0].hasMeaning);
  EXPECT_TRUE(annotations[0].glyphs.triangles.empty()) << "the tolerance gives the text";
  EXPECT_EQ(annotations[1].type, "ANNOTATION_CURVE_OCCURRENCE");
  EXPECT_EQ(annotations[1].name, "Note.1");
  EXPECT_FALSE(annotations[1].hasMeaning);
  ASSERT_EQ(annotations[1].polylines.size(), 1u);
  EXPECT_EQ(annotations[2].name, "Text.1");
  EXPECT_EQ(annotations[2].glyphs.triangles.size(), 3u);
  EXPECT_EQ(annotations[2].glyphs.points.size(), 9u);
}

// A camera with section planes (through a union) shows the annotations of
// the draughting model that holds it, those of its annotation planes too;
// a clipping that is neither plane nor union is skipped with a warning.
TEST(StepPresentationTest, CameraKeepsItsSectionPlanesAndTheAnnotationsItsModelShows) {
  std::map<int, std::string> instances = SmallCallout();
  instances[50] = "CAMERA_MODEL_D3_MULTI_CLIPPING('MBD_X',#10,#51,(#53,#55,#1))";
  instances[51] = "VIEW_VOLUME(.CENTRAL.,#11,50.,0.,.F.,0.,.F.,.F.,#52)";
  instances[52] = "PLANAR_BOX('',40.,30.,#10)";
  instances[53] = "PLANE('',#10)";
  instances[55] = "CAMERA_MODEL_D3_MULTI_CLIPPING_UNION('',(#56,#55))";
  instances[56] = "PLANE('',#10)";
  instances[60] = "DRAUGHTING_MODEL('MBD_X',(#50,#61),$)";
  instances[61] = "ANNOTATION_PLANE('',(),#53,(#1))";
  auto decoded = Decode(Part21(instances));
  ASSERT_NE(decoded, nullptr);
  ASSERT_EQ(decoded->data.cameras.size(), 1u);
  const CameraModel& camera = decoded->data.cameras[0];
  EXPECT_FALSE(camera.parallel);
  EXPECT_EQ(camera.clippingPlanes.size(), 2u);
  EXPECT_EQ(camera.draughtingModel, 60);
  EXPECT_EQ(camera.shown, (std::vector<long long>{1}));
  const std::vector<std::string>& warnings = decoded->file.Warnings();
  EXPECT_TRUE(std::any_of(warnings.begin(), warnings.end(), [](const std::string& w) {
    return w.find("#50") != std::string::npos && w.find("#1 ") != std::string::npos;
  })) << "the clipping that is a callout is named";
}

// A composite tolerance's drawing presents each of its rows, though the file
// ties it to the upper tolerance only; other relationships tie nothing.
TEST(StepPresentationTest, CompositeDrawingPresentsEveryRowOfTheComposite) {
  struct Case {
    const char* relationship;
    std::vector<long long> annotations;
  };
  const Case cases[] = {{"composite", {21, 23}}, {"precedence", {21}}};
  for (const Case& c : cases) {
    std::map<int, std::string> instances = SmallCallout();
    instances[23] = "FLATNESS_TOLERANCE('Flatness.1','',#22,$)";
    instances[24] = std::string("GEOMETRIC_TOLERANCE_RELATIONSHIP('") + c.relationship + "','',#21,#23)";
    auto decoded = Decode(Part21(instances));
    ASSERT_NE(decoded, nullptr) << "case " << c.relationship;
    EXPECT_EQ(decoded->data.callouts.at(0).annotations, c.annotations) << "case " << c.relationship;
  }
}

}  // namespace
