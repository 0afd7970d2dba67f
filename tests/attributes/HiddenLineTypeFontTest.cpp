/*
 * Checks the contract of three attribute classes that hold a hidden flag, a line type and a font.
 * A recurring point is that a getter writes its output even when it reports failure, so the tests
 * fill each variable with another value before the call. The font tests run from tables: factor
 * cases are crossed with three setter and getter pairs, while slant and rotation cases first store
 * a valid angle and then try a second one. The results fall into two groups: factors are stored
 * unchecked, and angles are range-checked by the setter, with the old value kept on refusal.
 */
#include "support/TestSupport.h"

#include <cmath>
#include <limits>

#include "QELTDefaultVisualizationFont.h"
#include "QELTDefaultVisualizationHidden.h"
#include "QELTDefaultVisualizationLineType.h"

namespace {
// The largest finite float. A factor that was never set reads as this value, together with
// QELT_E_FAIL, and storing it explicitly has the same effect.
constexpr float kUnset = std::numeric_limits<float>::max();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// NaN is unequal to itself, so a plain comparison would fail the NaN row even when the value came
// back intact. Infinities already compare equal with ==.
bool SameFloat(float a, float b) { return a == b || (std::isnan(a) && std::isnan(b)); }

TEST(HiddenTest, NewFlagIsWrittenButUnset) {
  QELTDefaultVisualizationHidden hidden;
  // Starting from true means the false read below must have been written by the failing getter.
  bool flag = true;
  EXPECT_EQ(QELT_E_FAIL, hidden.GetHidden(flag));
  EXPECT_FALSE(flag);
}

TEST(HiddenTest, SetFalseCountsAsSet) {
  QELTDefaultVisualizationHidden hidden;
  EXPECT_EQ(QELT_S_OK, hidden.SetHidden(false));
  bool flag = true;
  EXPECT_EQ(QELT_S_OK, hidden.GetHidden(flag));
  EXPECT_FALSE(flag);
  EXPECT_EQ(QELT_S_OK, hidden.SetHidden(true));
  EXPECT_EQ(QELT_S_OK, hidden.GetHidden(flag));
  EXPECT_TRUE(flag);
}

TEST(HiddenTest, CopiesTakeFlagAndSetStateButNeverTheCount) {
  QELTDefaultVisualizationHidden source;
  source.SetHidden(true);
  // The source carries a count of 1, so a count taken along by the copy would show as 1 instead of
  // 0.
  source.RaiseReference();

  QELTDefaultVisualizationHidden copy(source);
  EXPECT_EQ(0u, copy.GetReferenceCount());
  bool flag = false;
  EXPECT_EQ(QELT_S_OK, copy.GetHidden(flag));
  EXPECT_TRUE(flag);

  QELTDefaultVisualizationHidden target;
  target.RaiseReference();
  // With two references on the target and one on the source, the 2 expected after the assignment
  // rules out both a copied count (1) and a reset one (0).
  target.RaiseReference();
  target = source;
  EXPECT_EQ(2u, target.GetReferenceCount());
  EXPECT_EQ(QELT_S_OK, target.GetHidden(flag));
  EXPECT_TRUE(flag);

  // Self-assignment through an alias: both sides are one object, so the flag, its set state and
  // the count of 2 must all come through unchanged.
  QELTDefaultVisualizationHidden& self = target;
  target = self;
  EXPECT_EQ(QELT_S_OK, target.GetHidden(flag));
  EXPECT_TRUE(flag);
  EXPECT_EQ(2u, target.GetReferenceCount());

  // The objects live on the stack: give the references back without deleting.
  source.LowerReference();
  target.LowerReference();
  target.LowerReference();
}

TEST(LineTypeTest, EveryGetterWritesZeroAndIsNotImplemented) {
  QELTDefaultVisualizationLineType lineType;
  // The getters are called through the interface, the way a caller who knows nothing of the
  // default class reaches them.
  QELTVisualizationLineType& asInterface = lineType;

  auto style = QELTVisualizationLineType::QELT_VIS_LINE_STYLE_DASHED;
  EXPECT_EQ(QELT_E_NOT_IMPLEMENTED, asInterface.GetLineStyle(style));
  EXPECT_EQ(0, static_cast<int>(style));

  // Beginning at 7 shows that the 0 is written by the getter, although it reports that it is not
  // implemented.
  float points = 7.0f;
  EXPECT_EQ(QELT_E_NOT_IMPLEMENTED, asInterface.GetLineWeightInPoints(points));
  EXPECT_EQ(0.0f, points);

  unsigned long twips = 7;
  EXPECT_EQ(QELT_E_NOT_IMPLEMENTED, asInterface.GetLineWeightInTwips(twips));
  EXPECT_EQ(0u, twips);
}

TEST(FontTest, NewFontReportsUnsetValuesAndUprightAngles) {
  QELTDefaultVisualizationFont font;

  // The failing getter must empty the string; leaving the old text would give a length of 9.
  QELTString name(u"prefilled");
  EXPECT_EQ(QELT_E_FAIL, font.GetFontName(name));
  EXPECT_EQ(0, name.length());

  auto pitch = QELTVisualizationFont::QELT_VIZ_FONT_PITCH_FIXED;
  EXPECT_EQ(QELT_E_FAIL, font.GetFontPitch(pitch));
  EXPECT_EQ(0, static_cast<int>(pitch));

  float value = 1.0f;
  EXPECT_EQ(QELT_E_FAIL, font.GetSpacingFactor(value));
  EXPECT_EQ(kUnset, value);
  // Reset before each getter: the call before left kUnset here, and the next check would then pass
  // even if nothing was written.
  value = 1.0f;
  EXPECT_EQ(QELT_E_FAIL, font.GetWidthScalingFactor(value));
  EXPECT_EQ(kUnset, value);
  value = 1.0f;
  EXPECT_EQ(QELT_E_FAIL, font.GetTextHeight(value));
  EXPECT_EQ(kUnset, value);

  value = 1.0f;
  // Unlike the factors, the angles have no unset state: a new font answers with success and 0 for
  // both.
  EXPECT_EQ(QELT_S_OK, font.GetSlantAngle(value));
  EXPECT_EQ(QELTVisualizationFont::QELT_VIZ_SLANT_ANGLE_NONE, value);
  value = 1.0f;
  EXPECT_EQ(QELT_S_OK, font.GetRotationAngle(value));
  EXPECT_EQ(QELTVisualizationFont::QELT_VIZ_ROTATION_ANGLE_MIN, value);
}

// The tables below spell out 90 and 360 instead of using these constants, so a changed limit is
// caught here by its literal value.
TEST(FontTest, AngleLimitConstants) {
  EXPECT_EQ(0, QELTVisualizationFont::QELT_VIZ_DEFAULT_FONT_NAME.length());
  EXPECT_EQ(0.0f, QELTVisualizationFont::QELT_VIZ_ROTATION_ANGLE_MIN);
  EXPECT_EQ(360.0f, QELTVisualizationFont::QELT_VIZ_ROTATION_ANGLE_MAX);
  EXPECT_EQ(-90.0f, QELTVisualizationFont::QELT_VIZ_SLANT_ANGLE_MIN);
  EXPECT_EQ(90.0f, QELTVisualizationFont::QELT_VIZ_SLANT_ANGLE_MAX);
  EXPECT_EQ(0.0f, QELTVisualizationFont::QELT_VIZ_SLANT_ANGLE_NONE);
}

TEST(FontTest, NameAndPitchAreStoredUnchecked) {
  QELTDefaultVisualizationFont font;
  QELTString name;
  EXPECT_EQ(QELT_S_OK, font.SetFontName(QELTString(u"Courier")));
  EXPECT_EQ(QELT_S_OK, font.GetFontName(name));
  EXPECT_TRUE(name.equals(QELTString(u"Courier")));
  // An empty name is accepted by the setter but puts the font back to unset: the getter then fails
  // and clears the "Courier" left in name.
  EXPECT_EQ(QELT_S_OK, font.SetFontName(QELTString()));
  EXPECT_EQ(QELT_E_FAIL, font.GetFontName(name));
  EXPECT_EQ(0, name.length());

  auto pitch = QELTVisualizationFont::QELT_VIZ_FONT_PITCH_UNSET;
  EXPECT_EQ(QELT_S_OK, font.SetFontPitch(QELTVisualizationFont::QELT_VIZ_FONT_PITCH_VARIABLE));
  EXPECT_EQ(QELT_S_OK, font.GetFontPitch(pitch));
  EXPECT_EQ(QELTVisualizationFont::QELT_VIZ_FONT_PITCH_VARIABLE, pitch);
  // The unset pitch follows the same pattern as the empty name: storing it succeeds, reading it
  // fails.
  EXPECT_EQ(QELT_S_OK, font.SetFontPitch(QELTVisualizationFont::QELT_VIZ_FONT_PITCH_UNSET));
  EXPECT_EQ(QELT_E_FAIL, font.GetFontPitch(pitch));
}

// The three factors share one rule: any value is stored, only the sentinel reads as unset.
struct FactorAccess {
  const char* name;
  // Member function pointers let one loop drive the three pairs; they are called as
  // (font.*f.set)(value).
  QELTResult (QELTDefaultVisualizationFont::*set)(float);
  QELTResult (QELTDefaultVisualizationFont::*get)(float&) const;
};

constexpr FactorAccess kFactors[] = {
    {"spacing", &QELTDefaultVisualizationFont::SetSpacingFactor, &QELTDefaultVisualizationFont::GetSpacingFactor},
    {"width scaling", &QELTDefaultVisualizationFont::SetWidthScalingFactor,
     &QELTDefaultVisualizationFont::GetWidthScalingFactor},
    {"text height", &QELTDefaultVisualizationFont::SetTextHeight, &QELTDefaultVisualizationFont::GetTextHeight},
};

struct FactorCase {
  const char* name;
  float value;
  // The getter's result only. The setter must return QELT_S_OK in every row, the sentinel
  // included.
  long expectedGet;
};

// The value one ulp below the sentinel and infinity, which lies above it, both read as set. The
// unset test is therefore an exact match, neither a threshold nor a comparison with tolerance.
constexpr FactorCase kFactorCases[] = {
    {"ordinary", 2.5f, QELT_S_OK},
    {"zero", 0.0f, QELT_S_OK},
    {"negative", -1.0f, QELT_S_OK},
    {"sentinel", kUnset, QELT_E_FAIL},
    {"just below the sentinel", 0x1.fffffcp+127f, QELT_S_OK},
    {"infinity", kInf, QELT_S_OK},
    {"NaN", kNaN, QELT_S_OK},
};

TEST(FontTest, FactorsAreStoredUncheckedAndOnlyTheSentinelIsUnset) {
  for (const FactorAccess& f : kFactors) {
    for (const FactorCase& c : kFactorCases) {
      QELTDefaultVisualizationFont font;
      EXPECT_EQ(QELT_S_OK, (font.*f.set)(c.value)) << f.name << " case " << c.name;
      float out = 1.0f;
      EXPECT_EQ(c.expectedGet, (font.*f.get)(out)) << f.name << " case " << c.name;
      // This holds for the sentinel row too: the getter fails there but still writes kUnset, the
      // value that was stored.
      EXPECT_TRUE(SameFloat(c.value, out)) << f.name << " case " << c.name << ": read " << out;
    }
  }
}

struct AngleCase {
  const char* name;
  float angle;
  // The setter's result. The getter afterwards succeeds in every row, because a valid angle was
  // stored first.
  long expected;
};

// Both bounds are exclusive: 89.9 is accepted, 90 and -90 are not. NaN fails every ordered
// comparison, so a check that only looks for angles outside the limits would let it through; the
// range has to be tested from the inside.
constexpr AngleCase kSlantCases[] = {
    {"upright", 0.0f, QELT_S_OK},
    {"just inside the top", 89.9f, QELT_S_OK},
    {"just inside the bottom", -89.9f, QELT_S_OK},
    {"nearest float below the top", 0x1.67fffep+6f, QELT_S_OK},  // 90 less one ulp
    {"top bound", 90.0f, QELT_E_FAIL},
    {"bottom bound", -90.0f, QELT_E_FAIL},
    {"far out", 180.0f, QELT_E_FAIL},
    {"NaN", kNaN, QELT_E_FAIL},
    {"plus infinity", kInf, QELT_E_FAIL},
    {"minus infinity", -kInf, QELT_E_FAIL},
};

TEST(FontTest, SlantAngleKeepsTheOldValueWhenRefused) {
  for (const AngleCase& c : kSlantCases) {
    QELTDefaultVisualizationFont font;
    // 12.5 occurs nowhere in the table, so a refused angle that was stored after all, or a reset
    // to 0, would be noticed.
    ASSERT_EQ(QELT_S_OK, font.SetSlantAngle(12.5f));
    EXPECT_EQ(c.expected, font.SetSlantAngle(c.angle)) << "case " << c.name;
    float out = 0.0f;
    EXPECT_EQ(QELT_S_OK, font.GetSlantAngle(out)) << "case " << c.name;
    EXPECT_EQ(c.expected == QELT_S_OK ? c.angle : 12.5f, out) << "case " << c.name;
  }
}

// Rotation angles are given as a base plus a multiple of the global tolerance, so the cases below 0
// follow Gk_Def::FuzzReal whatever its value.
struct RotationCase {
  const char* name;
  float base;
  // Multiplied by Gk_Def::FuzzReal and added to base: -0.5 lands half a tolerance below 0, -2.0
  // two tolerances below.
  double fuzzMultiple;
  long expected;
};

// The tolerance applies at the lower end alone: half a tolerance below 0 passes, while exactly 360
// is refused. The 720 row shows that angles are refused rather than wrapped into one turn.
constexpr RotationCase kRotationCases[] = {
    {"zero", 0.0f, 0.0, QELT_S_OK},
    {"just below the top", 359.9f, 0.0, QELT_S_OK},
    {"nearest float below the top", 0x1.67fffep+8f, 0.0, QELT_S_OK},  // 360 less one ulp
    {"top bound, no tolerance", 360.0f, 0.0, QELT_E_FAIL},
    {"below 0 within the tolerance", 0.0f, -0.5, QELT_S_OK},
    {"below 0 beyond the tolerance", 0.0f, -2.0, QELT_E_FAIL},
    {"clearly negative", -1.0f, 0.0, QELT_E_FAIL},
    {"a full turn over", 720.0f, 0.0, QELT_E_FAIL},
    {"NaN", kNaN, 0.0, QELT_E_FAIL},
    {"plus infinity", kInf, 0.0, QELT_E_FAIL},
    {"minus infinity", -kInf, 0.0, QELT_E_FAIL},
};

TEST(FontTest, RotationAngleToleratesFuzzBelowZeroOnly) {
  for (const RotationCase& c : kRotationCases) {
    const float angle = static_cast<float>(c.base + c.fuzzMultiple * Gk_Def::FuzzReal);
    if (c.fuzzMultiple < 0.0) {
      // Makes sure the narrowing to float has not turned a tiny offset into 0, which would make
      // the row test plain zero instead of a negative angle.
      ASSERT_LT(angle, 0.0f) << "case " << c.name;
    }
    QELTDefaultVisualizationFont font;
    ASSERT_EQ(QELT_S_OK, font.SetRotationAngle(45.0f));
    EXPECT_EQ(c.expected, font.SetRotationAngle(angle)) << "case " << c.name;
    float out = 0.0f;
    EXPECT_EQ(QELT_S_OK, font.GetRotationAngle(out)) << "case " << c.name;
    // An accepted negative angle is kept as it is, not clamped to 0.
    EXPECT_EQ(c.expected == QELT_S_OK ? angle : 45.0f, out) << "case " << c.name;
  }
}
}  // namespace
