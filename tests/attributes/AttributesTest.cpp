/*
 * Checks how an attribute set holds its color, hidden, line type and font objects through
 * reference-counted handles. A small struct per member forwards to that member's getter and
 * setter, so one typed suite runs the same ownership checks on each of the four. The objects are
 * Counted, which lets a test follow both the reference count and the moment of destruction. Two
 * plain tests add what the typed suite does not look at: the order in which the set releases its
 * members, and that setting one member leaves the others unset.
 */
#include "QELTDefaultVisualizationAttributes.h"

#include <string>

#include "QELTDefaultVisualizationColor.h"
#include "QELTDefaultVisualizationFont.h"
#include "QELTDefaultVisualizationHidden.h"
#include "QELTDefaultVisualizationLineType.h"
#include "support/TestSupport.h"

namespace {

// One member of the attribute set: its interface and handle, the implementation the tests create,
// and the getter and setter that exchange it.
struct ColorMember {
  using Interface = QELTVisualizationColor;
  using Handle = QELTVisualizationColorHandle;
  using Object = QELTDefaultVisualizationColor;
  // Get fills the caller's handle by reference, while Set takes its handle by value. That argument
  // holds a reference of its own during the call and drops it afterwards, which is why the tests
  // expect a count of 1 after a Set from a temporary.
  static QELTResult Get(const QELTVisualizationAttributes& a, Handle& h) { return a.GetColor(h); }
  static QELTResult Set(QELTDefaultVisualizationAttributes& a, Handle h) { return a.SetColor(h); }
};
// The type names and the Get and Set signatures must match those of ColorMember, because the
// fixture and the typed tests look them up by name on whichever struct they are given.
struct HiddenMember {
  using Interface = QELTVisualizationHidden;
  using Handle = QELTVisualizationHiddenHandle;
  using Object = QELTDefaultVisualizationHidden;
  static QELTResult Get(const QELTVisualizationAttributes& a, Handle& h) { return a.GetHidden(h); }
  static QELTResult Set(QELTDefaultVisualizationAttributes& a, Handle h) { return a.SetHidden(h); }
};
struct LineTypeMember {
  using Interface = QELTVisualizationLineType;
  using Handle = QELTVisualizationLineTypeHandle;
  using Object = QELTDefaultVisualizationLineType;
  static QELTResult Get(const QELTVisualizationAttributes& a, Handle& h) { return a.GetLineType(h); }
  static QELTResult Set(QELTDefaultVisualizationAttributes& a, Handle h) { return a.SetLineType(h); }
};
struct FontMember {
  using Interface = QELTVisualizationFont;
  using Handle = QELTVisualizationFontHandle;
  using Object = QELTDefaultVisualizationFont;
  static QELTResult Get(const QELTVisualizationAttributes& a, Handle& h) { return a.GetFont(h); }
  static QELTResult Set(QELTDefaultVisualizationAttributes& a, Handle h) { return a.SetFont(h); }
};

template <typename Member>
class AttributesMemberTest : public ::testing::Test {
 protected:
  using Interface = typename Member::Interface;
  using Handle = typename Member::Handle;
  using Object = Counted<typename Member::Object>;

