// Dynamic arrays that start in storage their holder lent them. The sanitizer
// builds prove the ownership: freeing the lent (stack) storage would be a bad
// free, keeping a block of the array's own after destruction a leak.
#include <cstring>
#include <vector>

#include "QELTBase.h"
#include "support/TestSupport.h"

namespace {

// Counted in elements, not bytes.
constexpr int kLent = 4;

// Room for a header and kLent ints, and more, aligned as array storage must be.
struct alignas(16) LentStorage {
  // An array header takes 16 bytes, as the size table further down shows, so four ints need 16 + 4
  // * 4 = 32. The 128 bytes therefore have room for a second array at offset 64.
  unsigned char bytes[128];

  // Tests for the whole range, since an array's data starts behind its header and not at the first
  // byte.
  bool Holds(const void* address) const {
    const auto* at = static_cast<const unsigned char*>(address);
    return at >= bytes && at < bytes + sizeof(bytes);
  }
  // What the lender does with its storage once the array no longer uses it.
  void Overwrite() { std::memset(bytes, 0x5a, sizeof(bytes)); }
};

// Copies the elements, so the result stays valid when the array changes; an array without storage
// has a null pointer and count 0, which gives an empty vector.
std::vector<int> ValuesOf(const QELTDynamicArray<int>& array) {
  return std::vector<int>(array.Data(), array.Data() + array.Count());
}

TEST(QELTDynamicArrayBorrowedStorageTest, FillsTheLentStorageInPlace) {
  LentStorage lent;
  QELTDynamicArray<int> array;
  // UseStorage is given a capacity but no byte count, so the lender has to make sure that the
  // header and elements fit.
  ASSERT_GE(sizeof(lent.bytes), QELTDynamicArray<int>::StorageBytes(kLent));
  ASSERT_TRUE(array.UseStorage(lent.bytes, kLent));
  EXPECT_EQ(array.Count(), 0);
  EXPECT_EQ(array.Capacity(), kLent);
  EXPECT_FALSE(array.OwnsStorage());
  const int values[] = {1, 2, 3};
  ASSERT_TRUE(array.Append(values, 3));
  ASSERT_TRUE(array.Add(4));
  // The array is now exactly full. Reserving the capacity it already has must not move it out of
  // the lent storage.
  ASSERT_TRUE(array.Reserve(kLent));
  EXPECT_TRUE(lent.Holds(array.Data()));
  EXPECT_EQ(ValuesOf(array), (std::vector<int>{1, 2, 3, 4}));
  // Clear drops the elements but not the storage; Reset, tested below, lets go of both.
  array.Clear();
  EXPECT_EQ(array.Capacity(), kLent) << "Clear keeps the lent storage";
  EXPECT_TRUE(array.Add(9));
  EXPECT_TRUE(lent.Holds(array.Data()));
}

// Every way of growing past the lent room moves the elements to a block of
// the array's own and leaves the lent storage to its lender.
TEST(QELTDynamicArrayBorrowedStorageTest, GrowingMovesTheElementsToStorageOfItsOwn) {
  enum class Growth { kAdd, kAddOwnElement, kAppendBlock, kAppendOwnElements, kReserve };
  struct Case {
    const char* name;
    Growth growth;
    std::vector<int> expected;
  };
  const Case cases[] = {
      {"add", Growth::kAdd, {1, 2, 3, 4, 5}},
      {"add an element of its own", Growth::kAddOwnElement, {1, 2, 3, 4, 2}},
      {"append a block", Growth::kAppendBlock, {1, 2, 3, 4, 7, 8, 9}},
      {"append its own elements", Growth::kAppendOwnElements, {1, 2, 3, 4, 1, 2, 3, 4}},
      {"reserve", Growth::kReserve, {1, 2, 3, 4}},
  };
  for (const Case& c : cases) {
    LentStorage lent;
    {
      // The inner block ends the array's life while the lent bytes still exist, so its destructor
      // runs after the move to a block of its own.
      QELTDynamicArray<int> array;
      ASSERT_TRUE(array.UseStorage(lent.bytes, kLent));
      for (int i = 1; i <= kLent; ++i) ASSERT_TRUE(array.Add(i));
      const int block[] = {7, 8, 9};
      bool grown = false;
      switch (c.growth) {
        case Growth::kAdd: grown = array.Add(5); break;
        // The source element sits in the storage being left, and its value 2 must still arrive
        // after the move.
        case Growth::kAddOwnElement: grown = array.Add(array[1]); break;
        case Growth::kAppendBlock: grown = array.Append(block, 3); break;
        // Source and target are the same array: the four old elements must be read correctly
        // although the append moves them, giving 1 to 4 twice.
        case Growth::kAppendOwnElements: grown = array.Append(array.Data(), array.Count()); break;
        case Growth::kReserve: grown = array.Reserve(100); break;
      }
      ASSERT_TRUE(grown) << "case " << c.name;
      EXPECT_TRUE(array.OwnsStorage()) << "case " << c.name;
      EXPECT_FALSE(lent.Holds(array.Data())) << "case " << c.name;
      // A fifth element needs room for 5, but at least 8 is expected: growth doubles the capacity
      // instead of adding single places.
      EXPECT_GE(array.Capacity(), 2 * kLent) << "case " << c.name << ": grown by the usual rule";
      // If the array still read from the lent bytes, the comparison below would see the 0x5a
      // pattern instead of its values.
      lent.Overwrite();
      EXPECT_EQ(ValuesOf(array), c.expected) << "case " << c.name;
      ASSERT_TRUE(array.Add(42)) << "case " << c.name;
    }
  }
}

TEST(QELTDynamicArrayBorrowedStorageTest, RefusedStorageLeavesTheArrayUnchanged) {
  LentStorage lent;
  struct Case {
    const char* name;
    void* storage;
    int capacity;
  };
  // The buffer is aligned to 16, so an offset of 8 breaks the alignment while the address still
  // lies inside it.
  const Case cases[] = {
      {"null storage", nullptr, kLent},
      {"misaligned storage", lent.bytes + 8, kLent},
      {"negative capacity", lent.bytes, -1},
  };
  for (const Case& c : cases) {
    QELTDynamicArray<int> array;
    EXPECT_FALSE(array.UseStorage(c.storage, c.capacity)) << "case " << c.name;
    EXPECT_EQ(array.Data(), nullptr) << "case " << c.name;
    EXPECT_EQ(array.Capacity(), 0) << "case " << c.name;
  }

  QELTDynamicArray<int> owning;
  ASSERT_TRUE(owning.Add(1));
  const int* own = owning.Data();
  // Accepting new storage here would lose the element already held, so the call fails and the data
  // pointer stays the same.
  EXPECT_FALSE(owning.UseStorage(lent.bytes, kLent)) << "an array with storage keeps it";
  EXPECT_EQ(owning.Data(), own);
  EXPECT_TRUE(owning.OwnsStorage());

  QELTDynamicArray<int> borrowing;
  ASSERT_TRUE(borrowing.UseStorage(lent.bytes, kLent));
  LentStorage other;
  EXPECT_FALSE(borrowing.UseStorage(other.bytes, kLent)) << "nor does one with lent storage";
  ASSERT_TRUE(borrowing.Add(5));
  EXPECT_TRUE(lent.Holds(borrowing.Data()));
}

TEST(QELTDynamicArrayBorrowedStorageTest, CopyAssignmentAndResetLetGoOfTheLentStorage) {
  LentStorage lent;
  QELTDynamicArray<int> array;
  ASSERT_TRUE(array.UseStorage(lent.bytes, kLent));
  for (int i = 1; i <= 3; ++i) array.Add(i);

  // A copy gets a block of its own even when its source borrows; sharing the lent bytes would tie
  // it to the lender's lifetime.
  const QELTDynamicArray<int> copy(array);
  EXPECT_TRUE(copy.OwnsStorage());
  EXPECT_EQ(ValuesOf(copy), (std::vector<int>{1, 2, 3}));

  QELTDynamicArray<int> assigned;
  // Offset 64 keeps the 16-byte alignment and lies beyond the 32 bytes the first array uses, so
  // both can borrow from one buffer.
  ASSERT_TRUE(assigned.UseStorage(lent.bytes + 64, kLent));
  assigned.Add(7);
  // Assignment gives up the lent storage for an owned block, although the three elements would
  // have fitted into the lent room of four.
  assigned = copy;
  EXPECT_TRUE(assigned.OwnsStorage());

  array.Reset();
  EXPECT_EQ(array.Data(), nullptr);
  EXPECT_EQ(array.Count(), 0);
  // Neither the copy nor the assigned array may depend on these bytes any more.
  lent.Overwrite();
  EXPECT_EQ(ValuesOf(copy), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(ValuesOf(assigned), (std::vector<int>{1, 2, 3}));
  ASSERT_TRUE(array.UseStorage(lent.bytes, kLent)) << "a reset array takes storage as a new one";

  assigned.Reset();  // its own block is freed here, or the leak check reports it
  EXPECT_EQ(assigned.Capacity(), 0);
  EXPECT_TRUE(assigned.Add(1));
}

// Adds up the visited elements, so the sum shows whether each was passed to the callback.
class SummingCallback : public QELTArrayFreeCallback {
 public:
  void FreeElement(void* element) override { sum += *static_cast<int*>(element); }
  int sum = 0;
};

TEST(QELTArrayFunctionsTest, PlacedArraysAreVisitedButNotFreed) {
  struct Size {
    int capacity;
    int elementSize;
    std::size_t bytes;
  };
  // The size is a 16-byte header plus capacity times element size: 3 * 4 + 16 = 28 and 1 * 8 + 16
  // = 24. A negative capacity or an element size of zero gives 0.
  constexpr Size kSizes[] = {{0, 4, 16}, {3, 4, 28}, {1, 8, 24}, {-1, 4, 0}, {1, 0, 0}};
  for (const Size& s : kSizes) {
    EXPECT_EQ(qeltArrayStorageBytes(s.capacity, s.elementSize), s.bytes) << s.capacity << " x " << s.elementSize;
  }

  LentStorage lent;
  QELTArrayHeader* header = qeltArrayPlace(lent.bytes, 2, sizeof(int));
  ASSERT_EQ(static_cast<void*>(header), static_cast<void*>(lent.bytes));
  EXPECT_EQ(header->reserved & QELT_ARRAY_BORROWED_STORAGE, QELT_ARRAY_BORROWED_STORAGE);
  EXPECT_FALSE(qeltArrayOwnsStorage(header));
  // Takes the address of the header pointer because growing may replace the block. Two elements
  // fit the capacity, so here it stays.
  for (int i = 1; i <= 2; ++i) ASSERT_TRUE(qeltArrayAdd(&header, &i));
  EXPECT_EQ(static_cast<void*>(header), static_cast<void*>(lent.bytes));
  SummingCallback visited;
  // Visits 1 and 2 but leaves the lent bytes alone, which is why they can be placed again below.
  qeltArrayFree(header, &visited);
  EXPECT_EQ(visited.sum, 3);

  header = qeltArrayPlace(lent.bytes, 2, sizeof(int));
  // The third element exceeds the capacity of 2, so the array moves and header now points to a
  // block it owns.
  for (int i = 1; i <= 3; ++i) ASSERT_TRUE(qeltArrayAdd(&header, &i));
  EXPECT_NE(static_cast<void*>(header), static_cast<void*>(lent.bytes));
  EXPECT_TRUE(qeltArrayOwnsStorage(header));
  QELTArrayHeader* copy = qeltArrayCopy(header);
  EXPECT_TRUE(qeltArrayOwnsStorage(copy));
  // The grown array and its copy own separate blocks, so each needs its own free; the null
  // callback skips the visits.
  qeltArrayFree(header, nullptr);
  qeltArrayFree(copy, nullptr);
  // A null header counts as owning nothing.
  EXPECT_FALSE(qeltArrayOwnsStorage(nullptr));
  EXPECT_EQ(qeltArrayPlace(lent.bytes, 1, 0), nullptr);
}

}  // namespace
