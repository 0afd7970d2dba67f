// Behaviour that views and captures share: the optional strings and flags, the point-and-two-
// directions setters, and every counted object member they hold.

#include <cmath>
#include <limits>

#include "QELTDefaultVisualizationCamera.h"
#include "QELTDefaultVisualizationCapture.h"
#include "QELTDefaultVisualizationEntityID.h"
#include "QELTDefaultVisualizationPIDArray.h"
#include "QELTDefaultVisualizationView.h"
#include "support/TestSupport.h"

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

struct ViewKind {
  using Object = QELTDefaultVisualizationView;
  using Interface = QELTVisualizationView;
  static QELTResult SetAxis(Object& o, const float* p, const float* f, const float* s) {
    return o.SetViewAxis(p, f, s);
  }
  static QELTResult GetAxis(const Interface& i, float* p, float* f, float* s) { return i.GetViewAxis(p, f, s); }
};
struct CaptureKind {
  using Object = QELTDefaultVisualizationCapture;
  using Interface = QELTVisualizationCapture;
  static QELTResult SetAxis(Object& o, const float* p, const float* f, const float* s) {
    return o.SetClippingPlane(p, f, s);
  }
  static QELTResult GetAxis(const Interface& i, float* p, float* f, float* s) { return i.GetClippingPlane(p, f, s); }
};

template <typename Kind>
class ViewCaptureTest : public ::testing::Test {};
using Kinds = ::testing::Types<ViewKind, CaptureKind>;
TYPED_TEST_SUITE(ViewCaptureTest, Kinds);

TYPED_TEST(ViewCaptureTest, NewObjectHasNoNamePIDHiddenFlagOrObjects) {
  typename TypeParam::Object object;
  typename TypeParam::Interface& asInterface = object;
  EXPECT_EQ(0u, object.GetReferenceCount());

  QELTString text(u"stale");
  EXPECT_EQ(QELT_E_FAIL, asInterface.GetDisplayName(text));
  EXPECT_EQ(0, text.length());
  text = QELTString(u"stale");
  EXPECT_EQ(QELT_E_FAIL, asInterface.GetPID(text));
  EXPECT_EQ(0, text.length());

  bool hidden = true;
  EXPECT_EQ(QELT_E_FAIL, asInterface.GetIsHidden(hidden));
  EXPECT_FALSE(hidden);

  QELTDefaultVisualizationPIDArray dummyPIDs;
  QELTVisualizationPIDArray* pids = &dummyPIDs;
  EXPECT_EQ(QELT_E_FAIL, asInterface.GetAnnotationPIDs(pids));
  EXPECT_EQ(nullptr, pids);
  QELTDefaultVisualizationEntityID dummyID;
  QELTVisualizationEntityID* id = &dummyID;
  EXPECT_EQ(QELT_E_FAIL, asInterface.GetEntityID(id));
  EXPECT_EQ(nullptr, id);
}

TYPED_TEST(ViewCaptureTest, DisplayNameMayBeEmptyButPIDMayNot) {
  typename TypeParam::Object object;
  QELTString text;

  EXPECT_EQ(QELT_S_OK, object.SetDisplayName(QELTString()));
  EXPECT_EQ(QELT_S_OK, object.GetDisplayName(text));
  EXPECT_EQ(0, text.length());
  EXPECT_EQ(QELT_S_OK, object.SetDisplayName(QELTString(u"Front")));
  EXPECT_EQ(QELT_S_OK, object.GetDisplayName(text));
  EXPECT_EQ(QELTString(u"Front"), text);

  EXPECT_EQ(QELT_E_INVALID_ARGUMENT, object.SetPID(QELTString()));
  EXPECT_EQ(QELT_E_FAIL, object.GetPID(text));
  EXPECT_EQ(QELT_S_OK, object.SetPID(QELTString(u"PID-7")));
  EXPECT_EQ(QELT_E_INVALID_ARGUMENT, object.SetPID(QELTString()));
  EXPECT_EQ(QELT_S_OK, object.GetPID(text));
  EXPECT_EQ(QELTString(u"PID-7"), text);
}

