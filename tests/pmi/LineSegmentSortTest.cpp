#include "pmi/QELTLineSegmentSort.h"

#include <pthread.h>

#include <memory>
#include <random>
#include <vector>

#include "support/TestSupport.h"

namespace {

using Segment = QELTVisualizationLineSegment;

// The quicksort as the toolkit has always written it: recursion into the
// left part, then a loop on the right part. It is the oracle for the order.
void ToolkitQuicksort(Segment** list, int lo, int hi) {
  while (lo < hi) {
    if (hi == lo + 1) {
      if (*list[lo] > *list[hi]) std::swap(list[lo], list[hi]);
      return;
    }
    std::swap(list[lo], list[(lo + hi) / 2]);
    int last = lo;
    for (int k = lo + 1; k <= hi; ++k) {
      if (*list[k] <= *list[lo]) std::swap(list[++last], list[k]);
    }
    std::swap(list[lo], list[last]);
    ToolkitQuicksort(list, lo, last - 1);
    lo = last + 1;
  }
}

struct Pieces {
  std::vector<std::unique_ptr<Segment>> owned;
  std::vector<Segment*> list;

  void Add(double key, double height, const QELTVector& reading) {
    // Start point at `key` along the reading direction (x here, before the
    // reading direction is tilted), a vertical piece of the given height.
    owned.push_back(std::make_unique<Segment>(QELTPoint3D(key, 0, 0), QELTPoint3D(key, height, 0), reading));
    list.push_back(owned.back().get());
  }
};

// Keys drawn from a few clusters whose members lie closer together than the
// tolerance, so that the tolerant partition and the exact pair order matter.
TEST(LineSegmentSort, GivesExactlyTheToolkitOrder) {
  std::mt19937 random(20261222u);
  for (int round = 0; round < 300; ++round) {
    const int count = static_cast<int>(random() % 60);
    std::uniform_int_distribution<int> cluster(0, 1 + static_cast<int>(random() % 8));
    std::uniform_real_distribution<double> jitter(-0.00015, 0.00015);
    const QELTVector reading(1.0, round % 3 == 0 ? 0.0 : 1e-3, 0.0);
    Pieces pieces;
    for (int i = 0; i < count; ++i) pieces.Add(cluster(random) * 0.5 + jitter(random), 1.0 + i, reading);
    std::vector<Segment*> expected = pieces.list;
    if (count > 0) ToolkitQuicksort(expected.data(), 0, count - 1);
    std::vector<Segment*> actual = pieces.list;
    qelt_pmi::SortLineSegments(actual.data(), 0, count - 1);
    ASSERT_EQ(actual, expected) << "round " << round << ", " << count << " pieces";
    for (int i = 1; i < count; ++i) {
      EXPECT_TRUE(*actual[i - 1] <= *actual[i]) << "round " << round << " position " << i;
    }
  }
}

TEST(LineSegmentSort, EmptyAndSingleListsStayAsTheyAre) {
  qelt_pmi::SortLineSegments(nullptr, 0, -1);
  Pieces pieces;
  pieces.Add(4.0, 1.0, QELTVector(1, 0, 0));
  Segment* only = pieces.list[0];
  qelt_pmi::SortLineSegments(pieces.list.data(), 0, 0);
  EXPECT_EQ(pieces.list[0], only);
}

struct DeepSort {
  Pieces* pieces;
  static void* Run(void* argument) {
    Pieces* pieces = static_cast<DeepSort*>(argument)->pieces;
    qelt_pmi::SortLineSegments(pieces->list.data(), 0, static_cast<int>(pieces->list.size()) - 1);
    return nullptr;
  }
};

// Equal keys put every element on the pivot's left: recursing into that part
// would nest once per element. The sort must fit a small stack regardless.
TEST(LineSegmentSort, EqualKeysNeedOnlyLogarithmicStack) {
  Pieces pieces;
  const int count = 3000;
  for (int i = 0; i < count; ++i) pieces.Add(7.0, 1.0 + i, QELTVector(1, 0, 0));
  std::vector<Segment*> expected = pieces.list;

  pthread_attr_t attributes;
  ASSERT_EQ(pthread_attr_init(&attributes), 0);
  ASSERT_EQ(pthread_attr_setstacksize(&attributes, 64 * 1024), 0);
  DeepSort job{&pieces};
  pthread_t thread;
  ASSERT_EQ(pthread_create(&thread, &attributes, &DeepSort::Run, &job), 0);
  ASSERT_EQ(pthread_join(thread, nullptr), 0);
  pthread_attr_destroy(&attributes);

  ToolkitQuicksort(expected.data(), 0, count - 1);
  EXPECT_EQ(pieces.list, expected);
}

}  // namespace
