// Dynamic arrays of elements that are not trivially copyable: strings of both
// kinds, and a class that counts what the array does to it.
#include <climits>
#include <stdexcept>
#include <string>
#include <vector>

#include "QELTBase.h"
#include "support/TestSupport.h"

namespace {

// What happened to the Tracked elements of one test.
struct Ledger {
  int constructed = 0;  // by value, copy or move
  int copies = 0;
  int moves = 0;
  int destroyed = 0;
  int throwOnCopy = -1;  // the copy with this number throws (counting from 0); -1 never
  int Live() const { return constructed - destroyed; }
};

// Records every construction and destruction in its ledger, and marks a
// destroyed object so that reading or destroying it again fails the test.
template <bool kNothrowMove>
class BasicTracked {
 public:
  BasicTracked(Ledger* ledger, int value) : m_ledger(ledger), m_value(value) { ++ledger->constructed; }
  BasicTracked(const BasicTracked& other) : m_ledger(other.m_ledger), m_value(other.Value()) {
    if (m_ledger->copies++ == m_ledger->throwOnCopy) throw std::runtime_error("copy refused");
    ++m_ledger->constructed;
  }
  BasicTracked(BasicTracked&& other) noexcept(kNothrowMove) : m_ledger(other.m_ledger), m_value(other.Value()) {
    ++m_ledger->moves;
    ++m_ledger->constructed;
    other.m_value = kMovedFrom;
  }
  BasicTracked& operator=(const BasicTracked&) = default;
  ~BasicTracked() {
    EXPECT_NE(m_state, kDestroyed) << "destroyed twice";
    m_state = kDestroyed;
    ++m_ledger->destroyed;
  }
  int Value() const {
    EXPECT_NE(m_state, kDestroyed) << "read after destruction";
    return m_value;
  }