  // Returns null for an unset member, since the getter empties the handle. The pointer carries no
  // reference, so it is good only while the set, or some other handle, still holds the object.
  static Interface* Held(const QELTVisualizationAttributes& attributes) {
    Handle read;
    Member::Get(attributes, read);
    return read;  // still held by the attribute set after `read` lets go
  }
};

using Members = ::testing::Types<ColorMember, HiddenMember, LineTypeMember, FontMember>;
// Every TYPED_TEST below runs once for each struct listed in Members; a further member needs its
// own struct and an entry in that list.
TYPED_TEST_SUITE(AttributesMemberTest, Members);

TYPED_TEST(AttributesMemberTest, UnsetGetterEmptiesTheCallersHandle) {
  using Handle = typename TestFixture::Handle;
  // Locals are destroyed in reverse order, so a counter declared first outlives the set and the
  // handles whose objects write to it.
  int destroyed = 0;
  QELTDefaultVisualizationAttributes attributes;
  Handle caller(new typename TestFixture::Object(&destroyed));

  EXPECT_EQ(QELT_E_FAIL, TypeParam::Get(attributes, caller));
  EXPECT_FALSE(caller.IsValid());
  EXPECT_EQ(1, destroyed);  // the caller's handle let go of what it held before
}

TYPED_TEST(AttributesMemberTest, GetterGivesTheCallerAReferenceOfItsOwn) {
  using Handle = typename TestFixture::Handle;
  using Interface = typename TestFixture::Interface;
  int destroyed = 0;
  auto* object = new typename TestFixture::Object(&destroyed);
  // Declared outside the block so that it survives the attribute set and ends up as the only
  // holder.
  Handle read;
  {
    QELTDefaultVisualizationAttributes attributes;
    EXPECT_EQ(QELT_S_OK, TypeParam::Set(attributes, Handle(object)));
    EXPECT_EQ(1u, object->GetReferenceCount());

    EXPECT_EQ(QELT_S_OK, TypeParam::Get(attributes, read));
    // Both sides are converted to the interface pointer, so the comparison is between addresses of
    // the same type.
    EXPECT_EQ(static_cast<Interface*>(object), static_cast<Interface*>(read));
    EXPECT_EQ(2u, object->GetReferenceCount());
  }
  EXPECT_EQ(0, destroyed);  // the caller's handle outlives the attribute set
  EXPECT_EQ(1u, object->GetReferenceCount());
  read = Handle();
  EXPECT_EQ(1, destroyed);
}

TYPED_TEST(AttributesMemberTest, DestroyingTheSetDestroysAnObjectNothingElseHolds) {
  using Handle = typename TestFixture::Handle;
  int destroyed = 0;
  auto* attributes = new QELTDefaultVisualizationAttributes;
  EXPECT_EQ(QELT_S_OK, TypeParam::Set(*attributes, Handle(new typename TestFixture::Object(&destroyed))));
  EXPECT_EQ(0, destroyed);
  // Up to here the set is a bare pointer. The handle becomes its only holder, so emptying it on
  // the next line destroys the set, and the set in turn drops the last reference to its member.
  QELTVisualizationAttributesHandle holder(attributes);
  holder = QELTVisualizationAttributesHandle();
  EXPECT_EQ(1, destroyed);
}

TYPED_TEST(AttributesMemberTest, ReplacingReleasesThePreviousObjectAtOnce) {
  using Handle = typename TestFixture::Handle;
  using Interface = typename TestFixture::Interface;
  int firstDestroyed = 0;
  int secondDestroyed = 0;
  QELTDefaultVisualizationAttributes attributes;
  EXPECT_EQ(QELT_S_OK, TypeParam::Set(attributes, Handle(new typename TestFixture::Object(&firstDestroyed))));
  auto* second = new typename TestFixture::Object(&secondDestroyed);
  EXPECT_EQ(QELT_S_OK, TypeParam::Set(attributes, Handle(second)));
  // Checked while the set is still alive: the first object has to go during the second Set, not
  // when the set is destroyed.
  EXPECT_EQ(1, firstDestroyed);
  EXPECT_EQ(0, secondDestroyed);
  EXPECT_EQ(static_cast<Interface*>(second), TestFixture::Held(attributes));
  EXPECT_EQ(1u, second->GetReferenceCount());

  // Setting the object already held keeps it.
  EXPECT_EQ(QELT_S_OK, TypeParam::Set(attributes, Handle(second)));
  EXPECT_EQ(0, secondDestroyed);
  // The handle passed in raised the count only for the length of the call. A 2 here would mean
  // that setting the same object again left a reference behind, and the object would never be
  // destroyed.
  EXPECT_EQ(1u, second->GetReferenceCount());
}

TYPED_TEST(AttributesMemberTest, EmptyHandleIsRefusedAndTheHeldObjectStays) {
  using Handle = typename TestFixture::Handle;
  using Interface = typename TestFixture::Interface;
  int destroyed = 0;
  QELTDefaultVisualizationAttributes attributes;
  // An empty handle is tried both on an unset member and on a set one, so it cannot serve to clear
  // a member: the refusal leaves the held object and its count as they were.
  EXPECT_EQ(QELT_E_INVALID_ARGUMENT, TypeParam::Set(attributes, Handle()));
  EXPECT_EQ(nullptr, TestFixture::Held(attributes));

  auto* object = new typename TestFixture::Object(&destroyed);
  EXPECT_EQ(QELT_S_OK, TypeParam::Set(attributes, Handle(object)));
  EXPECT_EQ(QELT_E_INVALID_ARGUMENT, TypeParam::Set(attributes, Handle()));
  EXPECT_EQ(static_cast<Interface*>(object), TestFixture::Held(attributes));
  EXPECT_EQ(1u, object->GetReferenceCount());
  EXPECT_EQ(0, destroyed);
}

TYPED_TEST(AttributesMemberTest, ObjectSharedByTwoSetsOutlivesTheFirst) {
  using Handle = typename TestFixture::Handle;
  int destroyed = 0;
  auto* object = new typename TestFixture::Object(&destroyed);
  auto* first = new QELTDefaultVisualizationAttributes;
  QELTDefaultVisualizationAttributesHandle second(new QELTDefaultVisualizationAttributes);
  QELTDefaultVisualizationAttributesHandle firstHolder(first);
  EXPECT_EQ(QELT_S_OK, TypeParam::Set(*first, Handle(object)));
  EXPECT_EQ(QELT_S_OK, TypeParam::Set(*second, Handle(object)));
  // One reference for each set; the temporary handles used for the two calls are already gone.
  EXPECT_EQ(2u, object->GetReferenceCount());

  // Destroys the first set, which takes the shared object from 2 references to 1. Emptying
  // `second` below removes the last one.
  firstHolder = QELTDefaultVisualizationAttributesHandle();
  EXPECT_EQ(0, destroyed);
  EXPECT_EQ(1u, object->GetReferenceCount());
  second = QELTDefaultVisualizationAttributesHandle();
  EXPECT_EQ(1, destroyed);
}

// Records the order in which the four members are destroyed.
template <typename Base>
class Logged : public Base {
 public:
  Logged(std::string* log, char tag) : m_log(log), m_tag(tag) {}
  // The tag is added when destruction of the object begins. The log string is only borrowed and
  // must outlive each object that writes to it.
  ~Logged() override { *m_log += m_tag; }

