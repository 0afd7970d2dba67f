/*
 * Exercises a tessellation array through its two ways of adding a group: one copies a block of
 * ints, the other adopts an index array from the heap. Read fetches a group with preset outputs,
 * so a test can tell a value the getter wrote from one it left alone. Counted objects report their
 * destruction through an int that the test owns, which shows who deletes an adopted array; that
 * int has to outlive the objects. The cases go from empty arrays and refused input to mixed
 * storage, a very large number of adds and reference counting.
 */
#include <chrono>
#include <vector>

#include "QELTDefaultVisualizationTessellationArray.h"
#include "support/TestSupport.h"

namespace {

using Format = QELTVisualizationTessellationArray::QELTVisualizationTessellationFormat;
using IndexArray = QELTDynamicArray<int>;

// Lets the tests pass any int as a format, including values such as 99 or -1 that need not match
// an enumerator.
Format F(int value) { return static_cast<Format>(value); }

// An adoptable index array with the given indices that counts its destruction.
Counted<IndexArray>* NewIndexArray(int* destroyed, const std::vector<int>& indices) {
  // Nothing owns the new array yet: the test must either delete it or hand it to an adopting add
  // that succeeds.
  auto* array = new Counted<IndexArray>(destroyed);
  array->Append(indices.data(), static_cast<int>(indices.size()));
  return array;
}

// `indices` only borrows the storage of the array that was read, so a Group must not be used for
// its indices once that array is deleted.
struct Group {
  QELTResult result;
  Format format;
  const int* indices;
  int count;
};

// Reads group `index` with outputs preset to values the getter must overwrite.
Group Read(const QELTVisualizationTessellationArray& array, int index) {
  // Static, so the preset pointer is still valid in the returned Group if the getter leaves it
  // untouched.
  static const int kSentinel = -7;
  // None of the three preset outputs would pass ExpectZeroed: a getter that returns early without
  // clearing them leaves 99, a non-null pointer and 99.
  Group g{QELT_S_OK, F(99), &kSentinel, 99};
  g.result = array.GetTessellationData(index, g.format, g.indices, g.count);
  return g;
}

// The result code is left to the caller because it differs: a read from an empty array gives
// QELT_E_FAIL, a bad index into a filled one gives QELT_E_INVALID_ARGUMENT.
void ExpectZeroed(const Group& g, const char* name) {
  EXPECT_EQ(g.format, F(0)) << "case " << name;
  EXPECT_EQ(g.indices, nullptr) << "case " << name;
  EXPECT_EQ(g.count, 0) << "case " << name;
}

TEST(TessellationArrayTest, NewArrayHasNoGroup) {
  QELTDefaultVisualizationTessellationArray array;
  int count = 42;
  EXPECT_EQ(array.GetTessellationCount(count), QELT_S_OK);
  EXPECT_EQ(count, 0);
  const Group g = Read(array, 0);
  EXPECT_EQ(g.result, QELT_E_FAIL);
  ExpectZeroed(g, "index 0 on an empty array");
  // Emptiness decides the code before the range does: -1 gives QELT_E_FAIL here but
  // QELT_E_INVALID_ARGUMENT once the array holds groups.
  EXPECT_EQ(Read(array, -1).result, QELT_E_FAIL);
}

TEST(TessellationArrayTest, GroupsReadBackInOrderWithTheirFormats) {
  QELTDefaultVisualizationTessellationArray array;
  int a[] = {0, 1, 2, 3};
  int b[] = {4, 5, 6};
  ASSERT_EQ(array.AddTessellationData(F(5), a, 4), QELT_S_OK);
  ASSERT_EQ(array.AddTessellationData(F(7), b, 3), QELT_S_OK);
  int count = 0;
  EXPECT_EQ(array.GetTessellationCount(count), QELT_S_OK);
  EXPECT_EQ(count, 2);

  const Group first = Read(array, 0);
  EXPECT_EQ(first.result, QELT_S_OK);
  EXPECT_EQ(first.format, F(5));
  // Building the vector from pointer and count checks both at once: a count that is off by one
  // changes the vector's size and fails the comparison.
  EXPECT_EQ(std::vector<int>(first.indices, first.indices + first.count), (std::vector<int>{0, 1, 2, 3}));
  const Group second = Read(array, 1);
  EXPECT_EQ(second.result, QELT_S_OK);
  EXPECT_EQ(second.format, F(7));
  EXPECT_EQ(std::vector<int>(second.indices, second.indices + second.count), (std::vector<int>{4, 5, 6}));

  struct OutOfRange {
    const char* name;
    int index;
  };
  // With two groups, 2 is the first index past the end. 1 << 30 also catches a 32-bit byte offset:
  // times 4 bytes it is 2^32, which wraps to 0 and would look like group 0.
  constexpr OutOfRange kOutOfRange[] = {{"one past the end", 2}, {"negative", -1}, {"far past", 1 << 30}};
  for (const OutOfRange& c : kOutOfRange) {
    const Group g = Read(array, c.index);
    EXPECT_EQ(g.result, QELT_E_INVALID_ARGUMENT) << "case " << c.name;
    ExpectZeroed(g, c.name);
  }
}

TEST(TessellationArrayTest, AnyNonZeroFormatIsHandedBackUnchanged) {
  QELTDefaultVisualizationTessellationArray array;
  int indices[] = {0, 1, 2};
  // -1, 1 and both int extremes must all pass, so a check for format 0 may not turn into a check
  // for negative or large values. The last entry is the bit pattern of the smallest int.
  const int formats[] = {-1, 1, 0x7fffffff, static_cast<int>(0x80000000u)};
  for (int format : formats) ASSERT_EQ(array.AddTessellationData(F(format), indices, 3), QELT_S_OK);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(Read(array, i).format, F(formats[i])) << "group " << i;
}

TEST(TessellationArrayTest, CopyingAddKeepsItsOwnCopy) {
  QELTDefaultVisualizationTessellationArray array;
  int block[] = {10, 11, 12};
  ASSERT_EQ(array.AddTessellationData(F(1), block, 3), QELT_S_OK);
  // Had the array kept the caller's pointer, group 0 would now start with -1 instead of 10.
  block[0] = -1;
  const Group g = Read(array, 0);
  EXPECT_NE(g.indices, block);
  EXPECT_EQ(std::vector<int>(g.indices, g.indices + g.count), (std::vector<int>{10, 11, 12}));
}

// Each row breaks one rule and keeps the others, so a failing case points at a single check.
struct CopyingRefusal {
  const char* name;
  int format;
  bool nullBlock;
  int count;
};

constexpr CopyingRefusal kCopyingRefusals[] = {
    {"format 0", 0, false, 3}, {"null block", 1, true, 3},       {"two indices", 1, false, 2},
    {"no index", 1, false, 0}, {"negative count", 1, false, -3},
};

TEST(TessellationArrayTest, CopyingAddRefusesBadInputAndChangesNothing) {
  QELTDefaultVisualizationTessellationArray array;
  int block[] = {0, 1, 2, 3};
  // One valid group is in place before the refusals. A count that stays at 1 then shows that a
  // refused add neither appends a group nor drops the existing one.
  ASSERT_EQ(array.AddTessellationData(F(1), block, 3), QELT_S_OK);
  for (const CopyingRefusal& c : kCopyingRefusals) {
    EXPECT_EQ(array.AddTessellationData(F(c.format), c.nullBlock ? nullptr : block, c.count), QELT_E_INVALID_ARGUMENT)
        << "case " << c.name;
    int count = 0;
    array.GetTessellationCount(count);
    EXPECT_EQ(count, 1) << "case " << c.name;
  }
  // Marks the lower limit from the accepted side: 2 indices are refused above, 3 are taken, and
  // the array still works after five refusals.
  EXPECT_EQ(array.AddTessellationData(F(1), block, 3), QELT_S_OK) << "three indices are enough";
}

TEST(TessellationArrayTest, AdoptingAddHandsOutTheAdoptedStorageAndDeletesItOnce) {
  int destroyed = 0;
  // Created on the heap so that the test picks the moment of destruction and can read the counter
  // on both sides of it.
  auto* array = new QELTDefaultVisualizationTessellationArray();
  Counted<IndexArray>* first = NewIndexArray(&destroyed, {0, 1, 2});
  Counted<IndexArray>* second = NewIndexArray(&destroyed, {3, 4, 5, 6});
  ASSERT_EQ(array->AddTessellationData(F(4), first), QELT_S_OK);
  ASSERT_EQ(array->AddTessellationData(F(2), second), QELT_S_OK);

  const Group g = Read(*array, 1);
  EXPECT_EQ(g.result, QELT_S_OK);
  // The same address, not just the same content, proves that the adopted storage is handed out
  // without a copy. `second` may still be used here because the array that owns it is alive.
  EXPECT_EQ(g.indices, second->Data());
  EXPECT_EQ(g.count, 4);
  EXPECT_EQ(g.format, F(2));

  // Neither adding nor reading may delete an adopted array; both go together with the tessellation
  // array, which takes the counter from 0 to 2.
  EXPECT_EQ(destroyed, 0);
  delete array;
  EXPECT_EQ(destroyed, 2);
}

TEST(TessellationArrayTest, RefusedAdoptionLeavesTheIndexArrayWithTheCaller) {
  struct Case {
    const char* name;
    int format;
    std::vector<int> indices;
  };
  const Case cases[] = {
      {"two indices", 1, {0, 1}},
      {"format 0", 0, {0, 1, 2}},
  };
  // Declared outside the inner block, so that the counter is still there when the array is
  // destroyed and the final check covers that destruction too. The expected 2 is one delete by the
  // test for each case.
  int destroyed = 0;
  {
    QELTDefaultVisualizationTessellationArray array;
    for (const Case& c : cases) {
      Counted<IndexArray>* indices = NewIndexArray(&destroyed, c.indices);
      EXPECT_EQ(array.AddTessellationData(F(c.format), indices), QELT_E_INVALID_ARGUMENT) << "case " << c.name;
      // Had the array adopted it, this delete would be the second one.
      delete indices;
    }
    // The cast gives the null the pointer type of the adopting add, so this checks its null case
    // and not the copying one.
    EXPECT_EQ(array.AddTessellationData(F(1), static_cast<IndexArray*>(nullptr)), QELT_E_INVALID_ARGUMENT);
    int count = 42;
    array.GetTessellationCount(count);
    EXPECT_EQ(count, 0);
  }
  EXPECT_EQ(destroyed, 2);
}

// A copied group shares one allocation with its array object (the first one
// also with the lists' first storage, which the lists grow out of); an adopted
// group keeps the caller's array. In every mix, each group reads back at the
// address it was first read at, and destruction deletes each adopted array
// once; the sanitizer builds report a leak, a double or a mismatched free.
TEST(TessellationArrayTest, CopiedAndAdoptedGroupsInAnyMixStayWhereTheyWere) {
  struct Case {
    const char* name;
    const char* kinds;  // one letter per group: c copied, a adopted
  };
  constexpr Case kCases[] = {
      {"one copied group", "c"},  {"copied groups beyond the first storage", "ccccccccccc"},
      {"adopted first", "acccc"}, {"alternating", "cacacac"},
      {"adopted only", "aaa"},
  };
  for (const Case& c : kCases) {
    int destroyed = 0;
    int adopted = 0;
    auto* array = new QELTDefaultVisualizationTessellationArray();
    std::vector<std::vector<int>> added;
    std::vector<const int*> firstRead;
    for (int i = 0; c.kinds[i] != '\0'; ++i) {
      // Sizes run 3, 4, 5, 6 and then start again at 3, so neighbouring groups differ in length
      // and none falls below the three indices an add requires.
      std::vector<int> indices(static_cast<size_t>(3 + i % 4));  // 12 to 24 bytes
      // The values identify their group: group 2 has five indices, 200 to 204. A group read from
      // another one's storage therefore cannot match.
      for (size_t k = 0; k < indices.size(); ++k) indices[k] = 100 * i + static_cast<int>(k);
      if (c.kinds[i] == 'a') {
        ASSERT_EQ(array->AddTessellationData(F(i + 1), NewIndexArray(&destroyed, indices)), QELT_S_OK)
            << "case " << c.name;
        ++adopted;
      } else {
        ASSERT_EQ(array->AddTessellationData(F(i + 1), indices.data(), static_cast<int>(indices.size())), QELT_S_OK)
            << "case " << c.name;
      }
      added.push_back(indices);
      // The address is taken right after the add, before later adds can make the lists grow; the
      // loop below compares against it once every group is in.
      firstRead.push_back(Read(*array, i).indices);
    }
    for (int i = 0; i < static_cast<int>(added.size()); ++i) {
      const Group g = Read(*array, i);
      EXPECT_EQ(g.format, F(i + 1)) << "case " << c.name << ", group " << i;
      EXPECT_EQ(g.indices, firstRead[static_cast<size_t>(i)]) << "case " << c.name << ", group " << i;
      EXPECT_EQ(std::vector<int>(g.indices, g.indices + g.count), added[static_cast<size_t>(i)])
          << "case " << c.name << ", group " << i;
    }
    delete array;
    // Copied groups do not count here: "cacacac" expects 3 deletions and "ccccccccccc" expects 0.
    EXPECT_EQ(destroyed, adopted) << "case " << c.name;
  }
}

// A producer adds one group per face, hundreds of thousands for one mesh.
// Growing the group lists by one element per add moves both lists on every
// add, which is quadratic wherever realloc cannot grow a block in place (it
// never does under AddressSanitizer: there this case took over an hour).
TEST(TessellationArrayTest, ManyAddsKeepEveryGroupAndStayLinear) {
  constexpr int kGroups = 300000;
  QELTDefaultVisualizationTessellationArray array;
  int refused = 0;
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < kGroups; ++i) {
    // This block is gone at the end of each iteration, so the groups can only read back correctly
    // later if their indices were copied.
    int block[] = {i, i + 1, i + 2};
    // Refusals are counted and checked afterwards, which keeps 300000 assertions out of the timed
    // loop.
    if (array.AddTessellationData(F(1 + i % 3), block, 3) != QELT_S_OK) ++refused;
  }
  const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(refused, 0);
  int count = 0;
  EXPECT_EQ(array.GetTessellationCount(count), QELT_S_OK);
  EXPECT_EQ(count, kGroups);
  // The samples are 0, 150001 and 299999. Their remainders by 3 are 0, 1 and 2, so the expected
  // formats are 1, 2 and 3 and each format used is seen once.
  for (int index : {0, kGroups / 2 + 1, kGroups - 1}) {
    const Group g = Read(array, index);
    EXPECT_EQ(g.result, QELT_S_OK) << "group " << index;
    EXPECT_EQ(g.format, F(1 + index % 3)) << "group " << index;
    EXPECT_EQ(std::vector<int>(g.indices, g.indices + g.count), (std::vector<int>{index, index + 1, index + 2}))
        << "group " << index;
  }
  // Linear growth takes well under a second here, also under the sanitizers.
  EXPECT_LT(elapsed.count(), 20.0);
}

// A handle to the interface and a handle to the default class share the one count kept in the
// object. It goes 1, 2, 1, and the object is destroyed when the outer handle leaves its block.
TEST(TessellationArrayTest, CountedThroughHandlesLikeEveryArray) {
  int destroyed = 0;
  auto* array = new Counted<QELTDefaultVisualizationTessellationArray>(&destroyed);
  {
    QELTVisualizationTessellationArrayHandle first(array);
    {
      QELTDefaultVisualizationTessellationArrayHandle second(array);
      EXPECT_EQ(array->GetReferenceCount(), 2u);
    }
    EXPECT_EQ(destroyed, 0);
    EXPECT_EQ(array->GetReferenceCount(), 1u);
  }
  EXPECT_EQ(destroyed, 1);
}

}  // namespace
