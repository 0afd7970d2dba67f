/*
 * Exercises QELTDynamicArray with trivially copyable elements, then the qeltArray functions that
 * work on a bare header. Each test builds its own arrays and shares no state with the others.
 * Count, capacity and contents are checked after the operations, because a refused request must
 * leave them alone and growth must carry them over. The last test takes one header from allocation
 * through adding and copying to freeing.
 */
#include <climits>
#include <vector>

#include "QELTBase.h"
#include "support/TestSupport.h"

namespace {

TEST(QELTDynamicArrayTest, AddGrowsAndKeepsOrder) {
  QELTDynamicArray<int> array;
  EXPECT_EQ(array.Count(), 0);
  for (int i = 0; i < 1000; ++i) ASSERT_TRUE(array.Add(i));
  ASSERT_EQ(array.Count(), 1000);
  for (int i = 0; i < 1000; ++i) ASSERT_EQ(array[i], i);
  EXPECT_EQ(&array[0], array.Data());
  // The bound is about twice the 1000 elements, so a capacity that doubles passes, for example at
  // 1024, while far larger steps fail.
  EXPECT_LE(array.Capacity(), 2048) << "growth must stay geometric, not wildly over-allocate";
}

// Most model objects keep some lists empty all their life: a new array holds no
// storage, requests that store nothing leave it so, and the first store allocates.
TEST(QELTDynamicArrayTest, NewArrayAllocatesNothingUntilItStores) {
  QELTDynamicArray<int> array;
  EXPECT_EQ(array.Capacity(), 0);
  EXPECT_EQ(array.Data(), nullptr);
  EXPECT_TRUE(array.Append(nullptr, 0));
  EXPECT_TRUE(array.Reserve(0));
  EXPECT_FALSE(array.Reserve(-1));
  // The count decides, not the pointer: null with 0 elements succeeds above, null with -1 is
  // refused.
  EXPECT_FALSE(array.Append(nullptr, -1));
  EXPECT_EQ(array.Capacity(), 0);
  const QELTDynamicArray<int> copy(array);
  EXPECT_EQ(copy.Data(), nullptr);

  ASSERT_TRUE(array.Reserve(5));
  EXPECT_EQ(array.Capacity(), 5) << "a first reservation takes exactly what it asks for";
  QELTDynamicArray<int> added;
  ASSERT_TRUE(added.Add(7));
  EXPECT_EQ(added.Count(), 1);
  EXPECT_EQ(added[0], 7);
}

TEST(QELTDynamicArrayTest, AppendCopiesABlockWithExactCapacityWhenEmpty) {
  std::vector<float> block(3000);
  for (size_t i = 0; i < block.size(); ++i) block[i] = static_cast<float>(i) * 0.5f;
  QELTDynamicArray<float> array;
  ASSERT_TRUE(array.Append(block.data(), 3000));
  EXPECT_EQ(array.Count(), 3000);
  EXPECT_EQ(array.Capacity(), 3000) << "one block into an empty array must not over-allocate";
  ASSERT_TRUE(array.Append(block.data(), 3));
  EXPECT_EQ(array.Count(), 3003);
  // Index 3001 is the second element of the second block, so it must equal block[1], which is 1 *
  // 0.5.
  EXPECT_EQ(array[3001], 0.5f);
  for (int i = 0; i < 3000; ++i) ASSERT_EQ(array[i], block[static_cast<size_t>(i)]);
}

TEST(QELTDynamicArrayTest, AppendRejectsBadRequestsWithoutChange) {
  QELTDynamicArray<int> array;
  const int values[] = {1, 2, 3};
  ASSERT_TRUE(array.Append(values, 3));
  EXPECT_FALSE(array.Append(values, -1));
  EXPECT_FALSE(array.Append(nullptr, 2));
  EXPECT_TRUE(array.Append(nullptr, 0));
  // The refusal has to come before any element is read, since values holds only three.
  EXPECT_FALSE(array.Append(values, INT_MAX)) << "count + n overflows int";
  EXPECT_EQ(array.Count(), 3);
  EXPECT_EQ(array[2], 3);
}

TEST(QELTDynamicArrayTest, CopyIsDeepAndClearKeepsStorage) {
  QELTDynamicArray<double> array;
  array.Add(1.5);
  array.Add(2.5);
  QELTDynamicArray<double> copy(array);
  array[0] = 9.0;
  EXPECT_EQ(copy.Count(), 2);
  EXPECT_EQ(copy[0], 1.5);
  QELTDynamicArray<double> assigned;
  // Taken after the write to array[0], so this one sees 9.0 where the earlier copy keeps 1.5.
  assigned = array;
  EXPECT_EQ(assigned[0], 9.0);
  const int capacity = array.Capacity();
  array.Clear();
  EXPECT_EQ(array.Count(), 0);
  EXPECT_EQ(array.Capacity(), capacity);
  EXPECT_TRUE(array.Reserve(100));
  EXPECT_GE(array.Capacity(), 100);
}

// Appending an element of the array itself must survive the growth that moves
// the storage (as `v.push_back(v[0])` does for std::vector).
TEST(QELTDynamicArrayTest, AppendingItsOwnElementsSurvivesGrowth) {
  QELTDynamicArray<int> array;
  // Element i holds i + 1, so a zeroed slot can't pass for a copy of array[0].
  for (int i = 0; i < 4096; ++i) ASSERT_TRUE(array.Add(i + 1));
  while (array.Count() < array.Capacity()) ASSERT_TRUE(array.Add(array.Count() + 1));
  const int full = array.Count();
  ASSERT_TRUE(array.Add(array[0]));
  EXPECT_EQ(array[full], 1);

  // The source is the array's own storage. If the last growth doubled the capacity to 2 * full,
  // the 2 * full + 2 elements needed here don't fit, and the block being read is relocated during
  // the call.
  ASSERT_TRUE(array.Append(array.Data(), array.Count()));
  ASSERT_EQ(array.Count(), 2 * (full + 1));
  for (int i = 0; i < full; ++i) ASSERT_EQ(array[full + 1 + i], i + 1) << "element " << i;
  // The source block ended with the copy of array[0] at index full, which lands at full + 1 +
  // full.
  EXPECT_EQ(array[2 * full + 1], 1);
}

class CountingCallback : public QELTArrayFreeCallback {
 public:
  // The pointer is taken as an int, so this callback suits only headers allocated with sizeof(int)
  // elements.
  void FreeElement(void* element) override { sum += *static_cast<int*>(element); }
  int sum = 0;
};

TEST(QELTArrayFunctionsTest, FreeVisitsEveryElement) {
  QELTArrayHeader* header = qeltArrayAllocate(1, sizeof(int));
  ASSERT_NE(header, nullptr);
  // Ten adds into room for one force growth; the header goes in by address so that the caller's
  // pointer can follow a block that moves.
  for (int i = 1; i <= 10; ++i) ASSERT_TRUE(qeltArrayAdd(&header, &i));
  EXPECT_EQ(qeltArrayCount(header), 10);
  QELTArrayHeader* copy = qeltArrayCopy(header);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(qeltArrayCount(copy), 10);
  CountingCallback callback;
  qeltArrayFree(header, &callback);
  // 1 + 2 + ... + 10 is 55, so a single skipped or repeated element changes the sum.
  EXPECT_EQ(callback.sum, 55);
  qeltArrayClear(copy);
  EXPECT_EQ(qeltArrayCount(copy), 0);
  qeltArrayFree(copy, nullptr);
  EXPECT_EQ(qeltArrayAllocate(1, 0), nullptr);
  EXPECT_EQ(qeltArrayCount(nullptr), 0);
}

}  // namespace
