/*
 * Checks the reference-counting handles that hold the visualization objects: their types at
 * compile time and their counting at run time. HandleCases lists the handle classes, and the typed
 * tests run once for each entry, taking the handle, target, object and sibling types from it.
 * Counted objects report their destruction through an int, so a test can follow the count as
 * handles are copied, assigned and dropped. The tests at the end apply the ownership rules to
 * chosen classes outside the list. A new handle class joins the typed tests through an entry in
 * HandleCases.
 */
#include <type_traits>
#include <utility>

#include "QELTVisualizationRep.h"
#include "support/TestSupport.h"

namespace {

// One entry per handle class: the handle, its target type, an implementation
// it can hold, and the nearest other handle class (the other handle of the same
// type; for the polyline, the wire's), which must stay unrelated to it.
template <typename H, typename T, typename O, typename S>
struct HandleCase {
  using Handle = H;
  using Target = T;
  using Object = O;
  using Sibling = S;
};

// An empty fixture that only carries the type parameter; the tests reach their HandleCase entry as
// TypeParam. They create an Object and not a Target, since the two differ wherever the handle
// points to an interface.
template <typename Case>
class HandleTest : public testing::Test {};

// All 55 handle classes.
// clang-format off
using HandleCases = testing::Types<
    HandleCase<QELTVisualizationAttributesHandle, QELTVisualizationAttributes, QELTDefaultVisualizationAttributes, QELTDefaultVisualizationAttributesHandle>,
    HandleCase<QELTDefaultVisualizationAttributesHandle, QELTDefaultVisualizationAttributes, QELTDefaultVisualizationAttributes, QELTVisualizationAttributesHandle>,
    HandleCase<QELTVisualizationBoundingVolumeHandle, QELTVisualizationBoundingVolume, QELTDefaultVisualizationBoundingVolume, QELTDefaultVisualizationBoundingVolumeHandle>,
    HandleCase<QELTDefaultVisualizationBoundingVolumeHandle, QELTDefaultVisualizationBoundingVolume, QELTDefaultVisualizationBoundingVolume, QELTVisualizationBoundingVolumeHandle>,
    HandleCase<QELTVisualizationCameraHandle, QELTVisualizationCamera, QELTDefaultVisualizationCamera, QELTDefaultVisualizationCameraHandle>,
    HandleCase<QELTDefaultVisualizationCameraHandle, QELTDefaultVisualizationCamera, QELTDefaultVisualizationCamera, QELTVisualizationCameraHandle>,
    HandleCase<QELTVisualizationCaptureHandle, QELTVisualizationCapture, QELTDefaultVisualizationCapture, QELTDefaultVisualizationCaptureHandle>,
    HandleCase<QELTDefaultVisualizationCaptureHandle, QELTDefaultVisualizationCapture, QELTDefaultVisualizationCapture, QELTVisualizationCaptureHandle>,
    HandleCase<QELTVisualizationCaptureArrayHandle, QELTVisualizationCaptureArray, QELTDefaultVisualizationCaptureArray, QELTDefaultVisualizationCaptureArrayHandle>,
    HandleCase<QELTDefaultVisualizationCaptureArrayHandle, QELTDefaultVisualizationCaptureArray, QELTDefaultVisualizationCaptureArray, QELTVisualizationCaptureArrayHandle>,
    HandleCase<QELTVisualizationColorHandle, QELTVisualizationColor, QELTDefaultVisualizationColor, QELTDefaultVisualizationColorHandle>,
    HandleCase<QELTDefaultVisualizationColorHandle, QELTDefaultVisualizationColor, QELTDefaultVisualizationColor, QELTVisualizationColorHandle>,
    HandleCase<QELTVisualizationEntityIDHandle, QELTVisualizationEntityID, QELTDefaultVisualizationEntityID, QELTDefaultVisualizationEntityIDHandle>,
    HandleCase<QELTDefaultVisualizationEntityIDHandle, QELTDefaultVisualizationEntityID, QELTDefaultVisualizationEntityID, QELTVisualizationEntityIDHandle>,
    HandleCase<QELTVisualizationFontHandle, QELTVisualizationFont, QELTDefaultVisualizationFont, QELTDefaultVisualizationFontHandle>,
    HandleCase<QELTDefaultVisualizationFontHandle, QELTDefaultVisualizationFont, QELTDefaultVisualizationFont, QELTVisualizationFontHandle>,
    HandleCase<QELTVisualizationHiddenHandle, QELTVisualizationHidden, QELTDefaultVisualizationHidden, QELTDefaultVisualizationHiddenHandle>,
    HandleCase<QELTDefaultVisualizationHiddenHandle, QELTDefaultVisualizationHidden, QELTDefaultVisualizationHidden, QELTVisualizationHiddenHandle>,
    HandleCase<QELTVisualizationLineDefinitionArrayHandle, QELTVisualizationLineDefinitionArray, QELTDefaultVisualizationLineDefinitionArray, QELTDefaultVisualizationLineDefinitionArrayHandle>,
    HandleCase<QELTDefaultVisualizationLineDefinitionArrayHandle, QELTDefaultVisualizationLineDefinitionArray, QELTDefaultVisualizationLineDefinitionArray, QELTVisualizationLineDefinitionArrayHandle>,
    HandleCase<QELTVisualizationLineTypeHandle, QELTVisualizationLineType, QELTDefaultVisualizationLineType, QELTDefaultVisualizationLineTypeHandle>,
    HandleCase<QELTDefaultVisualizationLineTypeHandle, QELTDefaultVisualizationLineType, QELTDefaultVisualizationLineType, QELTVisualizationLineTypeHandle>,
    HandleCase<QELTVisualizationMeshHandle, QELTVisualizationMesh, QELTDefaultVisualizationMesh, QELTDefaultVisualizationMeshHandle>,
    HandleCase<QELTDefaultVisualizationMeshHandle, QELTDefaultVisualizationMesh, QELTDefaultVisualizationMesh, QELTVisualizationMeshHandle>,
    HandleCase<QELTVisualizationMeshBodyHandle, QELTVisualizationMeshBody, QELTDefaultVisualizationMeshBody, QELTDefaultVisualizationMeshBodyHandle>,
    HandleCase<QELTDefaultVisualizationMeshBodyHandle, QELTDefaultVisualizationMeshBody, QELTDefaultVisualizationMeshBody, QELTVisualizationMeshBodyHandle>,
    HandleCase<QELTVisualizationNormalsArrayHandle, QELTVisualizationNormalsArray, QELTDefaultVisualizationNormalsArray, QELTDefaultVisualizationNormalsArrayHandle>,
    HandleCase<QELTDefaultVisualizationNormalsArrayHandle, QELTDefaultVisualizationNormalsArray, QELTDefaultVisualizationNormalsArray, QELTVisualizationNormalsArrayHandle>,
    HandleCase<QELTVisualizationPIDArrayHandle, QELTVisualizationPIDArray, QELTDefaultVisualizationPIDArray, QELTDefaultVisualizationPIDArrayHandle>,
    HandleCase<QELTDefaultVisualizationPIDArrayHandle, QELTDefaultVisualizationPIDArray, QELTDefaultVisualizationPIDArray, QELTVisualizationPIDArrayHandle>,
    HandleCase<QELTVisualizationPMIBodyHandle, QELTVisualizationPMIBody, QELTDefaultVisualizationPMIBody, QELTDefaultVisualizationPMIBodyHandle>,
    HandleCase<QELTDefaultVisualizationPMIBodyHandle, QELTDefaultVisualizationPMIBody, QELTDefaultVisualizationPMIBody, QELTVisualizationPMIBodyHandle>,
    HandleCase<QELTVisualizationPointBodyHandle, QELTVisualizationPointBody, QELTDefaultVisualizationPointBody, QELTDefaultVisualizationPointBodyHandle>,
    HandleCase<QELTDefaultVisualizationPointBodyHandle, QELTDefaultVisualizationPointBody, QELTDefaultVisualizationPointBody, QELTVisualizationPointBodyHandle>,
    HandleCase<QELTVisualizationPointsHandle, QELTVisualizationPoints, QELTDefaultVisualizationPoints, QELTDefaultVisualizationPointsHandle>,
    HandleCase<QELTDefaultVisualizationPointsHandle, QELTDefaultVisualizationPoints, QELTDefaultVisualizationPoints, QELTVisualizationPointsHandle>,
    HandleCase<QELTVisualizationPointsArrayHandle, QELTVisualizationPointsArray, QELTDefaultVisualizationPointsArray, QELTDefaultVisualizationPointsArrayHandle>,
    HandleCase<QELTDefaultVisualizationPointsArrayHandle, QELTDefaultVisualizationPointsArray, QELTDefaultVisualizationPointsArray, QELTVisualizationPointsArrayHandle>,
    HandleCase<QELTVisualizationSceneGraphNodeHandle, QELTVisualizationSceneGraphNode, QELTDefaultVisualizationSceneGraphNode, QELTDefaultVisualizationSceneGraphNodeHandle>,
    HandleCase<QELTDefaultVisualizationSceneGraphNodeHandle, QELTDefaultVisualizationSceneGraphNode, QELTDefaultVisualizationSceneGraphNode, QELTVisualizationSceneGraphNodeHandle>,
    HandleCase<QELTVisualizationTessellationArrayHandle, QELTVisualizationTessellationArray, QELTDefaultVisualizationTessellationArray, QELTDefaultVisualizationTessellationArrayHandle>,
    HandleCase<QELTDefaultVisualizationTessellationArrayHandle, QELTDefaultVisualizationTessellationArray, QELTDefaultVisualizationTessellationArray, QELTVisualizationTessellationArrayHandle>,
    HandleCase<QELTVisualizationTextHandle, QELTVisualizationText, QELTDefaultVisualizationText, QELTDefaultVisualizationTextHandle>,
    HandleCase<QELTDefaultVisualizationTextHandle, QELTDefaultVisualizationText, QELTDefaultVisualizationText, QELTVisualizationTextHandle>,
    HandleCase<QELTVisualizationTextPropertiesHandle, QELTVisualizationTextProperties, QELTDefaultVisualizationTextProperties, QELTDefaultVisualizationTextPropertiesHandle>,
    HandleCase<QELTDefaultVisualizationTextPropertiesHandle, QELTDefaultVisualizationTextProperties, QELTDefaultVisualizationTextProperties, QELTVisualizationTextPropertiesHandle>,
    HandleCase<QELTVisualizationViewHandle, QELTVisualizationView, QELTDefaultVisualizationView, QELTDefaultVisualizationViewHandle>,
    HandleCase<QELTDefaultVisualizationViewHandle, QELTDefaultVisualizationView, QELTDefaultVisualizationView, QELTVisualizationViewHandle>,
    HandleCase<QELTVisualizationViewArrayHandle, QELTVisualizationViewArray, QELTDefaultVisualizationViewArray, QELTDefaultVisualizationViewArrayHandle>,
    HandleCase<QELTDefaultVisualizationViewArrayHandle, QELTDefaultVisualizationViewArray, QELTDefaultVisualizationViewArray, QELTVisualizationViewArrayHandle>,
    HandleCase<QELTVisualizationWireHandle, QELTVisualizationWire, QELTDefaultVisualizationWire, QELTDefaultVisualizationWireHandle>,
    HandleCase<QELTDefaultVisualizationWireHandle, QELTDefaultVisualizationWire, QELTDefaultVisualizationWire, QELTVisualizationWireHandle>,
    HandleCase<QELTVisualizationWireBodyHandle, QELTVisualizationWireBody, QELTDefaultVisualizationWireBody, QELTDefaultVisualizationWireBodyHandle>,
    HandleCase<QELTDefaultVisualizationWireBodyHandle, QELTDefaultVisualizationWireBody, QELTDefaultVisualizationWireBody, QELTVisualizationWireBodyHandle>,
    HandleCase<QELTDefaultVisualizationPolylineHandle, QELTDefaultVisualizationPolyline,
               QELTDefaultVisualizationPolyline, QELTDefaultVisualizationWireHandle>>;
// clang-format on
TYPED_TEST_SUITE(HandleTest, HandleCases);

// The body holds only static assertions, so the checks are made when the template is instantiated
// for an entry, and a violation stops the build instead of failing a test.
TYPED_TEST(HandleTest, IsAThinTypedReferenceHandle) {
  using Handle = typename TypeParam::Handle;
  static_assert(std::is_base_of<QELTReferenceHandle, Handle>::value, "handles derive from the base handle");
  // A field added to one handle class would normally make it larger than the base. Without such
  // fields, a handle copied as its base loses no state to slicing.
  static_assert(sizeof(Handle) == sizeof(QELTReferenceHandle), "handles carry no data of their own");
  static_assert(std::has_virtual_destructor<Handle>::value, "handles have a virtual destructor");
}

TYPED_TEST(HandleTest, OperationsCarryTheTargetType) {
  using Handle = typename TypeParam::Handle;
  using Target = typename TypeParam::Target;
  using Sibling = typename TypeParam::Sibling;
  // is_convertible tests implicit conversion, the form "Handle first = object" used further down;
  // an explicit constructor would fail it.
  static_assert(std::is_convertible<Target*, Handle>::value, "built implicitly on a target pointer");
  static_assert(std::is_default_constructible<Handle>::value, "an empty handle needs no argument");
  // A const handle still gives out a non-const pointer here, whereas operator-> on a const handle
  // adds const to the target. A change to one of the two has to keep this difference.
  static_assert(std::is_same<decltype(std::declval<const Handle&>().operator Target*()), Target*>::value,
                "converts to the target pointer");
  static_assert(std::is_same<decltype(std::declval<Handle&>().operator->()), Target*>::value, "");
  static_assert(std::is_same<decltype(std::declval<const Handle&>().operator->()), const Target*>::value, "");
  // A chain a = b = c still works with a const result, because the right-hand side is taken by
  // const reference.
  static_assert(std::is_same<decltype(std::declval<Handle&>() = std::declval<const Handle&>()), const Handle&>::value,
                "assignment returns a const reference");
  static_assert(std::is_same<decltype(std::declval<const Handle&>() == std::declval<const Handle&>()), bool>::value,
                "");
  static_assert(std::is_same<decltype(std::declval<const Handle&>() < std::declval<const Handle&>()), bool>::value, "");
  // C++ allows one user-defined conversion in an implicit sequence. Handle to pointer and pointer
  // to the other handle would be two, so the siblings stay apart unless one of them gains a direct
  // conversion; moving between them takes an explicit step.
  static_assert(!std::is_convertible<Handle, Sibling>::value && !std::is_convertible<Sibling, Handle>::value,
                "two handle classes never convert into each other");
  static_assert(!std::is_base_of<Handle, Sibling>::value && !std::is_base_of<Sibling, Handle>::value, "");
}

// Equality and order depend on the object held and not on the handle, so two handles on one object
// are equal and neither sorts before the other. A std::set or std::map keyed by handles needs this
// to treat them as one key.
TYPED_TEST(HandleTest, ComparesAndOrdersByObject) {
  using Handle = typename TypeParam::Handle;
  using Object = typename TypeParam::Object;
  Handle a(new Object());
  Handle b(new Object());
  const Handle alsoA(a);
  EXPECT_TRUE(a == alsoA);
  EXPECT_FALSE(a == b);
  // Exactly one direction must be true for two distinct objects; which one is left open, so the
  // test does not depend on where the objects are allocated.
  EXPECT_NE(a < b, b < a);
  EXPECT_FALSE(a < alsoA);
}

TYPED_TEST(HandleTest, EmptyHandleIsNull) {
  using Handle = typename TypeParam::Handle;
  const Handle empty;
  EXPECT_FALSE(empty.IsValid());
  // empty is const, so operator-> has the type const Target*, and the cast to it runs through the
  // handle's conversion operator. operator-> itself is only named inside decltype and never called
  // on the empty handle.
  EXPECT_EQ(static_cast<decltype(empty.operator->())>(empty), nullptr);
  EXPECT_TRUE(empty == Handle());
  EXPECT_FALSE(empty < Handle());
}

// Follows the count through nested scopes: 1 with first, 2 with second, 3 once third is assigned,
// 1 after the inner block, then 0 and destruction after the outer one. destroyed is an int and not
// a bool, so that a repeated destruction could show as 2.
TYPED_TEST(HandleTest, CountsEveryHolderAndDestroysOnce) {
  using Handle = typename TypeParam::Handle;
  using Object = typename TypeParam::Object;
  int destroyed = 0;
  // A raw pointer adds no reference, so the counts read through it are those of the handles alone.
  // It must not be used after the outer block, where the last handle destroys the object.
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
      // The alias avoids the compiler warning that "third = third" can cause. The count has to
      // stay at 3: assigning a handle to itself must neither drop nor add a reference.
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
  // Raises the count to 1 before a handle takes the object, so that it stays alive when holder
  // lets go.
  second->RaiseReference();  // the test keeps its own reference
  // The first object had holder as its only owner and is destroyed by this assignment. The
  // temporary ends with the statement, so the count of 2 checked below stands for holder and the
  // test's own reference.
  holder = Handle(second);
  EXPECT_EQ(destroyedFirst, 1);
  EXPECT_EQ(second->GetReferenceCount(), 2u);
  // Assigning an empty handle gives up holder's reference: the count goes from 2 to 1, and the
  // object survives.
  holder = Handle();
  EXPECT_EQ(destroyedSecond, 0);
  // Takes the count to 0 but leaves the object in place; deleting at 0 is the work of the handles,
  // so a caller that counts by hand has to delete as well.
  second->LowerReference();
  delete second;
  EXPECT_EQ(destroyedSecond, 1);
}

TEST(HandleClassesTest, InterfaceAndImplementationHandlesAreUnrelated) {
  static_assert(!std::is_convertible<QELTVisualizationColorHandle, QELTDefaultVisualizationColorHandle>::value, "");
  static_assert(!std::is_convertible<QELTDefaultVisualizationColorHandle, QELTVisualizationColorHandle>::value, "");
  static_assert(!std::is_base_of<QELTVisualizationColorHandle, QELTDefaultVisualizationColorHandle>::value, "");
  // Color and entity ID are two interfaces of different kinds, a pairing that no HandleCase entry
  // contains.
  static_assert(!std::is_convertible<QELTVisualizationColorHandle, QELTVisualizationEntityIDHandle>::value, "");
}

// A new object starts with a count of 0, and with no handle involved nothing else deletes it, so
// its creator has to. If a handle had taken it, the handle would delete it on release, and a
// manual delete would destroy it a second time.
TEST(OwnershipRuleTest, NeverHeldObjectIsDeletedByItsCreatorWithoutCounting) {
  int destroyed = 0;
  auto* color = new Counted<QELTDefaultVisualizationColor>(&destroyed);
  EXPECT_EQ(color->GetReferenceCount(), 0u);
  delete color;
  EXPECT_EQ(destroyed, 1);
}

// Both handles are built from the raw pointer and not copied from each other. This works since the
// count is kept in the object, unlike with two std::shared_ptr made from one raw pointer, which
// would each count alone.
TEST(OwnershipRuleTest, SharedObjectSurvivesTheFirstHolder) {
  int destroyed = 0;
  auto* id = new Counted<QELTDefaultVisualizationEntityID>(&destroyed);
  // Allocated with new so that its end can be chosen: deleting it takes the count from 2 to 1
  // while second is still in scope.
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