TYPED_TEST(ViewCaptureTest, HiddenFlagCountsAsSetAlsoWhenFalse) {
  typename TypeParam::Object object;
  bool hidden = true;
  EXPECT_EQ(QELT_S_OK, object.SetIsHidden(false));
  EXPECT_EQ(QELT_S_OK, object.GetIsHidden(hidden));
  EXPECT_FALSE(hidden);
  EXPECT_EQ(QELT_S_OK, object.SetIsHidden(true));
  EXPECT_EQ(QELT_S_OK, object.GetIsHidden(hidden));
  EXPECT_TRUE(hidden);
}

struct AxisCase {
  const char* name;
  float first[3];
  float second[3];
  long expected;
};

constexpr AxisCase kAxisCases[] = {
    {"perpendicular", {1, 0, 0}, {0, 1, 0}, QELT_S_OK},
    {"opposite senses", {1, 0, 0}, {-1, 0, 0}, QELT_S_OK},
    {"oblique, not normalised", {3, 4, 0}, {0, 0, 9}, QELT_S_OK},
    {"same sense, other length", {1, 0, 0}, {2, 0, 0}, QELT_E_INVALID_ARGUMENT},
    {"identical", {0, 0, 1}, {0, 0, 1}, QELT_E_INVALID_ARGUMENT},
    {"zero first direction", {0, 0, 0}, {0, 1, 0}, QELT_E_INVALID_ARGUMENT},
    {"zero second direction", {1, 0, 0}, {0, 0, 0}, QELT_E_INVALID_ARGUMENT},
    {"NaN direction", {kNaN, 0, 0}, {0, 1, 0}, QELT_E_INVALID_ARGUMENT},
};

TYPED_TEST(ViewCaptureTest, PointAndDirectionsNeedAnAngleAboveZero) {
  const float oldPoint[3] = {7, 8, 9}, oldFirst[3] = {0, 0, 1}, oldSecond[3] = {0, 1, 0};
  const float point[3] = {1, 2, 3};
  for (const AxisCase& c : kAxisCases) {
    typename TypeParam::Object object;
    ASSERT_EQ(QELT_S_OK, TypeParam::SetAxis(object, oldPoint, oldFirst, oldSecond)) << "case " << c.name;
    EXPECT_EQ(c.expected, TypeParam::SetAxis(object, point, c.first, c.second)) << "case " << c.name;

    const bool accepted = c.expected == QELT_S_OK;
    float p[3], f[3], s[3];
    EXPECT_EQ(QELT_S_OK, TypeParam::GetAxis(object, p, f, s)) << "case " << c.name;
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(accepted ? point[i] : oldPoint[i], p[i]) << "case " << c.name;
      EXPECT_EQ(accepted ? c.first[i] : oldFirst[i], f[i]) << "case " << c.name;
      EXPECT_EQ(accepted ? c.second[i] : oldSecond[i], s[i]) << "case " << c.name;
    }

    typename TypeParam::Object fresh;
    EXPECT_EQ(c.expected, TypeParam::SetAxis(fresh, point, c.first, c.second)) << "case " << c.name;
    EXPECT_EQ(accepted ? QELT_S_OK : QELT_E_FAIL, TypeParam::GetAxis(fresh, p, f, s)) << "case " << c.name;
  }
}

TYPED_TEST(ViewCaptureTest, NullBufferIsRefusedAndNothingIsReadOrWritten) {
  const float point[3] = {1, 2, 3}, first[3] = {1, 0, 0}, second[3] = {0, 1, 0};
  const float other[3] = {0, 0, 1};
  typename TypeParam::Object object;
  ASSERT_EQ(QELT_S_OK, TypeParam::SetAxis(object, point, first, second));
  for (int missing = 0; missing < 3; ++missing) {
    const float* in[3] = {other, second, first};
    in[missing] = nullptr;
    EXPECT_EQ(QELT_E_INVALID_ARGUMENT, TypeParam::SetAxis(object, in[0], in[1], in[2])) << "null " << missing;

    float buffers[3][3] = {{-1, -1, -1}, {-1, -1, -1}, {-1, -1, -1}};
    float* out[3] = {buffers[0], buffers[1], buffers[2]};
    out[missing] = nullptr;
    EXPECT_EQ(QELT_E_INVALID_ARGUMENT, TypeParam::GetAxis(object, out[0], out[1], out[2])) << "null " << missing;
    for (const auto& buffer : buffers)
      for (float value : buffer) EXPECT_EQ(-1.0f, value) << "null " << missing;
  }
  float p[3], f[3], s[3];
  ASSERT_EQ(QELT_S_OK, TypeParam::GetAxis(object, p, f, s));
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(point[i], p[i]);
    EXPECT_EQ(first[i], f[i]);
    EXPECT_EQ(second[i], s[i]);
  }
}

