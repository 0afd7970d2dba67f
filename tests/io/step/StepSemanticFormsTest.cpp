// Semantic forms beyond a frame's kind and datums, decoded from a file's own
// instances: what each annotation applies to (through composite aspects, sets
// of items, a dimension's two aspects, a tolerance on a feature of size),
// projected and non-uniform zones, tolerances per unit length and area, and a
// common datum whose elements carry their own modifiers; broken instances
// left out with a warning that names them.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "decoder/QELTStepPresentation.h"
#include "decoder/QELTStepSemantics.h"

namespace {

using qelt_step::AppliedItem;
using qelt_step::SemanticData;
using qelt_step::SemanticTolerance;

const char kSeed[] = QELT_STEP_FUZZ_CORPUS_DIR "/semantic-forms.stp";

class StepSemanticFormsTest : public testing::Test {
 protected:
  void SetUp() override {
    std::ifstream in(kSeed, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string message;
    ASSERT_TRUE(m_file.Index(std::move(text), message)) << message;
    qelt_step::DecodeSemantics(m_file, m_data);
  }

  const SemanticTolerance& Tolerance(long long id) {
    for (const SemanticTolerance& tolerance : m_data.tolerances) {
      if (tolerance.id == id) return tolerance;
    }
    ADD_FAILURE() << "no tolerance #" << id;
    static const SemanticTolerance kNone;
    return kNone;
  }

  bool Warned(const std::string& what) const {
    for (const std::string& warning : m_file.Warnings()) {
      if (warning.find(what) != std::string::npos) return true;
    }
    return false;
  }

  qelt_step::StepFile m_file;
  SemanticData m_data;
};

std::vector<std::string> Names(const std::vector<AppliedItem>& items) {
  std::vector<std::string> names;
  for (const AppliedItem& item : items) names.push_back(item.type + " #" + std::to_string(item.id));
  return names;
}

TEST_F(StepSemanticFormsTest, EachAnnotationAppliesToTheGeometryBehindItsAspects) {
  const std::vector<std::string> pattern{"ADVANCED_FACE #11", "ADVANCED_FACE #12", "EDGE_CURVE #13"};
  // A composite aspect's members, a set of items, #11 twice but kept once,
  // and a relationship back to the composite that must not loop.
  EXPECT_EQ(Names(Tolerance(30).appliesTo), pattern);
  // A tolerance on a dimension applies to the dimension's feature.
  EXPECT_EQ(Names(Tolerance(52).appliesTo), (std::vector<std::string>{"ADVANCED_FACE #12", "EDGE_CURVE #13",
                                                                      "ADVANCED_FACE #11"}));
  ASSERT_EQ(m_data.dimensions.size(), 2u);
  // A location applies to both its aspects, relating first.
  EXPECT_EQ(Names(m_data.dimensions[0].appliesTo), (std::vector<std::string>{"ADVANCED_FACE #11", "ADVANCED_FACE #14"}));
  ASSERT_EQ(m_data.datums.size(), 3u);
  EXPECT_EQ(Names(m_data.datums[0].appliesTo), std::vector<std::string>{"ADVANCED_FACE #14"});
  EXPECT_TRUE(m_data.datums[1].appliesTo.empty()) << "datum F has no feature in this file";
}

TEST_F(StepSemanticFormsTest, ZonesAndUnitBases) {
  const SemanticTolerance& position = Tolerance(30);
  EXPECT_TRUE(position.projected);
  EXPECT_DOUBLE_EQ(position.projectedLength.value, 0.26);
  EXPECT_EQ(position.projectedLength.unit.name, "in");
  EXPECT_EQ(position.zoneForm, "cylindrical or circular");

  const struct {
    long long id;
    const char* type;
    bool perUnit;
    double size;
    const char* area;
    double second;
    bool nonUniform;
  } cases[] = {
      {40, "", true, 15.0, "", 0.0, false},                          // simple, per unit length
      {43, "FLATNESS_TOLERANCE", true, 15.0, "RECTANGULAR", 25.0, false},  // complex, per area
      {45, "SURFACE_PROFILE_TOLERANCE", false, 0.0, "", 0.0, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    const SemanticTolerance& tolerance = Tolerance(c.id);
    EXPECT_EQ(tolerance.type, c.type);
    EXPECT_EQ(tolerance.perUnit, c.perUnit);
    EXPECT_DOUBLE_EQ(tolerance.unitSize.value, c.size);
    EXPECT_EQ(tolerance.unitSize.unit.name, c.perUnit ? "mm" : "");
    EXPECT_EQ(tolerance.areaForm, c.area);
    EXPECT_DOUBLE_EQ(tolerance.secondUnitSize.value, c.second);
    EXPECT_EQ(tolerance.nonUniform, c.nonUniform);
    EXPECT_FALSE(tolerance.projected);
  }
}

TEST_F(StepSemanticFormsTest, UnequallyDisposedZoneKeepsItsDisplacement) {
  const SemanticTolerance& profile = Tolerance(48);
  EXPECT_TRUE(profile.unequallyDisposed);
  EXPECT_DOUBLE_EQ(profile.displacement.value, 0.5);
  EXPECT_EQ(profile.displacement.unit.name, "mm");
  EXPECT_FALSE(Tolerance(45).unequallyDisposed);
  EXPECT_FALSE(Tolerance(83).unequallyDisposed) << "no displacement to show";
  EXPECT_TRUE(Warned("#83 UNEQUALLY_DISPOSED_GEOMETRIC_TOLERANCE"));
}

TEST_F(StepSemanticFormsTest, CommonDatumKeepsEachElementsOwnModifiersOnce) {
  const SemanticTolerance& position = Tolerance(30);
  ASSERT_EQ(position.datums.size(), 3u);
  const char* letters[] = {"E", "F", "G"};
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(position.datums[i].position, 1);
    EXPECT_EQ(position.datums[i].letter, letters[i]);
    EXPECT_EQ(position.datums[i].modifiers, std::vector<std::string>{"MAXIMUM_MATERIAL_REQUIREMENT"});
  }
}

TEST_F(StepSemanticFormsTest, DatumTargetsByLetterAndNumber) {
  ASSERT_EQ(m_data.datumTargets.size(), 2u);
  const qelt_step::SemanticDatumTarget& point = m_data.datumTargets[0];
  EXPECT_EQ(point.letter + point.number, "E1") << "the letter of the datum it sets up";
  EXPECT_EQ(point.shape, "point");
  EXPECT_EQ(Names(point.appliesTo), std::vector<std::string>{"ADVANCED_FACE #12"});
  EXPECT_EQ(m_data.datumTargets[1].letter + m_data.datumTargets[1].number, "F2") << "named by itself";
  EXPECT_TRUE(Warned("#75 DATUM_TARGET")) << "a target without its number";
}

// Which entities name a tolerance's kind: its frame's symbol comes from them
// alone, never from a supertype or a property of the tolerance.
TEST(StepToleranceKindTest, KindsAreTheSubtypesThatEndInTolerance) {
  const struct {
    const char* entity;
    bool kind;
    bool tolerance;
  } cases[] = {
      {"POSITION_TOLERANCE", true, true},
      {"LINE_PROFILE_TOLERANCE", true, true},
      {"TOTAL_RUNOUT_TOLERANCE", true, true},
      {"GEOMETRIC_TOLERANCE", false, true},
      {"MODIFIED_GEOMETRIC_TOLERANCE", false, true},
      {"UNEQUALLY_DISPOSED_GEOMETRIC_TOLERANCE", false, true},
      {"GEOMETRIC_TOLERANCE_WITH_DATUM_REFERENCE", false, true},
      {"GEOMETRIC_TOLERANCE_WITH_DEFINED_AREA_UNIT", false, true},
      {"PLUS_MINUS_TOLERANCE", false, false},
      {"TOLERANCE_VALUE", false, false},
      {"TOLERANCE", false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(qelt_step::IsToleranceKind(c.entity), c.kind) << c.entity;
    EXPECT_EQ(qelt_step::IsGeometricTolerance(c.entity), c.tolerance) << c.entity;
  }
}

TEST_F(StepSemanticFormsTest, BrokenInstancesAreNamedInWarnings) {
  EXPECT_TRUE(Warned("#80 GEOMETRIC_ITEM_SPECIFIC_USAGE")) << "usage without a definition";
  EXPECT_TRUE(Warned("#95")) << "an item that is missing";
  EXPECT_TRUE(Warned("#82 PROJECTED_ZONE_DEFINITION")) << "projected zone without a length";
  EXPECT_FALSE(Tolerance(45).projected) << "the broken definition sets nothing";
}

// A dimension's notes (basic, reference, modifiers, plain and in a compound
// item), a tolerance on the whole part, a target's area and the rows of a
// composite tolerance, the shapes a view shows, among broken forms of each:
// what is readable is kept, the rest named in a warning.
TEST(StepDimensionNotesTest, NotesTargetSizesAndTheWholePartFromTheSeed) {
  std::ifstream in(QELT_STEP_FUZZ_CORPUS_DIR "/dimension-notes.stp", std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  qelt_step::StepFile file;
  std::string message;
  ASSERT_TRUE(file.Index(std::move(text), message)) << message;
  qelt_step::PresentationData presentation;
  qelt_step::DecodePresentation(file, presentation);
  SemanticData semantics;
  qelt_step::DecodeSemantics(file, semantics);

  const qelt_step::DimensionValue& radius = presentation.dimensions.at(130);
  EXPECT_TRUE(radius.basic);
  EXPECT_TRUE(radius.reference);
  EXPECT_EQ(radius.modifiers, (std::vector<std::string>{"controlled radius", "square"}));
  EXPECT_DOUBLE_EQ(radius.nominal, 5.0);
  EXPECT_TRUE(presentation.tolerances.at(120).allOver);
  EXPECT_FALSE(presentation.tolerances.at(120).allAround);

  ASSERT_EQ(semantics.datumTargets.size(), 1u);
  const qelt_step::SemanticDatumTarget& target = semantics.datumTargets[0];
  EXPECT_EQ(target.letter + target.number, "A1");
  EXPECT_DOUBLE_EQ(target.length.value, 10.0);
  EXPECT_EQ(target.length.unit.name, "mm");
  EXPECT_DOUBLE_EQ(target.width.value, 0.0) << "a negative width is no size";
  EXPECT_DOUBLE_EQ(target.diameter.value, 6.0) << "kept, though its unit is unknown";
  EXPECT_FALSE(target.diameter.unit.IsKnown());

  ASSERT_EQ(semantics.compositeRows.size(), 1u) << "a row to a datum and a row to itself are no rows";
  EXPECT_EQ(semantics.compositeRows[0].above, 120);
  EXPECT_EQ(semantics.compositeRows[0].below, 125);

  // The view's part: the representation its mapped item maps, and the
  // product that representation is the shape of (#100 defines none here).
  ASSERT_EQ(presentation.cameras.size(), 1u);
  EXPECT_EQ(presentation.cameras[0].shownShapes, (std::vector<long long>{187}));

  const char* named[] = {"#180: the shape #183 of its view maps no representation",
                         "#127 GEOMETRIC_TOLERANCE_RELATIONSHIP", "#128 GEOMETRIC_TOLERANCE_RELATIONSHIP",
                         "#140: a note of dimension #130", "#143 DESCRIPTIVE_REPRESENTATION_ITEM",
                         "#144 COMPOUND_REPRESENTATION_ITEM", "#161: the target width of datum target #151",
                         "#171 SHAPE_DEFINITION_REPRESENTATION"};
  for (const char* what : named) {
    bool warned = false;
    for (const std::string& warning : file.Warnings()) warned = warned || warning.find(what) != std::string::npos;
    EXPECT_TRUE(warned) << "no warning names " << what;
  }
}

}  // namespace
