// The semantic annotations decoded from a file's own instances: tolerance
// types, modifiers, zone forms and datum frames in their several written
// forms, dimensions by kind, datums with their features, and broken
// references left out with a warning.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "decoder/QELTStepSemantics.h"

namespace {

using qelt_step::SemanticData;
using qelt_step::SemanticDatumReference;
using qelt_step::SemanticTolerance;

// The fuzzer's seed holds every written form the decoder knows.
const char kSeed[] = QELT_STEP_FUZZ_CORPUS_DIR "/semantics.stp";

SemanticData Decode(const std::string& text, qelt_step::StepFile& file) {
  std::string message;
  EXPECT_TRUE(file.Index(text, message)) << message;
  SemanticData data;
  qelt_step::DecodeSemantics(file, data);
  return data;
}

std::string SeedText() {
  std::ifstream in(kSeed, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

const SemanticTolerance* FindTolerance(const SemanticData& data, long long id) {
  for (const SemanticTolerance& tolerance : data.tolerances) {
    if (tolerance.id == id) return &tolerance;
  }
  return nullptr;
}

// One datum reference as "position:letter[+modifier...]".
std::vector<std::string> Frame(const SemanticTolerance& tolerance) {
  std::vector<std::string> frame;
  for (const SemanticDatumReference& reference : tolerance.datums) {
    std::string entry = std::to_string(reference.position) + ":" + reference.letter;
    for (const std::string& modifier : reference.modifiers) entry += "+" + modifier;
    frame.push_back(entry);
  }
  return frame;
}

TEST(StepSemanticsTest, TolerancesInEachWrittenForm) {
  qelt_step::StepFile file;
  const SemanticData data = Decode(SeedText(), file);
  struct Case {
    long long id;
    const char* type;
    std::vector<std::string> modifiers;
    const char* zone;
    std::vector<std::string> frame;
  };
  const Case cases[] = {
      // complex, datum system with a modified primary and a common datum A-B
      {30, "POSITION_TOLERANCE", {"MAXIMUM_MATERIAL_REQUIREMENT", "COMMON_ZONE"}, "cylindrical or circular",
       {"1:A+FREE_STATE", "2:A", "2:B+MAXIMUM_MATERIAL_REQUIREMENT"}},
      // simple subtype with the older DATUM_REFERENCE
      {40, "PARALLELISM_TOLERANCE", {}, "", {"1:B"}},
      // the older material condition, no tolerance kind of its own
      {42, "", {"LEAST_MATERIAL_CONDITION"}, "", {}},
  };
  ASSERT_EQ(data.tolerances.size(), 3u);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    const SemanticTolerance* tolerance = FindTolerance(data, c.id);
    ASSERT_NE(tolerance, nullptr);
    EXPECT_EQ(tolerance->type, c.type);
    EXPECT_EQ(tolerance->modifiers, c.modifiers);
    EXPECT_EQ(tolerance->zoneForm, c.zone);
    EXPECT_EQ(Frame(*tolerance), c.frame);
  }
  EXPECT_TRUE(file.Warnings().empty());
}

TEST(StepSemanticsTest, DimensionsByKindAndDatumsWithTheirFeatures) {
  qelt_step::StepFile file;
  const SemanticData data = Decode(SeedText(), file);
  ASSERT_EQ(data.dimensions.size(), 3u);
  EXPECT_EQ(data.dimensions[0].name, "diameter");
  EXPECT_FALSE(data.dimensions[0].location);
  EXPECT_TRUE(data.dimensions[1].location);
  EXPECT_FALSE(data.dimensions[1].angular);
  EXPECT_TRUE(data.dimensions[2].location && data.dimensions[2].angular);
  ASSERT_EQ(data.datums.size(), 2u);
  EXPECT_EQ(data.datums[0].letter, "A");
  EXPECT_EQ(data.datums[0].features, std::vector<long long>{23});
  EXPECT_EQ(data.datums[1].letter, "B");
  EXPECT_TRUE(data.datums[1].features.empty());
}

TEST(StepSemanticsTest, BrokenReferencesAreLeftOutWithAWarning) {
  const struct {
    const char* from;
    const char* to;
    const char* warned;  // the instance a warning must name
    std::vector<std::string> frame;  // of tolerance #30 afterwards
  } cases[] = {
      {"GEOMETRIC_TOLERANCE_WITH_DATUM_REFERENCE((#29))", "GEOMETRIC_TOLERANCE_WITH_DATUM_REFERENCE((#99))",
       "#30 GEOMETRIC_TOLERANCE: datum system #99", {}},
      {"COMMON_DATUM_LIST((#31,#32))", "COMMON_DATUM_LIST((#31,#25))", "#25", {"1:A+FREE_STATE", "2:A"}},
      {"(#27,#28));", "(#27,#22));", "#22", {"1:A+FREE_STATE"}},
      {"#24=DATUM('','',#21,.F.,'A');", "#24=DATUM('','',#21,.F.,$);", "#24 DATUM", {"2:B+MAXIMUM_MATERIAL_REQUIREMENT"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.to);
    std::string text = SeedText();
    const std::size_t at = text.find(c.from);
    ASSERT_NE(at, std::string::npos);
    text.replace(at, std::string(c.from).size(), c.to);
    qelt_step::StepFile file;
    const SemanticData data = Decode(text, file);
    const SemanticTolerance* tolerance = FindTolerance(data, 30);
    ASSERT_NE(tolerance, nullptr);
    EXPECT_EQ(Frame(*tolerance), c.frame);
    bool warned = false;
    for (const std::string& warning : file.Warnings()) warned = warned || warning.find(c.warned) != std::string::npos;
    EXPECT_TRUE(warned) << "no warning names " << c.warned;
  }
}

}  // namespace
