/*
 * Checks how QELTDefaultVisualizationTextProperties stores an anchor point, a direction, a normal
 * and an optional font. The three float triples are written together by SetTextProperties and read
 * by GetTextProperties, which hands out the stored floats even when its result reports them as
 * unset. The font travels separately through SetFont and GetFont as a counted handle, and
 * destruction counters show when its last reference goes.
 */
#include "QELTDefaultVisualizationTextProperties.h"

#include <cmath>
#include <limits>

#include "QELTDefaultVisualizationFont.h"
#include "support/TestSupport.h"

namespace {

// New properties hold this value in all nine floats, so an x component deliberately set to it
// cannot be told from one never set.
constexpr float kUnset = std::numeric_limits<float>::max();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

TEST(TextPropertiesTest, NewPropertiesAreUnsetAndWriteTheSentinel) {
  QELTDefaultVisualizationTextProperties properties;
  QELTVisualizationTextProperties& asInterface = properties;
  // Zeroed first, so reading kUnset below proves the arrays are written although the call fails.
  float anchor[3] = {}, direction[3] = {}, normal[3] = {};
  EXPECT_EQ(QELT_E_FAIL, asInterface.GetTextProperties(anchor, direction, normal));
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(kUnset, anchor[i]);
    EXPECT_EQ(kUnset, direction[i]);
    EXPECT_EQ(kUnset, normal[i]);
  }
}

// Nine stored floats, anchor point then direction then normal; `slot` is replaced by `value`.
struct TripleCase {
  const char* name;
  // Position in the nine floats, or -1 to replace nothing. The x components are at 0, 3 and 6.
  int slot;
  float value;
  // Result expected from GetTextProperties; SetTextProperties succeeds in every case.
  long expected;
};

// Slot 8 unset gives the normal (0, 0, kUnset), whose x is still 0, so the read succeeds. Slot 3
// set to 0 turns the direction into a zero vector, which is accepted too.
constexpr TripleCase kTripleCases[] = {
    {"all ordinary", -1, 0.0f, QELT_S_OK},
    {"anchor x unset", 0, kUnset, QELT_E_FAIL},
    {"direction x unset", 3, kUnset, QELT_E_FAIL},
    {"normal x unset", 6, kUnset, QELT_E_FAIL},
    {"anchor y unset: only x is tested", 1, kUnset, QELT_S_OK},
    {"normal z unset: only x is tested", 8, kUnset, QELT_S_OK},
    {"anchor x NaN counts as set", 0, kNaN, QELT_S_OK},
    {"zero direction is not checked", 3, 0.0f, QELT_S_OK},
};

TEST(TextPropertiesTest, OnlyTheXComponentsDecideAndOutputsAreAlwaysWritten) {
  for (const TripleCase& c : kTripleCases) {
    float values[9] = {1, 2, 3, 1, 0, 0, 0, 0, 1};
    if (c.slot >= 0) values[c.slot] = c.value;
    QELTDefaultVisualizationTextProperties properties;
    EXPECT_EQ(QELT_S_OK, properties.SetTextProperties(values, values + 3, values + 6)) << "case " << c.name;
    float read[9] = {};
    EXPECT_EQ(c.expected, properties.GetTextProperties(read, read + 3, read + 6)) << "case " << c.name;
    for (int i = 0; i < 9; ++i) {
      // NaN never compares equal to itself, so a stored NaN needs the second test.
      const bool same = read[i] == values[i] || (std::isnan(read[i]) && std::isnan(values[i]));
      EXPECT_TRUE(same) << "case " << c.name << " slot " << i;
    }
  }
}

TEST(TextPropertiesTest, SettingAgainReplacesAllThreeTriples) {
  float first[9] = {1, 1, 1, 1, 0, 0, 0, 0, 1};
  // Each triple differs from its counterpart in first, so one left over from the earlier call
  // would show.
  float second[9] = {5, 6, 7, 0, 1, 0, 1, 0, 0};
  QELTDefaultVisualizationTextProperties properties;
  properties.SetTextProperties(first, first + 3, first + 6);
  EXPECT_EQ(QELT_S_OK, properties.SetTextProperties(second, second + 3, second + 6));
  float read[9] = {};
  EXPECT_EQ(QELT_S_OK, properties.GetTextProperties(read, read + 3, read + 6));
  for (int i = 0; i < 9; ++i) EXPECT_EQ(second[i], read[i]) << i;
}

