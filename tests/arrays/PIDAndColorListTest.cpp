/*
 * Checks two lists with different ownership rules. The PID array stores copies of non-empty
 * strings and is itself counted through handles, while the colors array takes color pointers, null
 * included, without raising their counts and deletes them when it is destroyed.
 */
#include <vector>

#include "QELTDefaultVisualizationColor.h"
#include "QELTDefaultVisualizationColorsArray.h"
#include "QELTDefaultVisualizationPIDArray.h"
#include "support/TestSupport.h"

namespace {

struct PIDRead {
  QELTResult result;
  QELTString pid;
};

// Reads with an output that holds text, to show the getter empties it.
PIDRead ReadPID(const QELTVisualizationPIDArray& list, int index) {
  PIDRead r{QELT_S_OK, QELTString(u"stale")};
  r.result = list.GetPID(index, r.pid);
  return r;
}

int PIDCount(const QELTVisualizationPIDArray& list) {
  // Starts at -1, which no list can report, so an unwritten count is noticed.
  int count = -1;
  EXPECT_EQ(list.GetPIDCount(count), QELT_S_OK);
  return count;
}

TEST(PIDArrayTest, EmptyListFailsForEveryIndex) {
  QELTDefaultVisualizationPIDArray list;
  EXPECT_EQ(PIDCount(list), 0);
  // Index 0 is the first place and -1 and 5 are outside any short list, yet all give QELT_E_FAIL:
  // emptiness is reported before the index is judged.
  for (int index : {0, -1, 5}) {
    const PIDRead r = ReadPID(list, index);
    EXPECT_EQ(r.result, QELT_E_FAIL) << "index " << index;
    EXPECT_EQ(r.pid.length(), 0) << "index " << index;
  }
}

TEST(PIDArrayTest, PIDsReadBackInOrderAndOutOfRangeIsInvalid) {
  QELTDefaultVisualizationPIDArray list;
  ASSERT_EQ(list.AddPID(QELTString(u"first")), QELT_S_OK);
  ASSERT_EQ(list.AddPID(QELTString(u"second")), QELT_S_OK);
  EXPECT_EQ(PIDCount(list), 2);

  PIDRead r = ReadPID(list, 1);
  EXPECT_EQ(r.result, QELT_S_OK);
  EXPECT_EQ(r.pid, QELTString(u"second"));
  r = ReadPID(list, 0);
  EXPECT_EQ(r.result, QELT_S_OK);
  EXPECT_EQ(r.pid, QELTString(u"first"));

  // With two entries, 2 is the first index past the end. The result is now
  // QELT_E_INVALID_ARGUMENT, not the QELT_E_FAIL of an empty list.
  for (int index : {2, -1}) {
    r = ReadPID(list, index);
    EXPECT_EQ(r.result, QELT_E_INVALID_ARGUMENT) << "index " << index;
    EXPECT_EQ(r.pid.length(), 0) << "index " << index;
  }
}

TEST(PIDArrayTest, EmptyPIDIsRefused) {
  QELTDefaultVisualizationPIDArray list;
  ASSERT_EQ(list.AddPID(QELTString(u"kept")), QELT_S_OK);
  EXPECT_EQ(list.AddPID(QELTString()), QELT_E_INVALID_ARGUMENT);
  EXPECT_EQ(PIDCount(list), 1);
}

TEST(PIDArrayTest, PIDsAreCopiesAndDuplicatesAreKept) {
  QELTDefaultVisualizationPIDArray list;
  QELTString pid(u"face-7");
  ASSERT_EQ(list.AddPID(pid), QELT_S_OK);
  ASSERT_EQ(list.AddPID(pid), QELT_S_OK);
  // Changing the caller's string after both adds shows that neither entry refers to it.
  pid = QELTString(u"changed");
  EXPECT_EQ(PIDCount(list), 2);
  EXPECT_EQ(ReadPID(list, 0).pid, QELTString(u"face-7"));
  EXPECT_EQ(ReadPID(list, 1).pid, QELTString(u"face-7"));
}

TEST(ColorsArrayTest, EmptyListReadsAsNothing) {
  QELTDefaultVisualizationColorsArray list;
  // Gives colors a non-null start, so the null check after the call proves that the getter wrote
  // it.
  const QELTVisualizationColor* stale[1] = {nullptr};
  const QELTVisualizationColor** colors = stale;
  int count = 42;
  EXPECT_EQ(list.GetColors(colors, count), QELT_E_FAIL);
  EXPECT_EQ(colors, nullptr);
  EXPECT_EQ(count, 0);
}

// A null color takes a place of its own, which makes the count 3 and keeps blue at index 2. The
// test does not delete red and blue, since the list does so at the end of the scope.
TEST(ColorsArrayTest, ColorsAndNullEntriesReadBackInOrderUncounted) {
  QELTDefaultVisualizationColorsArray list;
  auto* red = new QELTDefaultVisualizationColor();
  auto* blue = new QELTDefaultVisualizationColor();
  ASSERT_EQ(list.AddColor(red), QELT_S_OK);
  ASSERT_EQ(list.AddColor(nullptr), QELT_S_OK);
  ASSERT_EQ(list.AddColor(blue), QELT_S_OK);
  EXPECT_EQ(red->GetReferenceCount(), 0u);
  EXPECT_EQ(blue->GetReferenceCount(), 0u);

  const QELTVisualizationColor** colors = nullptr;
  int count = 0;
  ASSERT_EQ(list.GetColors(colors, count), QELT_S_OK);
  ASSERT_EQ(count, 3);
  EXPECT_EQ(colors[0], red);
  EXPECT_EQ(colors[1], nullptr);
  EXPECT_EQ(colors[2], blue);
}

TEST(ColorsArrayTest, DestroyingTheListDeletesItsColorsWhateverTheirCounts) {
  int destroyed = 0;
  auto* list = new QELTDefaultVisualizationColorsArray();
  auto* plain = new Counted<QELTDefaultVisualizationColor>(&destroyed);
  auto* raised = new Counted<QELTDefaultVisualizationColor>(&destroyed);
  // The list owns its colors outright: a count left at 2 does not keep a
  // color alive, and nothing lowers it.
  raised->RaiseReference();
  raised->RaiseReference();
  ASSERT_EQ(list->AddColor(plain), QELT_S_OK);
  ASSERT_EQ(list->AddColor(nullptr), QELT_S_OK);
  ASSERT_EQ(list->AddColor(raised), QELT_S_OK);
  delete list;
  // Two colors were destroyed, one with count 0 and one with count 2; the null entry between them
  // is passed over.
  EXPECT_EQ(destroyed, 2);
}

// The list starts with count 0, the handle raises it to 1, and leaving the inner block drops it
// back to 0 and destroys the list. An explicit delete here would destroy it twice.
TEST(PIDArrayTest, CountedThroughHandlesLikeEveryArray) {
  int destroyed = 0;
  auto* list = new Counted<QELTDefaultVisualizationPIDArray>(&destroyed);
  ASSERT_EQ(list->AddPID(QELTString(u"pid")), QELT_S_OK);
  {
    QELTVisualizationPIDArrayHandle holder(list);
    EXPECT_EQ(list->GetReferenceCount(), 1u);
  }
  EXPECT_EQ(destroyed, 1);
}

}  // namespace