TEST(ViewTest, NewViewAxisReadsTheUnsetValue) {
  QELTDefaultVisualizationView view;
  float p[3] = {}, f[3] = {}, s[3] = {};
  EXPECT_EQ(QELT_E_FAIL, view.GetViewAxis(p, f, s));
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(std::numeric_limits<float>::max(), p[i]);
    EXPECT_EQ(std::numeric_limits<float>::max(), f[i]);
    EXPECT_EQ(std::numeric_limits<float>::max(), s[i]);
  }
}

// One counted object member of a view or a capture: how to create the object, read and set it, and
// whether setting null empties the member (else it is refused).
template <typename OwnerT, typename ObjectT, typename InterfaceT, bool NullEmpties>
struct MemberTraits {
  using Owner = OwnerT;
  using Object = ObjectT;
  using Interface = InterfaceT;
  static constexpr bool kNullEmpties = NullEmpties;
};

struct ViewAnnotationPIDs
    : MemberTraits<QELTDefaultVisualizationView, QELTDefaultVisualizationPIDArray, QELTVisualizationPIDArray, false> {
  static QELTResult Get(QELTVisualizationView& o, Interface*& out) { return o.GetAnnotationPIDs(out); }
  static QELTResult Set(Owner& o, Interface* in) { return o.SetAnnotationPIDs(in); }
};
struct ViewEntityID
    : MemberTraits<QELTDefaultVisualizationView, QELTDefaultVisualizationEntityID, QELTVisualizationEntityID, false> {
  static QELTResult Get(QELTVisualizationView& o, Interface*& out) { return o.GetEntityID(out); }
  static QELTResult Set(Owner& o, Interface* in) { return o.SetEntityID(in); }
};
struct CaptureCamera
    : MemberTraits<QELTDefaultVisualizationCapture, QELTDefaultVisualizationCamera, QELTVisualizationCamera, false> {
  static QELTResult Get(QELTVisualizationCapture& o, Interface*& out) { return o.GetCamera(out); }
  static QELTResult Set(Owner& o, Interface* in) { return o.SetCamera(in); }
};
struct CaptureAnnotationPIDs : MemberTraits<QELTDefaultVisualizationCapture, QELTDefaultVisualizationPIDArray,
                                            QELTVisualizationPIDArray, false> {
  static QELTResult Get(QELTVisualizationCapture& o, Interface*& out) { return o.GetAnnotationPIDs(out); }
  static QELTResult Set(Owner& o, Interface* in) { return o.SetAnnotationPIDs(in); }
};
struct CaptureBodyPIDs
    : MemberTraits<QELTDefaultVisualizationCapture, QELTDefaultVisualizationPIDArray, QELTVisualizationPIDArray, true> {
  static QELTResult Get(QELTVisualizationCapture& o, Interface*& out) { return o.GetBodyPIDs(out); }
  static QELTResult Set(Owner& o, Interface* in) { return o.SetBodyPIDs(in); }
};
struct CaptureZRACGPIDs
    : MemberTraits<QELTDefaultVisualizationCapture, QELTDefaultVisualizationPIDArray, QELTVisualizationPIDArray, true> {
  static QELTResult Get(QELTVisualizationCapture& o, Interface*& out) { return o.GetZRACGPIDs(out); }
  static QELTResult Set(Owner& o, Interface* in) { return o.SetZRACGPIDs(in); }
};
struct CaptureEntityID : MemberTraits<QELTDefaultVisualizationCapture, QELTDefaultVisualizationEntityID,
                                      QELTVisualizationEntityID, false> {
  static QELTResult Get(QELTVisualizationCapture& o, Interface*& out) { return o.GetEntityID(out); }
  static QELTResult Set(Owner& o, Interface* in) { return o.SetEntityID(in); }
};

template <typename Member>
class ViewCaptureMemberTest : public ::testing::Test {
 protected:
  using Owner = typename Member::Owner;
  using Interface = typename Member::Interface;
  using Object = Counted<typename Member::Object>;

  static Interface* Held(Owner& owner) {
    Interface* out = nullptr;
    Member::Get(owner, out);
    return out;
  }
};