TEST(TextPropertiesTest, GetFontOnNewPropertiesEmptiesTheCallersHandle) {
  int destroyed = 0;
  QELTDefaultVisualizationTextProperties properties;
  // This handle has the only reference, so the font dies as soon as GetFont empties the handle,
  // even though the call fails.
  QELTVisualizationFontHandle font(new Counted<QELTDefaultVisualizationFont>(&destroyed));
  EXPECT_EQ(QELT_E_FAIL, properties.GetFont(font));
  EXPECT_FALSE(font.IsValid());
  EXPECT_EQ(1, destroyed);
}

TEST(TextPropertiesTest, FontIsHeldByReferenceAndAnEmptyHandleRemovesIt) {
  int destroyed = 0;
  auto* font = new Counted<QELTDefaultVisualizationFont>(&destroyed);
  QELTDefaultVisualizationTextProperties properties;
  EXPECT_EQ(QELT_S_OK, properties.SetFont(font));
  EXPECT_EQ(1u, font->GetReferenceCount());
  {
    // The scope drops this extra reference again, so that removing the font below takes away the
    // last one.
    QELTVisualizationFontHandle read;
    EXPECT_EQ(QELT_S_OK, properties.GetFont(read));
    EXPECT_EQ(static_cast<QELTVisualizationFont*>(font), read);
    EXPECT_EQ(2u, font->GetReferenceCount());
  }
  // An empty handle is a valid argument that means no font, unlike the null arrays
  // SetTextProperties refuses.
  EXPECT_EQ(QELT_S_OK, properties.SetFont(QELTVisualizationFontHandle()));
  EXPECT_EQ(1, destroyed);
  QELTVisualizationFontHandle read;
  EXPECT_EQ(QELT_E_FAIL, properties.GetFont(read));
  EXPECT_FALSE(read.IsValid());
}

TEST(TextPropertiesTest, DestroyingPropertiesReleasesTheirFont) {
  int destroyed = 0;
  auto* font = new Counted<QELTDefaultVisualizationFont>(&destroyed);
  // Keeps the font alive past the properties, so its count can still be read after they are
  // deleted.
  QELTVisualizationFontHandle keep(font);
  auto* properties = new QELTDefaultVisualizationTextProperties;
  properties->SetFont(keep);
  EXPECT_EQ(2u, font->GetReferenceCount());
  delete properties;
  EXPECT_EQ(1u, font->GetReferenceCount());
  EXPECT_EQ(0, destroyed);
  keep = QELTVisualizationFontHandle();
  EXPECT_EQ(1, destroyed);
}

TEST(TextPropertiesTest, NullArraysAreRefusedAndChangeNothing) {
  QELTDefaultVisualizationTextProperties properties;
  float anchor[3] = {1, 2, 3};
  float direction[3] = {1, 0, 0};
  float normal[3] = {0, 0, 1};
  ASSERT_EQ(properties.SetTextProperties(anchor, direction, normal), QELT_S_OK);
  float other[3] = {9, 9, 9};
  // The null comes second, so an anchor stored before the check would show up as 9 in the final
  // read.
  EXPECT_EQ(properties.SetTextProperties(other, nullptr, other), QELT_E_INVALID_ARGUMENT);
  EXPECT_EQ(properties.SetTextProperties(nullptr, other, other), QELT_E_INVALID_ARGUMENT);
  // Both valid outputs are the same array: a write made before the null check would turn its first
  // 9 into 1.
  EXPECT_EQ(properties.GetTextProperties(other, other, nullptr), QELT_E_INVALID_ARGUMENT);
  EXPECT_EQ(other[0], 9.0f) << "a refused read writes nothing";
  float outAnchor[3];
  float outDirection[3];
  float outNormal[3];
  ASSERT_EQ(properties.GetTextProperties(outAnchor, outDirection, outNormal), QELT_S_OK);
  EXPECT_EQ(outAnchor[0], 1.0f);
  EXPECT_EQ(outDirection[0], 1.0f);
  EXPECT_EQ(outNormal[2], 1.0f);
}

}  // namespace