 private:
  static constexpr int kMovedFrom = -1;
  static constexpr unsigned kAlive = 0x5eed5eedu, kDestroyed = 0xdeadbeefu;
  Ledger* m_ledger;
  int m_value;
  unsigned m_state = kAlive;
};
using Tracked = BasicTracked<true>;
using TrackedThrowingMove = BasicTracked<false>;

static_assert(!std::is_trivially_copyable<QELTString>::value, "QELTString must take the constructing path");
static_assert(!std::is_trivially_copyable<Tracked>::value, "Tracked must take the constructing path");

// Fills `array` with values 0, 1, ... until it is exactly full.
template <class Element>
void FillToCapacity(QELTDynamicArray<Element>& array, Ledger* ledger) {
  while (array.Count() < array.Capacity()) ASSERT_TRUE(array.Add(Element(ledger, array.Count())));
}

template <class Element>
std::vector<int> ValuesOf(const QELTDynamicArray<Element>& array) {
  std::vector<int> values;
  for (int i = 0; i < array.Count(); ++i) values.push_back(array[i].Value());
  return values;
}

TEST(QELTDynamicArrayElementsTest, EveryElementIsDestroyedExactlyOnce) {
  Ledger ledger;
  {
    QELTDynamicArray<Tracked> array;
    for (int i = 0; i < 100; ++i) ASSERT_TRUE(array.Add(Tracked(&ledger, i)));  // grows 7 times
    EXPECT_EQ(ledger.Live(), 100) << "growth destroys every relocated original";
    EXPECT_EQ(ledger.copies, 100) << "each Add copies its argument once";

    const int capacity = array.Capacity();
    array.Clear();
    EXPECT_EQ(ledger.Live(), 0) << "Clear destroys the elements";
    EXPECT_EQ(array.Capacity(), capacity) << "and keeps the storage";

    for (int i = 0; i < 10; ++i) ASSERT_TRUE(array.Add(Tracked(&ledger, i)));
    EXPECT_EQ(ledger.Live(), 10);
  }
  EXPECT_EQ(ledger.Live(), 0) << "destruction destroys what is left";
}

TEST(QELTDynamicArrayElementsTest, GrowthMovesWhenTheMoveCannotThrowAndCopiesOtherwise) {
  Ledger nothrow, throwing;
  QELTDynamicArray<Tracked> moved;
  QELTDynamicArray<TrackedThrowingMove> copied;
  for (int i = 0; i < 20; ++i) {
    ASSERT_TRUE(moved.Add(Tracked(&nothrow, i)));
    ASSERT_TRUE(copied.Add(TrackedThrowingMove(&throwing, i)));
  }
  FillToCapacity(moved, &nothrow);
  FillToCapacity(copied, &throwing);
  ASSERT_EQ(moved.Capacity(), copied.Capacity());
  const int full = moved.Count();
  const Ledger beforeMoved = nothrow, beforeCopied = throwing;

  ASSERT_TRUE(moved.Reserve(4 * full));
  ASSERT_TRUE(copied.Reserve(4 * full));
  EXPECT_EQ(nothrow.moves - beforeMoved.moves, full);
  EXPECT_EQ(nothrow.copies - beforeMoved.copies, 0);
  EXPECT_EQ(throwing.copies - beforeCopied.copies, full);
  EXPECT_EQ(throwing.moves - beforeCopied.moves, 0);
  EXPECT_EQ(nothrow.Live(), full);
  EXPECT_EQ(throwing.Live(), full);
  EXPECT_EQ(ValuesOf(moved), ValuesOf(copied));
}

// As v.push_back(v[0]) for std::vector: the element to add may be one of the
// array's own, which growing relocates.
TEST(QELTDynamicArrayElementsTest, AddingAndAppendingItsOwnElementsSurvivesGrowth) {
  Ledger ledger;
  {
    QELTDynamicArray<Tracked> array;
    for (int i = 0; i < 20; ++i) ASSERT_TRUE(array.Add(Tracked(&ledger, 100 + i)));
    FillToCapacity(array, &ledger);
    const int full = array.Count();
    ASSERT_TRUE(array.Add(array[5]));  // grows
    EXPECT_EQ(array[full].Value(), 105);
    FillToCapacity(array, &ledger);
    const std::vector<int> before = ValuesOf(array);

    ASSERT_TRUE(array.Append(array.Data(), array.Count()));  // grows
    ASSERT_TRUE(array.Reserve(4 * array.Count()));
    ASSERT_TRUE(array.Append(array.Data() + 1, 2));  // room left: copied behind the count

    std::vector<int> expected = before;
    expected.insert(expected.end(), before.begin(), before.end());
    expected.push_back(expected[1]);
    expected.push_back(expected[2]);
    EXPECT_EQ(ValuesOf(array), expected);
    EXPECT_EQ(ledger.Live(), array.Count());
  }
  EXPECT_EQ(ledger.Live(), 0);
}

// Elements built in lent storage are destroyed there exactly once: by Reset, or
// after growth has relocated them into storage of the array's own.
TEST(QELTDynamicArrayElementsTest, ElementsInLentStorageAreDestroyedExactlyOnce) {
  struct alignas(16) Lent {
    unsigned char bytes[256];
  };
  Ledger ledger;
  {
    Lent lent;
    QELTDynamicArray<Tracked> array;
    ASSERT_LE(QELTDynamicArray<Tracked>::StorageBytes(4), sizeof(lent.bytes));
    ASSERT_TRUE(array.UseStorage(lent.bytes, 4));
    for (int i = 0; i < 4; ++i) ASSERT_TRUE(array.Add(Tracked(&ledger, i)));
    EXPECT_EQ(static_cast<void*>(array.Data()), static_cast<void*>(lent.bytes + sizeof(QELTArrayHeader)));
    const int moves = ledger.moves;
    ASSERT_TRUE(array.Add(array[2]));
    EXPECT_EQ(ledger.moves - moves, 4) << "the four elements move out of the lent storage";
    EXPECT_TRUE(array.OwnsStorage());
    EXPECT_EQ(ValuesOf(array), (std::vector<int>{0, 1, 2, 3, 2}));
    EXPECT_EQ(ledger.Live(), 5);

    Lent again;
    QELTDynamicArray<Tracked> reset;
    ASSERT_TRUE(reset.UseStorage(again.bytes, 4));
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(reset.Add(Tracked(&ledger, 10 + i)));
    reset.Reset();
    EXPECT_EQ(ledger.Live(), 5) << "Reset destroys the elements in the lent storage";
    EXPECT_EQ(reset.Capacity(), 0);
  }
  EXPECT_EQ(ledger.Live(), 0);
}

TEST(QELTDynamicArrayElementsTest, CopiesAreDeepAndAssignmentReleasesTheOldElements) {
  Ledger ledger;
  {
    QELTDynamicArray<Tracked> array;
    for (int i = 0; i < 5; ++i) array.Add(Tracked(&ledger, i));
    QELTDynamicArray<Tracked> copy(array);
    EXPECT_EQ(ledger.Live(), 10);
    QELTDynamicArray<Tracked> assigned;
    for (int i = 0; i < 3; ++i) assigned.Add(Tracked(&ledger, 100 + i));
    assigned = array;
    EXPECT_EQ(ledger.Live(), 15) << "the three replaced elements are destroyed";
    QELTDynamicArray<Tracked>& self = assigned;
    assigned = self;
    EXPECT_EQ(ledger.Live(), 15);
    array.Clear();
    EXPECT_EQ(ValuesOf(copy), (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(ValuesOf(assigned), (std::vector<int>{0, 1, 2, 3, 4}));
  }
  EXPECT_EQ(ledger.Live(), 0);
}

// An element whose copy throws must leave the array as it was, with nothing
// leaked or destroyed twice, whether the array had room or had to grow.
TEST(QELTDynamicArrayElementsTest, AThrowingCopyLeavesTheArrayUnchanged) {
  struct Case {
    const char* name;
    bool full;        // no room left, so the operation grows
    int appended;     // elements appended from a block of the array's own
    int failingCopy;  // which of the operation's copies throws
  };
  const Case cases[] = {
      {"add with room", false, 1, 0},
      {"add into a full array", true, 1, 0},
      {"block with room, third copy", false, 3, 2},
      {"block into a full array, last copy", true, 3, 2},
      {"relocating an element", true, 1, 4},
  };
  for (const Case& c : cases) {
    Ledger ledger;
    {
      QELTDynamicArray<TrackedThrowingMove> array;  // relocated by copying, so relocation can throw too
      ASSERT_TRUE(array.Reserve(10));
      for (int i = 0; i < 6; ++i) array.Add(TrackedThrowingMove(&ledger, i));
      if (c.full) FillToCapacity(array, &ledger);
      const std::vector<int> before = ValuesOf(array);
      const int capacity = array.Capacity();
      const Ledger start = ledger;
      ledger.throwOnCopy = ledger.copies + c.failingCopy;
      EXPECT_THROW(c.appended == 1 ? array.Add(array[0]) : array.Append(array.Data(), c.appended), std::runtime_error)
          << "case " << c.name;
      EXPECT_EQ(ValuesOf(array), before) << "case " << c.name;
      EXPECT_EQ(array.Capacity(), capacity) << "case " << c.name;
      EXPECT_EQ(ledger.Live(), start.Live()) << "case " << c.name;
      ledger.throwOnCopy = -1;
    }
    EXPECT_EQ(ledger.Live(), 0) << "case " << c.name;
  }
}

// The constructing path grows exactly as the realloc path does.
TEST(QELTDynamicArrayElementsTest, GrowthCapacityAndRefusalsMatchTheTrivialPath) {
  QELTDynamicArray<int> numbers;
  QELTDynamicArray<std::string> strings;
  const int values[3000] = {};
  const std::vector<std::string> texts(3000, "pid");
  for (int round = 0; round < 5; ++round) {
    for (int i = 0; i < 37; ++i) {
      ASSERT_TRUE(numbers.Add(i));
      ASSERT_TRUE(strings.Add("x"));
      ASSERT_EQ(numbers.Capacity(), strings.Capacity()) << "round " << round << " add " << i;
    }
    ASSERT_TRUE(numbers.Append(values, 700 * round));
    ASSERT_TRUE(strings.Append(texts.data(), 700 * round));
    ASSERT_EQ(numbers.Capacity(), strings.Capacity()) << "round " << round << " block";
  }
  ASSERT_TRUE(numbers.Reserve(50000));
  ASSERT_TRUE(strings.Reserve(50000));
  EXPECT_EQ(numbers.Capacity(), strings.Capacity());

  const int count = strings.Count();
  EXPECT_FALSE(strings.Append(texts.data(), -1));
  EXPECT_FALSE(strings.Append(nullptr, 2));
  EXPECT_TRUE(strings.Append(nullptr, 0));
  EXPECT_FALSE(strings.Append(texts.data(), INT_MAX)) << "count + n overflows int";
  EXPECT_FALSE(strings.Reserve(-1));
  EXPECT_EQ(strings.Count(), count);
  EXPECT_EQ(strings[count - 1], "pid");
}

TEST(QELTDynamicArrayElementsTest, StringsOfBothKindsKeepTheirValues) {
  QELTDynamicArray<QELTString> pids;
  QELTDynamicArray<std::string> names;
  for (int i = 0; i < 300; ++i) {
    const std::string text = "PID-" + std::to_string(i) + std::string(i % 40, '#');  // some beyond any short buffer
    ASSERT_TRUE(pids.Add(QELTString(std::u16string(text.begin(), text.end()).c_str())));
    ASSERT_TRUE(names.Add(text));
  }
  ASSERT_TRUE(pids.Add(pids[7]));
  ASSERT_TRUE(names.Add(names[7]));
  const QELTDynamicArray<QELTString> pidCopy(pids);
  pids.Clear();
  ASSERT_EQ(pidCopy.Count(), 301);
  ASSERT_EQ(names.Count(), 301);
  for (int i = 0; i < 301; ++i) {
    const std::string& text = names[i];
    EXPECT_TRUE(pidCopy[i].equals(QELTString(std::u16string(text.begin(), text.end()).c_str()))) << "element " << i;
  }
  EXPECT_EQ(names[300], names[7]);
}

}  // namespace
