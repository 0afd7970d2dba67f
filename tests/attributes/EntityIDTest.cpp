/*
 * Checks an entity identifier that holds either a number or a string, each with its own value for
 * unknown. Once one kind is set, the other is refused until the first is set back to its unknown
 * value. Failing getters still write that unknown value to their output, which the tests detect by
 * presetting something else. Further cases cover the 32-bit range of the number and copies that
 * must not depend on the string of their source.
 */
#include <climits>

#include "QELTDefaultVisualizationEntityID.h"
#include "support/TestSupport.h"

namespace {

const QELTString kUnknown(u"QELTVisualizationEntityIDUnknown");

TEST(EntityIDTest, NewIdentifierIsUnknown) {
  EXPECT_EQ(QELTVisualizationEntityID::QELT_VIS_ENTITY_ID_NUM_UNKNOWN, -1);
  EXPECT_EQ(QELTVisualizationEntityID::QELT_VIS_ENTITY_ID_STR_UNKNOWN, kUnknown);
  const QELTDefaultVisualizationEntityID id;
  // 99 and "stale" are neither of the unknown values, so both getters must overwrite their output
  // although they fail.
  long number = 99;
  QELTString text(u"stale");
  EXPECT_EQ(id.GetLongEntityID(number), QELT_E_FAIL);
  EXPECT_EQ(number, -1);
  EXPECT_EQ(id.GetStringEntityID(text), QELT_E_FAIL);
  EXPECT_EQ(text, kUnknown);
}

TEST(EntityIDTest, NumericBlocksStringUntilReset) {
  QELTDefaultVisualizationEntityID id;
  ASSERT_EQ(id.SetLongEntityID(42), QELT_S_OK);
  // The refusal is QELT_E_FAIL and not QELT_E_INVALID_ARGUMENT: the string itself is fine, and the
  // same call succeeds below once the number is reset.
  EXPECT_EQ(id.SetStringEntityID(QELTString(u"face-7")), QELT_E_FAIL);
  long number = 0;
  EXPECT_EQ(id.GetLongEntityID(number), QELT_S_OK);
  EXPECT_EQ(number, 42);
  QELTString text;
  EXPECT_EQ(id.GetStringEntityID(text), QELT_E_FAIL);

  // Storing -1 is accepted and acts as the reset that frees the identifier for a string.
  ASSERT_EQ(id.SetLongEntityID(-1), QELT_S_OK);
  EXPECT_EQ(id.SetStringEntityID(QELTString(u"face-7")), QELT_S_OK);
  EXPECT_EQ(id.GetStringEntityID(text), QELT_S_OK);
  EXPECT_EQ(text, QELTString(u"face-7"));
}

TEST(EntityIDTest, StringStates) {
  struct Case {
    const char* name;
    const char16_t* text;
    long stringResult;
    long thenSetLong;
  };
  // The last column tells whether the string now blocks a number. Setting the unknown string
  // succeeds, yet its getter fails and a number can still be set, just as on a new identifier.
  const Case kCases[] = {
      {"ordinary", u"edge-3", QELT_S_OK, QELT_E_FAIL},
      {"empty string is an identifier", u"", QELT_S_OK, QELT_E_FAIL},
      {"unknown string stays unknown", u"QELTVisualizationEntityIDUnknown", QELT_E_FAIL, QELT_S_OK},
  };
  for (const Case& c : kCases) {
    QELTDefaultVisualizationEntityID id;
    ASSERT_EQ(id.SetStringEntityID(QELTString(c.text)), QELT_S_OK) << "case " << c.name;
    QELTString text(u"stale");
    EXPECT_EQ(id.GetStringEntityID(text), c.stringResult) << "case " << c.name;
    EXPECT_EQ(text, QELTString(c.text)) << "case " << c.name;
    EXPECT_EQ(id.SetLongEntityID(5), c.thenSetLong) << "case " << c.name;
  }
}

TEST(EntityIDTest, StringCanBeResetToUnknownThenNumberSet) {
  QELTDefaultVisualizationEntityID id;
  ASSERT_EQ(id.SetStringEntityID(QELTString(u"a")), QELT_S_OK);
  ASSERT_EQ(id.SetStringEntityID(kUnknown), QELT_S_OK);
  EXPECT_EQ(id.SetLongEntityID(8), QELT_S_OK);
  long number = 0;
  EXPECT_EQ(id.GetLongEntityID(number), QELT_S_OK);
  EXPECT_EQ(number, 8);
}

TEST(EntityIDTest, NumericValuesOutsideThe32BitFieldAreRefused) {
  struct Case {
    const char* name;
    long value;
    long expected;
  };
  // The conversion to long comes before the + 1 and - 1, because the sums would overflow in int;
  // these rows need a long wider than 32 bits. The low 32 bits of 4294967295 are all ones, which
  // read as a signed value is -1, so without a range check this number would quietly reset the
  // identifier to unknown.
  constexpr Case kCases[] = {
      {"int32 max", INT32_MAX, QELT_S_OK},
      {"int32 min", INT32_MIN, QELT_S_OK},
      {"one above", static_cast<long>(INT32_MAX) + 1, QELT_E_INVALID_ARGUMENT},
      {"one below", static_cast<long>(INT32_MIN) - 1, QELT_E_INVALID_ARGUMENT},
      {"2^32 - 1 would truncate to -1", 4294967295L, QELT_E_INVALID_ARGUMENT},
      {"long max", LONG_MAX, QELT_E_INVALID_ARGUMENT},
  };
  for (const Case& c : kCases) {
    QELTDefaultVisualizationEntityID id;
    // Starts from 7 so that a refused value can be told from a stored one: after a refusal 7 must
    // still be there.
    ASSERT_EQ(id.SetLongEntityID(7), QELT_S_OK);
    EXPECT_EQ(id.SetLongEntityID(c.value), c.expected) << "case " << c.name;
    long number = 0;
    id.GetLongEntityID(number);
    EXPECT_EQ(number, c.expected == QELT_S_OK ? c.value : 7) << "case " << c.name;
  }
}

TEST(EntityIDTest, CopiesOwnTheirString) {
  auto* source = new QELTDefaultVisualizationEntityID;
  ASSERT_EQ(source->SetStringEntityID(QELTString(u"body-1")), QELT_S_OK);
  // Raises the source to 1 so that the copy's count of 0 below shows that counts are not copied.
  source->RaiseReference();
  QELTDefaultVisualizationEntityID copy(*source);
  QELTDefaultVisualizationEntityID assigned;
  // The target holds a number before it is assigned a string identifier, so the assignment must
  // also clear that number; the failing GetLongEntityID below checks this.
  assigned.SetLongEntityID(3);
  assigned = copy;
  // Destroys the source before either copy is read, so a copy that merely pointed at its string
  // would now read freed memory.
  delete source;
  QELTString text;
  EXPECT_EQ(copy.GetStringEntityID(text), QELT_S_OK);
  EXPECT_EQ(text, QELTString(u"body-1"));
  EXPECT_EQ(copy.GetReferenceCount(), 0u);
  EXPECT_EQ(assigned.GetStringEntityID(text), QELT_S_OK);
  long number = 0;
  EXPECT_EQ(assigned.GetLongEntityID(number), QELT_E_FAIL);

  // Assigning an identifier without a string drops the string.
  QELTDefaultVisualizationEntityID numeric;
  numeric.SetLongEntityID(11);
  assigned = numeric;
  EXPECT_EQ(assigned.GetStringEntityID(text), QELT_E_FAIL);
  EXPECT_EQ(assigned.GetLongEntityID(number), QELT_S_OK);
  EXPECT_EQ(number, 11);
  // Self-assignment through a reference: an assignment that cleared the target before reading the
  // source would lose the number 11.
  const QELTDefaultVisualizationEntityID& self = assigned;
  assigned = self;
  EXPECT_EQ(assigned.GetLongEntityID(number), QELT_S_OK);
}

}  // namespace
