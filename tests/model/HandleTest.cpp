#include <type_traits>

#include "QELTDefaultVisualizationColor.h"
#include "QELTDefaultVisualizationEntityID.h"
#include "support/TestSupport.h"

namespace {

// One entry per handle class: the handle, and an implementation it can hold.
template <typename H, typename O>
struct HandleCase {
  using Handle = H;
  using Object = O;
};

template <typename Case>
class HandleTest : public testing::Test {};

using HandleCases = testing::Types<
    HandleCase<QELTVisualizationColorHandle, QELTDefaultVisualizationColor>,
    HandleCase<QELTDefaultVisualizationColorHandle, QELTDefaultVisualizationColor>,
    HandleCase<QELTVisualizationEntityIDHandle, QELTDefaultVisualizationEntityID>,
    HandleCase<QELTDefaultVisualizationEntityIDHandle, QELTDefaultVisualizationEntityID>>;
TYPED_TEST_SUITE(HandleTest, HandleCases);

TYPED_TEST(HandleTest, IsAThinTypedReferenceHandle) {
  using Handle = typename TypeParam::Handle;
  static_assert(std::is_base_of<QELTReferenceHandle, Handle>::value, "handles derive from the base handle");
  static_assert(sizeof(Handle) == sizeof(QELTReferenceHandle), "handles carry no data of their own");
  static_assert(std::has_virtual_destructor<Handle>::value, "handles have a virtual destructor");
}

TYPED_TEST(HandleTest, EmptyHandleIsNull) {
  using Handle = typename TypeParam::Handle;
  const Handle empty;
  EXPECT_FALSE(empty.IsValid());
  EXPECT_EQ(static_cast<decltype(empty.operator->())>(empty), nullptr);
  EXPECT_TRUE(empty == Handle());
  EXPECT_FALSE(empty < Handle());
}

TYPED_TEST(HandleTest, CountsEveryHolderAndDestroysOnce) {
  using Handle = typename TypeParam::Handle;
  using Object = typename TypeParam::Object;
  int destroyed = 0;
  auto* object = new Counted<Object>(&destroyed);
  {
    Handle first = object;  // the pointer constructor is implicit
    EXPECT_EQ(object->GetReferenceCount(), 1u);
    EXPECT_EQ(first.operator->(), object);
    EXPECT_TRUE(first.IsValid());
    {
      Handle second(first);
      Handle third;
      third = second;
      EXPECT_EQ(object->GetReferenceCount(), 3u);
      const Handle& self = third;
      third = self;
      EXPECT_EQ(object->GetReferenceCount(), 3u);
      EXPECT_TRUE(third == first);
    }
    EXPECT_EQ(object->GetReferenceCount(), 1u);
    EXPECT_EQ(destroyed, 0);
  }
  EXPECT_EQ(destroyed, 1);
}

TYPED_TEST(HandleTest, ReassignmentReleasesThePreviousObject) {
  using Handle = typename TypeParam::Handle;
  using Object = typename TypeParam::Object;
  int destroyedFirst = 0;
  int destroyedSecond = 0;
  Handle holder(new Counted<Object>(&destroyedFirst));
  auto* second = new Counted<Object>(&destroyedSecond);
  second->RaiseReference();  // the test keeps its own reference
  holder = Handle(second);
  EXPECT_EQ(destroyedFirst, 1);
  EXPECT_EQ(second->GetReferenceCount(), 2u);
  holder = Handle();
  EXPECT_EQ(destroyedSecond, 0);
  second->LowerReference();
  delete second;
  EXPECT_EQ(destroyedSecond, 1);
}

TEST(HandleClassesTest, InterfaceAndImplementationHandlesAreUnrelated) {
  static_assert(!std::is_convertible<QELTVisualizationColorHandle, QELTDefaultVisualizationColorHandle>::value, "");
  static_assert(!std::is_convertible<QELTDefaultVisualizationColorHandle, QELTVisualizationColorHandle>::value, "");
  static_assert(!std::is_base_of<QELTVisualizationColorHandle, QELTDefaultVisualizationColorHandle>::value, "");
  static_assert(!std::is_convertible<QELTVisualizationColorHandle, QELTVisualizationEntityIDHandle>::value, "");
}

TEST(OwnershipRuleTest, NeverHeldObjectIsDeletedByItsCreatorWithoutCounting) {
  int destroyed = 0;
  auto* color = new Counted<QELTDefaultVisualizationColor>(&destroyed);
  EXPECT_EQ(color->GetReferenceCount(), 0u);
  delete color;
  EXPECT_EQ(destroyed, 1);
}

TEST(OwnershipRuleTest, SharedObjectSurvivesTheFirstHolder) {
  int destroyed = 0;
  auto* id = new Counted<QELTDefaultVisualizationEntityID>(&destroyed);
  auto* first = new QELTVisualizationEntityIDHandle(id);
  QELTVisualizationEntityIDHandle second(id);
  EXPECT_EQ(id->GetReferenceCount(), 2u);
  delete first;
  EXPECT_EQ(destroyed, 0);
  EXPECT_EQ(id->GetReferenceCount(), 1u);
  second = QELTVisualizationEntityIDHandle();
  EXPECT_EQ(destroyed, 1);
}

}  // namespace
