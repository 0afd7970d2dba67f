#include "QELTDefaultVisualizationText.h"

#include <cstddef>
#include <new>

#include "QELTDefaultVisualizationColor.h"
#include "QELTDefaultVisualizationEntityID.h"
#include "QELTDefaultVisualizationTextProperties.h"
#include "support/TestSupport.h"

// The ThreadSanitizer runtime defines the nothrow allocation itself, so the test cannot replace it
// there; the tests that inject failures skip themselves instead.
#if defined(__SANITIZE_THREAD__)
#define QELT_TEST_REPLACES_NOTHROW_NEW 0
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define QELT_TEST_REPLACES_NOTHROW_NEW 0
#endif
#endif
#ifndef QELT_TEST_REPLACES_NOTHROW_NEW
#define QELT_TEST_REPLACES_NOTHROW_NEW 1
#endif

namespace {
// While a NothrowFailures object lives, nothrow allocation number k (counted from 0) fails when
// bit k of its mask is set.
thread_local int g_nothrowAllocations = -1;  // -1: no NothrowFailures object lives
thread_local unsigned g_nothrowFailMask = 0;

class NothrowFailures {
 public:
  explicit NothrowFailures(unsigned mask) {
    g_nothrowFailMask = mask;
    g_nothrowAllocations = 0;
  }
  ~NothrowFailures() { g_nothrowAllocations = -1; }
  NothrowFailures(const NothrowFailures&) = delete;
  NothrowFailures& operator=(const NothrowFailures&) = delete;
};

// False where the replacement below is not the allocation the library calls: under
// ThreadSanitizer, or under valgrind, which replaces every allocation function with its own.
bool NothrowFailuresTakeEffect() {
  using NothrowNew = void* (*)(std::size_t, const std::nothrow_t&) noexcept;
  // Called through a volatile pointer so that the compiler cannot drop the probe allocation.
  volatile NothrowNew allocate = static_cast<NothrowNew>(&::operator new);
  void* probe = nullptr;
  {
    NothrowFailures failures(1u);
    probe = allocate(1, std::nothrow);
  }
  ::operator delete(probe);
  return probe == nullptr;
}
}  // namespace

#if QELT_TEST_REPLACES_NOTHROW_NEW
// Replaces the nothrow allocation of the whole test binary, libraries included. It behaves as the
// standard one unless a NothrowFailures object lives.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  if (g_nothrowAllocations >= 0) {
    const int k = g_nothrowAllocations++;
    if (k < 32 && ((g_nothrowFailMask >> k) & 1u) != 0) return nullptr;
  }
  try {
    return ::operator new(size);
  } catch (...) {
    return nullptr;
  }
}
#endif

namespace {

// A text with counted properties, color and identifier, each destroyed-counted.
class TextTest : public ::testing::Test {
 protected:
  Counted<QELTDefaultVisualizationTextProperties>* NewProperties() {
    return new Counted<QELTDefaultVisualizationTextProperties>(&propertiesDestroyed);
  }
  Counted<QELTDefaultVisualizationColor>* NewColor() {
    return new Counted<QELTDefaultVisualizationColor>(&colorsDestroyed);
  }
  Counted<QELTDefaultVisualizationEntityID>* NewID() {
    return new Counted<QELTDefaultVisualizationEntityID>(&idsDestroyed);
  }