 private:
  std::string* m_log;
  char m_tag;
};

TEST(AttributesTest, DestructionReleasesFontLineTypeHiddenColorInThisOrder) {
  std::string log;
  auto* attributes = new QELTDefaultVisualizationAttributes;
  // The bare pointer converts to a temporary handle, so after the call the set holds the only
  // reference and destroying the set destroys the object.
  attributes->SetColor(new Logged<QELTDefaultVisualizationColor>(&log, 'c'));
  attributes->SetHidden(new Logged<QELTDefaultVisualizationHidden>(&log, 'h'));
  attributes->SetLineType(new Logged<QELTDefaultVisualizationLineType>(&log, 'l'));
  attributes->SetFont(new Logged<QELTDefaultVisualizationFont>(&log, 'f'));
  EXPECT_EQ("", log);
  delete attributes;
  // The members were set in the order c, h, l, f and must be released in the reverse order. A
  // change in how the set releases its members shows up as a different string.
  EXPECT_EQ("flhc", log);
}

TEST(AttributesTest, MembersAreIndependent) {
  QELTDefaultVisualizationAttributes attributes;
  EXPECT_EQ(QELT_S_OK, attributes.SetFont(new QELTDefaultVisualizationFont));
  QELTVisualizationColorHandle color;
  QELTVisualizationHiddenHandle hidden;
  QELTVisualizationLineTypeHandle lineType;
  QELTVisualizationFontHandle font;
  EXPECT_EQ(QELT_E_FAIL, attributes.GetColor(color));
  EXPECT_EQ(QELT_E_FAIL, attributes.GetHidden(hidden));
  EXPECT_EQ(QELT_E_FAIL, attributes.GetLineType(lineType));
  EXPECT_EQ(QELT_S_OK, attributes.GetFont(font));
}

}  // namespace
