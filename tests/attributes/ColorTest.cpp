/*
 * Checks a color whose red, green and blue are set together and whose alpha is defined separately,
 * with 256 marking an undefined value. Read calls both getters and keeps values and results side
 * by side, because the getters write their outputs even when they report failure. The remaining
 * tests cover refused input, copying and assignment, which must leave reference counts alone, and
 * lifetime under a handle.
 */
#include "QELTDefaultVisualizationColor.h"
#include "support/TestSupport.h"

namespace {

// One above the largest valid component, 255. The first test ties this literal to the constant of
// the interface.
constexpr unsigned short kUndefined = 256;

struct ColorState {
  unsigned short rgb[3];
  unsigned short alpha;
  long rgbResult;
  long alphaResult;
};

ColorState Read(const QELTVisualizationColor& color) {
  // The values start at 0, not at 256, so an undefined value found after a failed getter must have
  // been written by it.
  ColorState state{{0, 0, 0}, 0, 0, 0};
  state.rgbResult = color.GetRGBColor(state.rgb);
  state.alphaResult = color.GetAlpha(state.alpha);
  return state;
}

TEST(ColorTest, NewColorIsUndefinedButStillWritesItsValues) {
  EXPECT_EQ(QELTVisualizationColor::QELT_VIS_COLOR_UNDEFINED, kUndefined);
  const QELTDefaultVisualizationColor color;
  const ColorState state = Read(color);
  EXPECT_EQ(state.rgbResult, QELT_E_FAIL);
  EXPECT_EQ(state.alphaResult, QELT_E_FAIL);
  for (unsigned short component : state.rgb) EXPECT_EQ(component, kUndefined);
  EXPECT_EQ(state.alpha, kUndefined);
  EXPECT_EQ(color.GetReferenceCount(), 0u);
}

TEST(ColorTest, SetRGBColorAcceptsOnlyComponentsBelowUndefined) {
  struct Case {
    const char* name;
    unsigned short rgb[3];
    long expected;
  };
  // The refused rows put the bad component in blue, red and green in turn. With {255, 0, 256} the
  // first two are valid, so a setter that stored while checking would leave 255, 0, 30 instead of
  // 10, 20, 30.
  constexpr Case kCases[] = {
      {"all valid", {255, 0, 255}, QELT_S_OK},
      {"blue undefined", {255, 0, 256}, QELT_E_INVALID_ARGUMENT},
      {"red too large", {300, 0, 0}, QELT_E_INVALID_ARGUMENT},
      {"green max", {0, 65535, 0}, QELT_E_INVALID_ARGUMENT},
  };
  for (const Case& c : kCases) {
    QELTDefaultVisualizationColor color;
    const unsigned short before[3] = {10, 20, 30};
    ASSERT_EQ(color.SetRGBColor(before), QELT_S_OK);
    EXPECT_EQ(color.SetRGBColor(c.rgb), c.expected) << "case " << c.name;
    unsigned short rgb[3];
    EXPECT_EQ(color.GetRGBColor(rgb), QELT_S_OK) << "case " << c.name;
    // After a refusal the earlier color must read back whole, so the expected values come from
    // `before`.
    const unsigned short* expected = c.expected == QELT_S_OK ? c.rgb : before;
    for (int i = 0; i < 3; ++i) EXPECT_EQ(rgb[i], expected[i]) << "case " << c.name << " component " << i;
  }
  QELTDefaultVisualizationColor color;
  EXPECT_EQ(color.SetRGBColor(nullptr), QELT_E_INVALID_ARGUMENT);
  EXPECT_EQ(color.GetRGBColor(nullptr), QELT_E_INVALID_ARGUMENT);
}

TEST(ColorTest, AlphaIsDefinedOnItsOwn) {
  QELTDefaultVisualizationColor color;
  const unsigned short rgb[3] = {1, 2, 3};
  ASSERT_EQ(color.SetRGBColor(rgb), QELT_S_OK);
  ColorState state = Read(color);
  EXPECT_EQ(state.rgbResult, QELT_S_OK);
  EXPECT_EQ(state.alphaResult, QELT_E_FAIL);

  EXPECT_EQ(color.SetAlpha(256), QELT_E_INVALID_ARGUMENT);
  // A refused alpha leaves the current state alone in both situations: undefined stays 256 here,
  // and after SetAlpha(255) the refused 1000 leaves 255.
  EXPECT_EQ(Read(color).alpha, kUndefined);
  EXPECT_EQ(color.SetAlpha(255), QELT_S_OK);
  EXPECT_EQ(color.SetAlpha(1000), QELT_E_INVALID_ARGUMENT);
  state = Read(color);
  EXPECT_EQ(state.alphaResult, QELT_S_OK);
  EXPECT_EQ(state.alpha, 255);
}

TEST(ColorTest, CopyAndAssignmentCopyValuesNeverCounts) {
  QELTDefaultVisualizationColor source;
  const unsigned short rgb[3] = {7, 8, 9};
  source.SetRGBColor(rgb);
  source.SetAlpha(100);
  // Gives the source a count of 1, so a copy that took over the count would show 1 instead of 0.
  source.RaiseReference();

  QELTDefaultVisualizationColor copy(source);
  EXPECT_EQ(copy.GetReferenceCount(), 0u);
  ColorState state = Read(copy);
  EXPECT_EQ(state.rgb[2], 9);
  EXPECT_EQ(state.alpha, 100);

  // Assigning an undefined color makes the destination undefined again.
  QELTDefaultVisualizationColor undefined;
  copy.RaiseReference();
  copy.RaiseReference();
  // The cast selects assignment from the interface type. The counts differ on purpose, 2 in the
  // destination and 0 in the source, so a count copied along with the values would be noticed.
  copy = static_cast<const QELTVisualizationColor&>(undefined);
  EXPECT_EQ(copy.GetReferenceCount(), 2u);
  state = Read(copy);
  EXPECT_EQ(state.rgbResult, QELT_E_FAIL);
  EXPECT_EQ(state.alphaResult, QELT_E_FAIL);
  EXPECT_EQ(state.rgb[0], kUndefined);

  copy = source;  // between two default colors: the same assignment
  // Self-assignment is tried through the interface and through the default class; both must keep
  // the values 7 and 100.
  const QELTVisualizationColor& self = copy;
  copy = self;
  QELTDefaultVisualizationColor& sameObject = copy;
  copy = sameObject;
  state = Read(copy);
  EXPECT_EQ(state.rgb[0], 7);
  EXPECT_EQ(state.alpha, 100);
  EXPECT_EQ(source.GetReferenceCount(), 1u);
  // Balances the raises above, one on the source and two on the copy.
  source.LowerReference();
  copy.LowerReference();
  copy.LowerReference();
}

TEST(ColorTest, HandleHoldsTheOnlyReference) {
  int destroyed = 0;
  auto* color = new Counted<QELTDefaultVisualizationColor>(&destroyed);
  {
    QELTVisualizationColorHandle handle(color);
    EXPECT_EQ(color->GetReferenceCount(), 1u);
    const unsigned short rgb[3] = {1, 1, 1};
    EXPECT_EQ(color->SetRGBColor(rgb), QELT_S_OK);
    unsigned short out[3];
    EXPECT_EQ(handle->GetRGBColor(out), QELT_S_OK);
  }
  EXPECT_EQ(destroyed, 1);
}

}  // namespace