using Members = ::testing::Types<ViewAnnotationPIDs, ViewEntityID, CaptureCamera, CaptureAnnotationPIDs,
                                 CaptureBodyPIDs, CaptureZRACGPIDs, CaptureEntityID>;
TYPED_TEST_SUITE(ViewCaptureMemberTest, Members);

TYPED_TEST(ViewCaptureMemberTest, NewOwnerWritesNullAndFails) {
  int destroyed = 0;
  typename TestFixture::Object stale(&destroyed);
  typename TestFixture::Owner owner;
  typename TestFixture::Interface* read = &stale;
  EXPECT_EQ(QELT_E_FAIL, TypeParam::Get(owner, read));
  EXPECT_EQ(nullptr, read);
}

TYPED_TEST(ViewCaptureMemberTest, OwnerHoldsOneReferenceAndReleasesItWhenDestroyed) {
  int destroyed = 0;
  auto* object = new typename TestFixture::Object(&destroyed);
  auto* owner = new typename TestFixture::Owner;

  EXPECT_EQ(QELT_S_OK, TypeParam::Set(*owner, object));
  EXPECT_EQ(1u, object->GetReferenceCount());
  typename TestFixture::Interface* read = nullptr;
  EXPECT_EQ(QELT_S_OK, TypeParam::Get(*owner, read));
  EXPECT_EQ(object, read);
  EXPECT_EQ(1u, object->GetReferenceCount()) << "a getter lends, it takes no reference";

  delete owner;
  EXPECT_EQ(1, destroyed);
}

TYPED_TEST(ViewCaptureMemberTest, ReplacingReleasesThePreviousObject) {
  int firstDestroyed = 0, secondDestroyed = 0;
  auto* first = new typename TestFixture::Object(&firstDestroyed);
  auto* second = new typename TestFixture::Object(&secondDestroyed);
  typename TestFixture::Owner owner;

  ASSERT_EQ(QELT_S_OK, TypeParam::Set(owner, first));
  ASSERT_EQ(QELT_S_OK, TypeParam::Set(owner, first));
  EXPECT_EQ(1u, first->GetReferenceCount()) << "setting the held object again keeps one reference";
  EXPECT_EQ(0, firstDestroyed);

  EXPECT_EQ(QELT_S_OK, TypeParam::Set(owner, second));
  EXPECT_EQ(1, firstDestroyed);
  EXPECT_EQ(1u, second->GetReferenceCount());
  EXPECT_EQ(second, TestFixture::Held(owner));
}

TYPED_TEST(ViewCaptureMemberTest, ObjectHeldElsewhereOutlivesTheOwner) {
  int destroyed = 0;
  auto* object = new typename TestFixture::Object(&destroyed);
  object->RaiseReference();  // the producer keeps a reference of its own
  {
    typename TestFixture::Owner owner;
    ASSERT_EQ(QELT_S_OK, TypeParam::Set(owner, object));
    EXPECT_EQ(2u, object->GetReferenceCount());
  }
  EXPECT_EQ(0, destroyed);
  EXPECT_EQ(1u, object->GetReferenceCount());
  qeltReleaseReference(object);
  EXPECT_EQ(1, destroyed);
}

TYPED_TEST(ViewCaptureMemberTest, NullEmptiesOrIsRefusedAsTheMemberSays) {
  int destroyed = 0;
  auto* object = new typename TestFixture::Object(&destroyed);
  typename TestFixture::Owner owner;

  EXPECT_EQ(TypeParam::kNullEmpties ? QELT_S_OK : QELT_E_INVALID_ARGUMENT, TypeParam::Set(owner, nullptr));
  ASSERT_EQ(QELT_S_OK, TypeParam::Set(owner, object));

  typename TestFixture::Interface* read = object;
  if (TypeParam::kNullEmpties) {
    EXPECT_EQ(QELT_S_OK, TypeParam::Set(owner, nullptr));
    EXPECT_EQ(1, destroyed);
    EXPECT_EQ(QELT_E_FAIL, TypeParam::Get(owner, read));
    EXPECT_EQ(nullptr, read);
  } else {
    EXPECT_EQ(QELT_E_INVALID_ARGUMENT, TypeParam::Set(owner, nullptr));
    EXPECT_EQ(0, destroyed);
    EXPECT_EQ(1u, object->GetReferenceCount());
    EXPECT_EQ(QELT_S_OK, TypeParam::Get(owner, read));
    EXPECT_EQ(object, read);
  }
}

}  // namespace
