/*
 * Checks the points and normals arrays, which store triples of floats one after another and count
 * them in entries of three. Typed tests run the same checks on both through PointsOps and
 * NormalsOps, and plain tests cover the count and emptiness queries of the points array. The cases
 * follow the storage through appending, copying from itself, refused blocks and integer limits,
 * and they rely on the getter handing out the stored floats in place.
 */
#include <climits>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "QELTDefaultVisualizationNormalsArray.h"
#include "QELTDefaultVisualizationPointsArray.h"
#include "support/TestSupport.h"

namespace {

// The points and the normals array share every behaviour but their names;
// each adapter maps one array onto the shared checks below.
struct PointsOps {
  using Array = QELTDefaultVisualizationPointsArray;
  // Exposes the float storage so that tests can check how much was reserved.
  class Inspectable : public Array {
   public:
    // The capacity is in floats, so one entry takes up three of it.
    int StorageCapacity() const { return m_coordinates.Capacity(); }
  };
  // Despite the name of the array method, a block is appended to what is already stored.
  static QELTResult Set(Array& a, const float* p, int n) { return a.SetPoints(p, n); }
  // The array takes a non-const pointer for a single entry, which is why tests use mutable buffers
  // or a const_cast with it.
  static QELTResult Add(Array& a, float* p) { return a.AddPoint(p); }
  static QELTResult Get(Array& a, const float*& p, int& n) { return a.GetPoints(p, n); }
};

// Must offer the same static functions and Inspectable class as PointsOps, since the typed tests
// reach either array only through them.
struct NormalsOps {
  using Array = QELTDefaultVisualizationNormalsArray;
  class Inspectable : public Array {
   public:
    int StorageCapacity() const { return m_components.Capacity(); }
  };
  static QELTResult Set(Array& a, const float* p, int n) { return a.SetNormals(p, n); }
  static QELTResult Add(Array& a, float* p) { return a.AddNormal(p); }
  static QELTResult Get(Array& a, const float*& p, int& n) { return a.GetNormals(p, n); }
};

// Returns a copy, so the result stays valid when a later append moves the storage. An empty array
// gives a null pointer and so an empty vector.
template <typename Ops>
std::vector<float> Contents(typename Ops::Array& array) {
  const float* data = nullptr;
  int count = 0;
  Ops::Get(array, data, count);
  return data ? std::vector<float>(data, data + 3 * count) : std::vector<float>();
}

template <typename Ops>
class FloatTripleArrayTest : public testing::Test {};

using ArrayKinds = testing::Types<PointsOps, NormalsOps>;
// Registers the fixture for both adapters; it has to stand before the first TYPED_TEST, which then
// runs once per adapter with TypeParam set to it.
TYPED_TEST_SUITE(FloatTripleArrayTest, ArrayKinds);

TYPED_TEST(FloatTripleArrayTest, NewArrayReadsAsEmptyAndResetsOutputs) {
  typename TypeParam::Array array;
  const float sentinel = 1.0f;
  // A non-null start shows that the getter itself writes null.
  const float* data = &sentinel;
  int count = 42;
  EXPECT_EQ(TypeParam::Get(array, data, count), QELT_E_FAIL);
  EXPECT_EQ(data, nullptr);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(array.GetReferenceCount(), 0u);
}

TYPED_TEST(FloatTripleArrayTest, BlockSetsAppendInOrderAndCountEntries) {
  typename TypeParam::Array array;
  const float p[] = {1, 2, 3, 4, 5, 6};
  const float q[] = {7, 8, 9};
  ASSERT_EQ(TypeParam::Set(array, p, 2), QELT_S_OK);
  ASSERT_EQ(TypeParam::Set(array, q, 1), QELT_S_OK);
  const float* data = nullptr;
  int count = 0;
  EXPECT_EQ(TypeParam::Get(array, data, count), QELT_S_OK);
  // Blocks of 2 and 1 entries add up to 3, held in 9 floats.
  EXPECT_EQ(count, 3);
  EXPECT_EQ(Contents<TypeParam>(array), (std::vector<float>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
}

TYPED_TEST(FloatTripleArrayTest, CountIsInEntriesNotFloats) {
  typename TypeParam::Array array;
  // 15 floats make 5 entries.
  std::vector<float> block(15, 0.5f);
  ASSERT_EQ(TypeParam::Set(array, block.data(), 5), QELT_S_OK);
  const float* data = nullptr;
  int count = 0;
  EXPECT_EQ(TypeParam::Get(array, data, count), QELT_S_OK);
  EXPECT_EQ(count, 5);
}

TYPED_TEST(FloatTripleArrayTest, InputBlocksAreCopied) {
  typename TypeParam::Array array;
  float p[] = {1, 2, 3};
  float q[] = {4, 5, 6};
  ASSERT_EQ(TypeParam::Add(array, p), QELT_S_OK);
  ASSERT_EQ(TypeParam::Set(array, q, 1), QELT_S_OK);
  // Both ways of adding are checked: the first entry came through Add and the second through Set.
  p[0] = -1;
  q[0] = -4;
  EXPECT_EQ(Contents<TypeParam>(array), (std::vector<float>{1, 2, 3, 4, 5, 6}));
}

TYPED_TEST(FloatTripleArrayTest, AddAppendsOneEntryThatGetHandsOutInPlace) {
  typename TypeParam::Array array;
  float p[] = {1.5f, -2.5f, 3.5f};
  ASSERT_EQ(TypeParam::Add(array, p), QELT_S_OK);
  const float* first = nullptr;
  int count = 0;
  ASSERT_EQ(TypeParam::Get(array, first, count), QELT_S_OK);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(std::vector<float>(first, first + 3), (std::vector<float>{1.5f, -2.5f, 3.5f}));
  const float* second = nullptr;
  ASSERT_EQ(TypeParam::Get(array, second, count), QELT_S_OK);
  // Equal pointers show that reading makes no new copy when nothing was added in between.
  EXPECT_EQ(first, second);
}

// A producer closes a loop by adding its first point again, or repeats the
// stored entries: the source then lies in the storage that the append moves.
TYPED_TEST(FloatTripleArrayTest, EntriesReaddedFromTheArraysOwnStorageAreCopiedIntact) {
  typename TypeParam::Array array;
  const float p[] = {1, 2, 3, 4, 5, 6};
  ASSERT_EQ(TypeParam::Set(array, p, 2), QELT_S_OK);
  const float* stored = nullptr;
  int count = 0;
  ASSERT_EQ(TypeParam::Get(array, stored, count), QELT_S_OK);
  ASSERT_EQ(TypeParam::Add(array, const_cast<float*>(stored)), QELT_S_OK);
  EXPECT_EQ(Contents<TypeParam>(array), (std::vector<float>{1, 2, 3, 4, 5, 6, 1, 2, 3}));

  // The pointer is fetched again because the append may have moved the storage and left the old
  // one dangling.
  ASSERT_EQ(TypeParam::Get(array, stored, count), QELT_S_OK);
  // The block starts at the second of three entries and covers {4, 5, 6, 1, 2, 3}, which brings
  // the total to 5 entries.
  ASSERT_EQ(TypeParam::Set(array, stored + 3, 2), QELT_S_OK);
  EXPECT_EQ(Contents<TypeParam>(array), (std::vector<float>{1, 2, 3, 4, 5, 6, 1, 2, 3, 4, 5, 6, 1, 2, 3}));

  // Repeated in a loop, every append still copies the entry it was given.
  for (int i = 0; i < 1000; ++i) {
    ASSERT_EQ(TypeParam::Get(array, stored, count), QELT_S_OK);
    ASSERT_EQ(TypeParam::Add(array, const_cast<float*>(stored + 3 * (count - 1))), QELT_S_OK) << "add " << i;
  }
  const std::vector<float> all = Contents<TypeParam>(array);
  // The 5 entries from before the loop and 1000 added ones make 1005, or 3015 floats.
  ASSERT_EQ(all.size(), 3u * 1005);
  EXPECT_EQ(std::vector<float>(all.end() - 3, all.end()), (std::vector<float>{1, 2, 3}));
}

// The second triple (3, 4, 12) has length 13, so an array that scaled its entries to unit length
// would fail here.
TYPED_TEST(FloatTripleArrayTest, ValuesAreStoredBitForBit) {
  typename TypeParam::Array array;
  const float p[] = {
      std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), -0.0f, 3.0f, 4.0f, 12.0f};
  ASSERT_EQ(TypeParam::Set(array, p, 2), QELT_S_OK);
  const std::vector<float> stored = Contents<TypeParam>(array);
  ASSERT_EQ(stored.size(), 6u);
  // Bytes are compared because == would reject the equal NaN and would accept 0 in place of -0.
  EXPECT_EQ(std::memcmp(stored.data(), p, sizeof p), 0);
}

// One block that must be refused; nullBlock replaces the test's block with a null pointer.
struct BadBlock {
  const char* name;
  bool nullBlock;
  int count;
};

// 715827883 entries are 2147483649 floats: one past what an int can count.
constexpr BadBlock kBadBlocks[] = {
    {"zero count", false, 0},
    {"negative count", false, -1},
    {"most negative count", false, INT_MIN},
    {"null block", true, 4},
    {"float count overflows int", false, INT_MAX / 3 + 1},
    {"largest count", false, INT_MAX},
};

// The two oversized counts fail in different ways if tripled in 32 bits: 715827883 wraps to a
// negative number, but INT_MAX wraps to 2147483645, which is positive. A check of the sign after
// multiplying would miss the second.
TYPED_TEST(FloatTripleArrayTest, BadBlocksAreRefusedAndChangeNothing) {
  typename TypeParam::Array array;
  float existing[] = {1, 2, 3};
  ASSERT_EQ(TypeParam::Add(array, existing), QELT_S_OK);
  const float* before = nullptr;
  int count = 0;
  ASSERT_EQ(TypeParam::Get(array, before, count), QELT_S_OK);
  // Never read: every case is refused before the block is touched.
  const float block[3] = {9, 9, 9};
  for (const BadBlock& c : kBadBlocks) {
    EXPECT_EQ(TypeParam::Set(array, c.nullBlock ? nullptr : block, c.count), QELT_E_INVALID_ARGUMENT)
        << "case " << c.name;
    const float* after = nullptr;
    EXPECT_EQ(TypeParam::Get(array, after, count), QELT_S_OK) << "case " << c.name;
    // The same address, not just the same values, shows that a refused block did not even move the
    // storage.
    EXPECT_EQ(after, before) << "case " << c.name;
    EXPECT_EQ(count, 1) << "case " << c.name;
  }
}

TYPED_TEST(FloatTripleArrayTest, BlockThatWouldPushTotalPastIntIsRefused) {
  typename TypeParam::Array array;
  float existing[] = {1, 2, 3};
  ASSERT_EQ(TypeParam::Add(array, existing), QELT_S_OK);
  // 715827882 entries alone fit (2147483646 floats), but not after 3 floats.
  const float block[3] = {9, 9, 9};
  // The total would be 3 + 2147483646 = 2147483649 floats, two more than an int can hold, so the
  // limit has to take the stored floats into account. The block has only 3 floats and must not be
  // read.
  EXPECT_EQ(TypeParam::Set(array, block, INT_MAX / 3), QELT_E_INVALID_ARGUMENT);
  EXPECT_EQ(Contents<TypeParam>(array), (std::vector<float>{1, 2, 3}));
}

TYPED_TEST(FloatTripleArrayTest, NullEntryIsRefused) {
  typename TypeParam::Array array;
  EXPECT_EQ(TypeParam::Add(array, nullptr), QELT_E_INVALID_ARGUMENT);
  EXPECT_TRUE(Contents<TypeParam>(array).empty());
}

TYPED_TEST(FloatTripleArrayTest, OneBlockIntoEmptyArrayAllocatesExactlyTheBlock) {
  typename TypeParam::Inspectable array;
  const int entries = 100000;
  std::vector<float> block(3 * entries, 1.0f);
  ASSERT_EQ(TypeParam::Set(array, block.data(), entries), QELT_S_OK);
  // The capacity must be exactly 300000 floats; growth by doubling or in steps would normally
  // reserve more.
  EXPECT_EQ(array.StorageCapacity(), 3 * entries);
}

TEST(PointsArrayTest, CountAndEmptinessFollowTheContents) {
  QELTDefaultVisualizationPointsArray array;
  int count = 42;
  // An empty points array reports QELT_E_FAIL for its count and still writes 0 over the 42,
  // whereas the PID array's count succeeds on an empty list.
  EXPECT_EQ(array.GetPointCount(count), QELT_E_FAIL);
  EXPECT_EQ(count, 0);
  EXPECT_TRUE(array.IsEmpty());

  const float p[] = {1, 2, 3, 4, 5, 6};
  ASSERT_EQ(array.SetPoints(p, 2), QELT_S_OK);
  EXPECT_EQ(array.GetPointCount(count), QELT_S_OK);
  EXPECT_EQ(count, 2);
  EXPECT_FALSE(array.IsEmpty());
}

// Complements the refusals on a filled array: a first block that is refused must leave no trace,
// so the array still answers like a new one.
TEST(PointsArrayTest, RefusedBlockLeavesNewArrayEmpty) {
  QELTDefaultVisualizationPointsArray array;
  EXPECT_EQ(array.SetPoints(nullptr, 1), QELT_E_INVALID_ARGUMENT);
  EXPECT_TRUE(array.IsEmpty());
  int count = 42;
  EXPECT_EQ(array.GetPointCount(count), QELT_E_FAIL);
  EXPECT_EQ(count, 0);
}

}  // namespace