  int propertiesDestroyed = 0;
  int colorsDestroyed = 0;
  int idsDestroyed = 0;
  const QELTString hello{u"Hello"};
};

struct TextReading {
  QELTResult result;
  QELTString text;
  QELTVisualizationTextProperties* properties;
  QELTVisualizationColor* color;
};

TextReading Read(const QELTVisualizationText& text) {
  QELTDefaultVisualizationColor stale;
  TextReading r{QELT_E_NOT_IMPLEMENTED, QELTString(u"stale"), nullptr, &stale};
  r.result = text.GetText(r.text, r.properties, r.color);
  return r;
}

TEST_F(TextTest, NewTextHoldsNothing) {
  QELTDefaultVisualizationText text;
  const TextReading r = Read(text);
  EXPECT_EQ(QELT_E_FAIL, r.result);
  EXPECT_EQ(0, r.text.length());
  EXPECT_EQ(nullptr, r.properties);
  EXPECT_EQ(nullptr, r.color);

  QELTString pid(u"stale");
  EXPECT_EQ(QELT_E_FAIL, text.GetPID(pid));
  EXPECT_EQ(0, pid.length());

  QELTDefaultVisualizationEntityID stale;
  QELTVisualizationEntityID* id = &stale;
  EXPECT_EQ(QELT_E_FAIL, text.GetEntityID(id));
  EXPECT_EQ(nullptr, id);
}

TEST_F(TextTest, TypeIsTheTextConstant) {
  QELTDefaultVisualizationText text;
  QELTVisualizationData& asData = text;
  QELTString type;
  EXPECT_EQ(QELT_S_OK, asData.GetType(type));
  EXPECT_EQ(QELTString(u"QELTVisualizationText"), type);
  EXPECT_EQ(QELTVisualizationData::QELT_VIS_DATA_TEXT, type);
}

TEST_F(TextTest, SetTextWithoutPropertiesIsRefusedAndChangesNothing) {
  QELTDefaultVisualizationText text;
  QELTDefaultVisualizationColorHandle color(NewColor());
  QELTDefaultVisualizationEntityIDHandle id(NewID());
  EXPECT_EQ(QELT_E_INVALID_ARGUMENT, text.SetText(hello, nullptr, color, id));
  EXPECT_EQ(1u, color->GetReferenceCount());
  EXPECT_EQ(1u, id->GetReferenceCount());
  EXPECT_EQ(QELT_E_FAIL, Read(text).result);
  QELTVisualizationEntityID* heldID = nullptr;
  EXPECT_EQ(QELT_E_FAIL, text.GetEntityID(heldID));

  // Nothing was taken, so a later complete SetText still works.
  QELTDefaultVisualizationTextPropertiesHandle properties(NewProperties());
  EXPECT_EQ(QELT_S_OK, text.SetText(hello, properties, color, id));
}

TEST_F(TextTest, SetTextWithoutColorAndIdentifierCreatesDefaultOnes) {
  auto* properties = NewProperties();
  QELTDefaultVisualizationTextPropertiesHandle keep(properties);
  QELTDefaultVisualizationText text;
  EXPECT_EQ(QELT_S_OK, text.SetText(hello, properties, nullptr, nullptr));
  EXPECT_EQ(2u, properties->GetReferenceCount());

  const TextReading r = Read(text);
  EXPECT_EQ(QELT_S_OK, r.result);
  EXPECT_EQ(hello, r.text);
  EXPECT_EQ(static_cast<QELTVisualizationTextProperties*>(properties), r.properties);
  ASSERT_NE(nullptr, r.color);
  EXPECT_EQ(1u, r.color->GetReferenceCount());  // held by the text alone
  unsigned short rgb[3];
  EXPECT_EQ(QELT_E_FAIL, r.color->GetRGBColor(rgb));
  EXPECT_EQ(QELTVisualizationColor::QELT_VIS_COLOR_UNDEFINED, rgb[0]);

  QELTVisualizationEntityID* id = nullptr;
  EXPECT_EQ(QELT_S_OK, text.GetEntityID(id));
  ASSERT_NE(nullptr, id);
  EXPECT_EQ(1u, id->GetReferenceCount());
  long numeric = 0;
  EXPECT_EQ(QELT_E_FAIL, id->GetLongEntityID(numeric));
  EXPECT_EQ(QELTVisualizationEntityID::QELT_VIS_ENTITY_ID_NUM_UNKNOWN, numeric);
}

TEST_F(TextTest, SetTextHoldsTheGivenObjectsAndDestructionReleasesThem) {
  auto* properties = NewProperties();
  auto* color = NewColor();
  auto* id = NewID();
  auto* text = new QELTDefaultVisualizationText;
  EXPECT_EQ(QELT_S_OK, text->SetText(hello, properties, color, id));
  EXPECT_EQ(1u, properties->GetReferenceCount());
  EXPECT_EQ(1u, color->GetReferenceCount());
  EXPECT_EQ(1u, id->GetReferenceCount());

  const TextReading r = Read(*text);
  EXPECT_EQ(static_cast<QELTVisualizationColor*>(color), r.color);
  QELTVisualizationEntityID* heldID = nullptr;
  EXPECT_EQ(QELT_S_OK, text->GetEntityID(heldID));
  EXPECT_EQ(static_cast<QELTVisualizationEntityID*>(id), heldID);
  EXPECT_EQ(1u, color->GetReferenceCount());  // getters hand out borrowed pointers

  QELTVisualizationTextHandle holder(text);
  holder = QELTVisualizationTextHandle();
  EXPECT_EQ(1, propertiesDestroyed);
  EXPECT_EQ(1, colorsDestroyed);
  EXPECT_EQ(1, idsDestroyed);
}

TEST_F(TextTest, SecondSetTextFailsAndKeepsTheFirstData) {
  auto* properties = NewProperties();
  auto* color = NewColor();
  QELTDefaultVisualizationText text;
  ASSERT_EQ(QELT_S_OK, text.SetText(hello, properties, color, nullptr));

  QELTDefaultVisualizationTextPropertiesHandle otherProperties(NewProperties());
  QELTDefaultVisualizationColorHandle otherColor(NewColor());
  QELTDefaultVisualizationEntityIDHandle otherID(NewID());
  EXPECT_EQ(QELT_E_FAIL, text.SetText(QELTString(u"Other"), otherProperties, otherColor, otherID));
  EXPECT_EQ(1u, otherProperties->GetReferenceCount());
  EXPECT_EQ(1u, otherColor->GetReferenceCount());
  EXPECT_EQ(1u, otherID->GetReferenceCount());

  const TextReading r = Read(text);
  EXPECT_EQ(QELT_S_OK, r.result);
  EXPECT_EQ(hello, r.text);
  EXPECT_EQ(static_cast<QELTVisualizationTextProperties*>(properties), r.properties);
  EXPECT_EQ(static_cast<QELTVisualizationColor*>(color), r.color);
}

TEST_F(TextTest, EmptyStringIsAcceptedAndStillBlocksASecondSetText) {
  QELTDefaultVisualizationText text;
  EXPECT_EQ(QELT_S_OK, text.SetText(QELTString(), NewProperties(), nullptr, nullptr));
  const TextReading r = Read(text);
  EXPECT_EQ(QELT_S_OK, r.result);
  EXPECT_EQ(0, r.text.length());
  QELTDefaultVisualizationTextPropertiesHandle other(NewProperties());
  EXPECT_EQ(QELT_E_FAIL, text.SetText(hello, other, nullptr, nullptr));
}

// What was set on a new text before SetText, and whether SetText may still fill it.
struct BeforeSetTextCase {
  const char* name;
  bool setColor;
  bool setID;
  bool setPID;
  long expected;
};

constexpr BeforeSetTextCase kBeforeSetTextCases[] = {
    {"color set first", true, false, false, QELT_E_FAIL},
    {"identifier set first", false, true, false, QELT_E_FAIL},
    {"PID set first does not block", false, false, true, QELT_S_OK},
};

TEST_F(TextTest, ColorOrIdentifierSetFirstBlocksSetText) {
  for (const BeforeSetTextCase& c : kBeforeSetTextCases) {
    QELTDefaultVisualizationText text;
    if (c.setColor) text.SetTextColor(NewColor());
    if (c.setID) text.SetEntityID(NewID());
    if (c.setPID) text.SetPID(QELTString(u"pid"));

    QELTDefaultVisualizationTextPropertiesHandle properties(NewProperties());
    EXPECT_EQ(c.expected, text.SetText(hello, properties, nullptr, nullptr)) << "case " << c.name;
    const bool filled = c.expected == QELT_S_OK;
    EXPECT_EQ(filled ? 2u : 1u, properties->GetReferenceCount()) << "case " << c.name;
    // Without properties GetText fails even when a color is held.
    EXPECT_EQ(filled ? QELT_S_OK : QELT_E_FAIL, Read(text).result) << "case " << c.name;
  }
}

TEST_F(TextTest, ColorAndIdentifierCanBeReplacedAfterSetText) {
  QELTDefaultVisualizationText text;
  auto* first = NewColor();
  ASSERT_EQ(QELT_S_OK, text.SetText(hello, NewProperties(), first, nullptr));

  EXPECT_EQ(QELT_E_INVALID_ARGUMENT, text.SetTextColor(nullptr));
  EXPECT_EQ(static_cast<QELTVisualizationColor*>(first), Read(text).color);

  EXPECT_EQ(QELT_S_OK, text.SetTextColor(first));  // the color already held stays held
  EXPECT_EQ(1u, first->GetReferenceCount());
  EXPECT_EQ(0, colorsDestroyed);

  auto* second = NewColor();
  EXPECT_EQ(QELT_S_OK, text.SetTextColor(second));
  EXPECT_EQ(1, colorsDestroyed);  // the first color had no other holder
  EXPECT_EQ(static_cast<QELTVisualizationColor*>(second), Read(text).color);

  QELTVisualizationEntityID* defaultID = nullptr;
  ASSERT_EQ(QELT_S_OK, text.GetEntityID(defaultID));
  EXPECT_EQ(QELT_E_INVALID_ARGUMENT, text.SetEntityID(nullptr));
  QELTVisualizationEntityID* heldID = nullptr;
  EXPECT_EQ(QELT_S_OK, text.GetEntityID(heldID));
  EXPECT_EQ(defaultID, heldID);
  auto* id = NewID();
  EXPECT_EQ(QELT_S_OK, text.SetEntityID(id));
  EXPECT_EQ(QELT_S_OK, text.GetEntityID(heldID));
  EXPECT_EQ(static_cast<QELTVisualizationEntityID*>(id), heldID);
}

TEST_F(TextTest, PIDIsStoredAtAnyTime) {
  QELTDefaultVisualizationText text;
  QELTString pid;
  EXPECT_EQ(QELT_S_OK, text.SetPID(QELTString(u"PID-7")));
  EXPECT_EQ(QELT_S_OK, text.GetPID(pid));
  EXPECT_EQ(QELTString(u"PID-7"), pid);
  EXPECT_EQ(QELT_S_OK, text.SetPID(QELTString()));
  EXPECT_EQ(QELT_E_FAIL, text.GetPID(pid));
  EXPECT_EQ(0, pid.length());
}

TEST_F(TextTest, SharedPropertiesLiveUntilTheLastTextGoes) {
  auto* properties = NewProperties();
  auto* first = new QELTDefaultVisualizationText;
  auto* second = new QELTDefaultVisualizationText;
  ASSERT_EQ(QELT_S_OK, first->SetText(hello, properties, nullptr, nullptr));
  ASSERT_EQ(QELT_S_OK, second->SetText(QELTString(u"World"), properties, nullptr, nullptr));
  EXPECT_EQ(2u, properties->GetReferenceCount());
  EXPECT_EQ(Read(*first).properties, Read(*second).properties);

  delete first;
  EXPECT_EQ(0, propertiesDestroyed);
  EXPECT_EQ(1u, properties->GetReferenceCount());
  delete second;
  EXPECT_EQ(1, propertiesDestroyed);
}

// A text whose color setter refuses everything, as an overriding producer class might.
class ColorRefusingText : public QELTDefaultVisualizationText {
 public:
  QELTResult SetTextColor(QELTVisualizationColor*) override { return QELT_E_FAIL; }
};

TEST_F(TextTest, DefaultColorRefusedByAnOverridingSetterIsNotLeaked) {
  // The leak itself is reported by the sanitizer build; here the visible outcome is checked.
  ColorRefusingText text;
  EXPECT_EQ(QELT_S_OK, text.SetText(hello, NewProperties(), nullptr, nullptr));
  EXPECT_EQ(QELT_E_FAIL, Read(text).result);  // no color held
  QELTVisualizationEntityID* id = nullptr;
  EXPECT_EQ(QELT_S_OK, text.GetEntityID(id));
}

// Setters that look at what they are given through a handle of their own and then refuse it: the
// handle's release destroys an object nobody else holds before SetText is done with it.
class ObjectInspectingText : public QELTDefaultVisualizationText {
 public:
  QELTResult SetTextColor(QELTVisualizationColor* color) override {
    QELTVisualizationColorHandle inspected(color);
    return QELT_E_FAIL;
  }
  QELTResult SetEntityID(QELTVisualizationEntityID* id) override {
    QELTVisualizationEntityIDHandle inspected(id);
    return QELT_E_FAIL;
  }
};

TEST_F(TextTest, DefaultObjectsReleasedByAnOverridingSetterAreNotTouchedAgain) {
  // A read of the released default objects is reported by the sanitizer build.
  ObjectInspectingText text;
  EXPECT_EQ(QELT_S_OK, text.SetText(hello, NewProperties(), nullptr, nullptr));
  EXPECT_EQ(QELT_E_FAIL, Read(text).result);
  QELTVisualizationEntityID* id = nullptr;
  EXPECT_EQ(QELT_E_FAIL, text.GetEntityID(id));
}

// Which default object SetText cannot create: allocation 0 is the color, 1 the identifier.
struct DefaultCreationFailureCase {
  const char* name;
  unsigned failMask;
  bool colorHeld;
  bool idHeld;
};

constexpr DefaultCreationFailureCase kDefaultCreationFailureCases[] = {
    {"no memory for the color", 0b01u, false, true},
    {"no memory for the identifier", 0b10u, true, false},
    {"no memory for either", 0b11u, false, false},
};

TEST_F(TextTest, DefaultObjectThatCannotBeCreatedLeavesItsMemberUnsetAndSetTextSucceeds) {
  if (!NothrowFailuresTakeEffect()) GTEST_SKIP() << "allocation failures cannot be injected in this build or tool";
  for (const DefaultCreationFailureCase& c : kDefaultCreationFailureCases) {
    QELTDefaultVisualizationTextPropertiesHandle properties(NewProperties());
    auto* text = new QELTDefaultVisualizationText;
    QELTResult result;
    {
      NothrowFailures failures(c.failMask);
      result = text->SetText(hello, properties, nullptr, nullptr);
    }
    EXPECT_EQ(QELT_S_OK, result) << "case " << c.name;
    EXPECT_EQ(2u, properties->GetReferenceCount()) << "case " << c.name << ": nothing is undone";

    const TextReading r = Read(*text);
    EXPECT_EQ(c.colorHeld ? QELT_S_OK : QELT_E_FAIL, r.result) << "case " << c.name;
    EXPECT_EQ(c.colorHeld ? hello : QELTString(), r.text) << "case " << c.name;
    EXPECT_EQ(c.colorHeld, r.color != nullptr) << "case " << c.name;
    QELTVisualizationEntityID* id = nullptr;
    EXPECT_EQ(c.idHeld ? QELT_S_OK : QELT_E_FAIL, text->GetEntityID(id)) << "case " << c.name;
    EXPECT_EQ(c.idHeld, id != nullptr) << "case " << c.name;

    // The string and properties it holds still make it filled.
    QELTDefaultVisualizationTextPropertiesHandle other(NewProperties());
    EXPECT_EQ(QELT_E_FAIL, text->SetText(hello, other, nullptr, nullptr)) << "case " << c.name;
    delete text;
    EXPECT_EQ(1u, properties->GetReferenceCount()) << "case " << c.name;
  }
}

}  // namespace
