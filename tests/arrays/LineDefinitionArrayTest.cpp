/*
 * Checks how a line definition array stores a format together with its index block. The tests set
 * a definition, read it back through Read, which presets every output, and compare a copy of the
 * indices. They cover replacement, copying, overlap with the array's own storage, refused input
 * and a format without indices.
 */
#include <vector>

#include "QELTDefaultVisualizationLineDefinitionArray.h"
#include "support/TestSupport.h"

namespace {

using Format = QELTVisualizationLineDefinitionArray::QELTVisualizationLineFormat;

// Formats are written as numbers so that the refused 0 and the preset 99 can be passed in the same
// way as 1, 2 and 3.
Format F(int value) { return static_cast<Format>(value); }

// The indices pointer is the one the getter handed out, while values is a copy made during the
// read and stays valid after the array changes.
struct Definition {
  QELTResult result;
  Format format;
  const int* indices;
  int count;
  std::vector<int> values;
};

// Reads the definition with outputs preset to values the getter must overwrite.
Definition Read(QELTVisualizationLineDefinitionArray& array) {
  // Static, because the returned Definition still points at it if the getter leaves the pointer
  // alone.
  static const int kSentinel = -7;
  Definition d{QELT_S_OK, F(99), &kSentinel, 99, {}};
  d.result = array.GetLineDefinitionData(d.format, d.indices, d.count);
  // The sentinel is a single int, so copying count values from it would read past its end.
  if (d.indices && d.indices != &kSentinel) d.values.assign(d.indices, d.indices + d.count);
  return d;
}

// Failure alone is not enough: the presets 99, sentinel and 99 must have become 0, null and 0.
void ExpectUnreadable(QELTVisualizationLineDefinitionArray& array, const char* name) {
  const Definition d = Read(array);
  EXPECT_EQ(d.result, QELT_E_FAIL) << "case " << name;
  EXPECT_EQ(d.format, F(0)) << "case " << name;
  EXPECT_EQ(d.indices, nullptr) << "case " << name;
  EXPECT_EQ(d.count, 0) << "case " << name;
}

TEST(LineDefinitionArrayTest, NewArrayIsUnreadable) {
  QELTDefaultVisualizationLineDefinitionArray array;
  ExpectUnreadable(array, "new array");
}

TEST(LineDefinitionArrayTest, SetReplacesFormatAndIndicesTogether) {
  QELTDefaultVisualizationLineDefinitionArray array;
  const int first[] = {0, 3, 6};
  ASSERT_EQ(array.SetLineDefinitionData(F(1), first, 3), QELT_S_OK);
  Definition d = Read(array);
  EXPECT_EQ(d.result, QELT_S_OK);
  EXPECT_EQ(d.format, F(1));
  EXPECT_EQ(d.values, (std::vector<int>{0, 3, 6}));

  // The second block is shorter than the first, so an index left over from {0, 3, 6} would show up
  // in the result.
  const int second[] = {9, 12};
  ASSERT_EQ(array.SetLineDefinitionData(F(2), second, 2), QELT_S_OK);
  d = Read(array);
  EXPECT_EQ(d.result, QELT_S_OK);
  EXPECT_EQ(d.format, F(2));
  EXPECT_EQ(d.values, (std::vector<int>{9, 12}));
}

TEST(LineDefinitionArrayTest, IndicesAreCopied) {
  QELTDefaultVisualizationLineDefinitionArray array;
  int block[] = {0, 3, 6};
  ASSERT_EQ(array.SetLineDefinitionData(F(3), block, 3), QELT_S_OK);
  block[1] = -1;
  const Definition d = Read(array);
  EXPECT_NE(d.indices, block);
  EXPECT_EQ(d.values, (std::vector<int>{0, 3, 6}));
}

// A producer may set a definition from part of the array's own indices, as
// handed out by its getter: the copy must allow the overlap.
TEST(LineDefinitionArrayTest, SetFromItsOwnIndices) {
  struct Window {
    const char* name;
    int first;
    int count;
    std::vector<int> expected;
  };
  // Each window is an offset and a length in the stored block: offset 2 with count 2 picks 6 and 9
  // from {0, 3, 6, 9, 12}.
  const Window windows[] = {
      {"all of them", 0, 5, {0, 3, 6, 9, 12}},
      {"the tail", 1, 4, {3, 6, 9, 12}},
      {"the head", 0, 3, {0, 3, 6}},
      {"the middle", 2, 2, {6, 9}},
  };
  for (const Window& w : windows) {
    QELTDefaultVisualizationLineDefinitionArray array;
    const int block[] = {0, 3, 6, 9, 12};
    ASSERT_EQ(array.SetLineDefinitionData(F(1), block, 5), QELT_S_OK);
    const Definition own = Read(array);
    // The source lies inside the storage being replaced, so emptying or freeing that storage
    // before the copy would lose the values. The new format 2 proves that the second set took
    // effect.
    EXPECT_EQ(array.SetLineDefinitionData(F(2), own.indices + w.first, w.count), QELT_S_OK) << "case " << w.name;
    const Definition d = Read(array);
    EXPECT_EQ(d.format, F(2)) << "case " << w.name;
    EXPECT_EQ(d.values, w.expected) << "case " << w.name;
  }
}

struct Refusal {
  const char* name;
  int format;
  bool nullBlock;
  int count;
};

// The second case uses the null block with count 0 that is accepted for format 1, so only the
// format can be the reason for its refusal.
constexpr Refusal kRefusals[] = {
    {"format 0", 0, false, 2},
    {"format 0 without index", 0, true, 0},
    {"negative count", 1, false, -1},
    {"null block with a count", 1, true, 2},
};

// One array serves all cases, so the first definition has to survive every refusal in turn. The
// values 30 and 33 would reveal a partial write.
TEST(LineDefinitionArrayTest, RefusedSetKeepsThePreviousDefinition) {
  QELTDefaultVisualizationLineDefinitionArray array;
  const int kept[] = {0, 3, 6};
  ASSERT_EQ(array.SetLineDefinitionData(F(1), kept, 3), QELT_S_OK);
  const int other[] = {30, 33};
  for (const Refusal& c : kRefusals) {
    EXPECT_EQ(array.SetLineDefinitionData(F(c.format), c.nullBlock ? nullptr : other, c.count), QELT_E_INVALID_ARGUMENT)
        << "case " << c.name;
    const Definition d = Read(array);
    EXPECT_EQ(d.result, QELT_S_OK) << "case " << c.name;
    EXPECT_EQ(d.format, F(1)) << "case " << c.name;
    EXPECT_EQ(d.values, (std::vector<int>{0, 3, 6})) << "case " << c.name;
  }
}

TEST(LineDefinitionArrayTest, FormatWithoutIndicesIsAcceptedButUnreadable) {
  QELTDefaultVisualizationLineDefinitionArray array;
  const int earlier[] = {0, 3};
  ASSERT_EQ(array.SetLineDefinitionData(F(1), earlier, 2), QELT_S_OK);
  // The call succeeds and still drops the earlier {0, 3}; the array then reads like a new one,
  // with format 0 instead of the 1 just given.
  EXPECT_EQ(array.SetLineDefinitionData(F(1), nullptr, 0), QELT_S_OK);
  ExpectUnreadable(array, "format 1, count 0 over an earlier definition");
}

}  // namespace
