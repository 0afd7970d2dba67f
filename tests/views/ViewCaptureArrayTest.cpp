// The view array and the capture array behave alike; one set of checks runs over both.

#include <vector>

#include "QELTDefaultVisualizationCapture.h"
#include "QELTDefaultVisualizationCaptureArray.h"
#include "QELTDefaultVisualizationView.h"
#include "QELTDefaultVisualizationViewArray.h"
#include "support/TestSupport.h"

namespace {

struct ViewArrayKind {
  using Array = QELTDefaultVisualizationViewArray;
  using ArrayInterface = QELTVisualizationViewArray;
  using Item = QELTDefaultVisualizationView;
  using ItemInterface = QELTVisualizationView;
  using ItemHandle = QELTVisualizationViewHandle;
  static QELTResult Add(Array& a, ItemInterface* item) { return a.AddView(item); }
  static QELTResult Count(const ArrayInterface& a, int& count) { return a.GetViewCount(count); }
  static QELTResult Get(const ArrayInterface& a, int index, ItemInterface*& item) { return a.GetView(index, item); }
};
struct CaptureArrayKind {
  using Array = QELTDefaultVisualizationCaptureArray;
  using ArrayInterface = QELTVisualizationCaptureArray;
  using Item = QELTDefaultVisualizationCapture;
  using ItemInterface = QELTVisualizationCapture;
  using ItemHandle = QELTVisualizationCaptureHandle;
  static QELTResult Add(Array& a, ItemInterface* item) { return a.AddCapture(item); }
  static QELTResult Count(const ArrayInterface& a, int& count) { return a.GetCaptureCount(count); }
  static QELTResult Get(const ArrayInterface& a, int index, ItemInterface*& item) { return a.GetCapture(index, item); }
};

// Records its number in a shared log when it is destroyed.
template <typename Base>
class Logged : public Base {
 public:
  Logged(std::vector<int>* log, int number) : m_log(log), m_number(number) {}
  ~Logged() override { m_log->push_back(m_number); }

 private:
  std::vector<int>* m_log;
  int m_number;
};

template <typename Kind>
class ViewCaptureArrayTest : public ::testing::Test {
 protected:
  using Item = Counted<typename Kind::Item>;
};
using Kinds = ::testing::Types<ViewArrayKind, CaptureArrayKind>;
TYPED_TEST_SUITE(ViewCaptureArrayTest, Kinds);

TYPED_TEST(ViewCaptureArrayTest, EmptyArrayFailsEveryIndex) {
  typename TypeParam::Array array;
  EXPECT_EQ(0u, array.GetReferenceCount());
  int count = -1;
  EXPECT_EQ(QELT_S_OK, TypeParam::Count(array, count));
  EXPECT_EQ(0, count);
  typename TypeParam::Item dummy;
  for (int index : {0, -1, 1}) {
    typename TypeParam::ItemInterface* item = &dummy;
    EXPECT_EQ(QELT_E_FAIL, TypeParam::Get(array, index, item)) << "index " << index;
    EXPECT_EQ(nullptr, item) << "index " << index;
  }
  EXPECT_EQ(QELT_E_INVALID_ARGUMENT, TypeParam::Add(array, nullptr));
  EXPECT_EQ(QELT_S_OK, TypeParam::Count(array, count));
  EXPECT_EQ(0, count);
}

TYPED_TEST(ViewCaptureArrayTest, ItemsKeepTheirOrderAndOutOfRangeIndicesAreRefused) {
  int destroyed = 0;
  auto* first = new typename TestFixture::Item(&destroyed);
  auto* second = new typename TestFixture::Item(&destroyed);
  typename TypeParam::Array array;
  ASSERT_EQ(QELT_S_OK, TypeParam::Add(array, first));
  ASSERT_EQ(QELT_S_OK, TypeParam::Add(array, second));

  int count = 0;
  EXPECT_EQ(QELT_S_OK, TypeParam::Count(array, count));
  EXPECT_EQ(2, count);
  typename TypeParam::ItemInterface* item = nullptr;
  EXPECT_EQ(QELT_S_OK, TypeParam::Get(array, 0, item));
  EXPECT_EQ(first, item);
  EXPECT_EQ(QELT_S_OK, TypeParam::Get(array, 1, item));
  EXPECT_EQ(second, item);
  EXPECT_EQ(1u, second->GetReferenceCount()) << "a getter lends, it takes no reference";
  for (int index : {2, -1}) {
    item = first;
    EXPECT_EQ(QELT_E_INVALID_ARGUMENT, TypeParam::Get(array, index, item)) << "index " << index;
    EXPECT_EQ(nullptr, item) << "index " << index;
  }
}

TYPED_TEST(ViewCaptureArrayTest, EachAdditionHoldsAReferenceUntilTheArrayGoes) {
  int onceDestroyed = 0, twiceDestroyed = 0, keptDestroyed = 0;
  auto* once = new typename TestFixture::Item(&onceDestroyed);
  auto* twice = new typename TestFixture::Item(&twiceDestroyed);
  typename TypeParam::ItemHandle kept(new typename TestFixture::Item(&keptDestroyed));

  auto* array = new typename TypeParam::Array;
  ASSERT_EQ(QELT_S_OK, TypeParam::Add(*array, once));
  ASSERT_EQ(QELT_S_OK, TypeParam::Add(*array, twice));
  ASSERT_EQ(QELT_S_OK, TypeParam::Add(*array, twice));
  ASSERT_EQ(QELT_S_OK, TypeParam::Add(*array, kept));
  EXPECT_EQ(1u, once->GetReferenceCount());
  EXPECT_EQ(2u, twice->GetReferenceCount());
  EXPECT_EQ(2u, kept->GetReferenceCount());
  int count = 0;
  EXPECT_EQ(QELT_S_OK, TypeParam::Count(*array, count));
  EXPECT_EQ(4, count);

  delete array;
  EXPECT_EQ(1, onceDestroyed);
  EXPECT_EQ(1, twiceDestroyed);
  EXPECT_EQ(0, keptDestroyed) << "an item also held by a handle survives the array";
  EXPECT_EQ(1u, kept->GetReferenceCount());
}

TYPED_TEST(ViewCaptureArrayTest, DestructorReleasesFromTheFirstToTheLast) {
  using Item = Logged<typename TypeParam::Item>;
  std::vector<int> destroyed;
  auto* array = new typename TypeParam::Array;
  auto* twice = new Item(&destroyed, 0);
  ASSERT_EQ(QELT_S_OK, TypeParam::Add(*array, twice));
  ASSERT_EQ(QELT_S_OK, TypeParam::Add(*array, new Item(&destroyed, 1)));
  ASSERT_EQ(QELT_S_OK, TypeParam::Add(*array, twice));
  ASSERT_EQ(QELT_S_OK, TypeParam::Add(*array, new Item(&destroyed, 2)));
  delete array;
  // The item added first and third goes when its second element is released, after item 1.
  EXPECT_EQ((std::vector<int>{1, 0, 2}), destroyed);
}

}  // namespace
