/*
 * Pins down the small value types that other code builds on: strings, result codes, tolerance
 * comparisons, points and vectors, the tokenizer and environment lookup. The tests are independent
 * of each other, and many are driven by a table whose rows hold a name, the input and the expected
 * output; the name goes into the failure message, since a loop would not otherwise show which row
 * failed. Most of the weight lies on edges such as null, empty, clamped, NaN and overflowing
 * input. Process-wide state is touched just by the environment test, through a guard that puts the
 * variable back.
 */
#include <climits>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "QELTBase.h"
#include "support/TestSupport.h"

namespace {

TEST(QELTStringTest, ConstructionForms) {
  EXPECT_EQ(QELTString().length(), 0);
  EXPECT_EQ(QELTString(static_cast<const char16_t*>(nullptr)).length(), 0);
  EXPECT_EQ(QELTString(u"abc").length(), 3);
  // A single character code makes a one-unit string; the number is not taken as a length.
  const QELTString diamond(0x25C6);
  ASSERT_EQ(diamond.length(), 1);
  EXPECT_EQ(diamond.GetAt(0), u'\u25C6');
  EXPECT_TRUE(QELTString(u"abc").equals(QELTString(u"abc")));
  EXPECT_FALSE(QELTString(u"abc").equals(QELTString(u"abd")));
  // A prefix is not equal, so a comparison must not stop at the end of the shorter string.
  EXPECT_FALSE(QELTString(u"ab").equals(QELTString(u"abc")));
}

TEST(QELTStringTest, CopiesAreIndependent) {
  QELTString original(u"left");
  QELTString copy(original);
  original = QELTString(u"right");
  EXPECT_TRUE(copy.equals(QELTString(u"left")));
  // The alias hides the self-assignment from compilers that warn about a plain copy = copy. An
  // assignment that dropped its buffer before reading the source would lose the text here.
  const QELTString& alias = copy;
  copy = alias;  // self-assignment keeps the value
  EXPECT_TRUE(copy.equals(QELTString(u"left")));
}

TEST(QELTStringTest, ConvertToWideCharacterTruncatesAndTerminates) {
  struct Case {
    const char* name;
    // Counts the terminator: 6 holds the five letters and the zero, 3 leaves room for two letters.
    int capacity;
    const char16_t* expected;
  };
  constexpr Case kCases[] = {
      {"roomy", 10, u"hello"},
      {"exact", 6, u"hello"},
      {"short", 3, u"he"},
      {"one", 1, u""},
  };
  const QELTString text(u"hello");
  for (const Case& c : kCases) {
    char16_t buffer[16];
    // The marker makes a write at buffer[capacity] visible. The largest capacity is 10, so that
    // index stays inside the 16 units.
    for (char16_t& unit : buffer) unit = u'#';
    text.convertToWideCharacter(buffer, c.capacity);
    EXPECT_TRUE(QELTString(buffer).equals(QELTString(c.expected))) << "case " << c.name;
    EXPECT_EQ(buffer[c.capacity], u'#') << "case " << c.name << ": wrote past the capacity";
  }
  char16_t untouched = u'#';
  // With no room even for the terminator, nothing may be written.
  text.convertToWideCharacter(&untouched, 0);
  EXPECT_EQ(untouched, u'#');
  text.convertToWideCharacter(nullptr, 4);  // must not crash
}

TEST(QELTStringTest, SubstringClampsToTheString) {
  const QELTString text(u"abcdef");
  EXPECT_EQ(text.Substring(1, 3), QELTString(u"bcd"));
  EXPECT_EQ(text.Substring(4, 10), QELTString(u"ef"));
  // The range is cut, not shifted: of the requested positions -2, -1, 0 and 1 only the last two
  // exist, so the result is "ab" and not "abcd".
  EXPECT_EQ(text.Substring(-2, 4), QELTString(u"ab"));
  EXPECT_EQ(text.Substring(6, 1), QELTString());
  EXPECT_EQ(text.Substring(2, 0), QELTString());
}

TEST(QELTResultTest, AccumulationFailsWhenAnyPartFailed) {
  QELTResult ok;
  EXPECT_TRUE(ok.IsSuccess());
  ok &= QELTResult(QELT_S_OK);
  EXPECT_EQ(static_cast<long>(ok), QELT_S_OK);

  QELTResult first(QELT_E_FAIL);
  first &= QELTResult(QELT_S_OK);
  EXPECT_EQ(static_cast<long>(first), QELT_E_FAIL);

  QELTResult later;
  later &= QELTResult(QELT_E_NOT_IMPLEMENTED);
  // The first failure wins. The codes are not combined bit by bit either: 0x1000005 & 0x100000b
  // would give 0x1000001, which is QELT_E_FAIL.
  later &= QELTResult(QELT_E_INVALID_ARGUMENT);
  EXPECT_FALSE(later.IsSuccess());
  EXPECT_EQ(static_cast<long>(later), QELT_E_NOT_IMPLEMENTED);

  // Plain assignment, unlike &=, discards the failure collected so far.
  later = QELT_S_OK;
  EXPECT_TRUE(later.IsSuccess());
}

TEST(QELTResultTest, CodesHaveTheirToolkitValues) {
  // Literal numbers make a renumbered code fail here, although code that uses the names would
  // still compile.
  EXPECT_EQ(QELT_S_OK, 0);
  EXPECT_EQ(QELT_E_FAIL, 0x1000001);
  EXPECT_EQ(QELT_E_NOT_IMPLEMENTED, 0x1000005);
  EXPECT_EQ(QELT_E_NOT_FOUND, 0x1000008);
  EXPECT_EQ(QELT_E_INVALID_ARGUMENT, 0x100000b);
}

TEST(ToleranceTest, EqualAndLesseq) {
  EXPECT_TRUE(Gk_Func::equal(1.0, 1.0 + 0.5e-4, 1e-4));
  EXPECT_FALSE(Gk_Func::equal(1.0, 1.0 + 2e-4, 1e-4));
  EXPECT_TRUE(Gk_Func::equal(1.0f, 1.00005f, 1e-4f));
  EXPECT_TRUE(Gk_Func::lesseq(-1.0, 0.0, 1e-4));
  // The left side may exceed the right by up to the tolerance: 0.00005 passes against 0.0001,
  // 0.0002 does not.
  EXPECT_TRUE(Gk_Func::lesseq(0.00005, 0.0, 1e-4));
  EXPECT_FALSE(Gk_Func::lesseq(0.0002, 0.0, 1e-4));
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // NaN fails even with a wide tolerance. A test written as !(difference > tolerance) would
  // wrongly accept it.
  EXPECT_FALSE(Gk_Func::equal(nan, nan, 1.0));
  EXPECT_FALSE(Gk_Func::lesseq(nan, 0.0, 1.0));
  EXPECT_GT(Gk_Def::FuzzReal, 0.0);
}

TEST(GeometryTest, PointsAndVectors) {
  const QELTPoint3D a(1, 2, 3);
  const QELTPoint3D b(4, 6, 3);
  EXPECT_DOUBLE_EQ(a.DistanceTo(b), 5.0);
  const QELTVector d = b - a;
  EXPECT_DOUBLE_EQ(d[0], 3.0);
  EXPECT_DOUBLE_EQ(d[1], 4.0);
  EXPECT_DOUBLE_EQ(d[2], 0.0);
  // Between two vectors * is the dot product: 3 + 4 + 0 = 7.
  EXPECT_DOUBLE_EQ(d * QELTVector(1, 1, 1), 7.0);
  EXPECT_FLOAT_EQ(QELTPointf(0, 0, 0).DistanceTo(QELTPointf(3, 0, 4)), 5.0f);
}

TEST(GeometryTest, NormalizeZeroOrNonFiniteGivesZeroVector) {
  struct Case {
    const char* name;
    double x, y, z;
    double ex, ey, ez;
  };
  // Each component is finite, but its square overflows to infinity, so the length cannot be used
  // as a divisor.
  const double big = std::numeric_limits<double>::max();
  const Case kCases[] = {
      {"unit", 3, 0, 4, 0.6, 0.0, 0.8},
      {"zero", 0, 0, 0, 0, 0, 0},
      {"overflowing length", big, big, big, 0, 0, 0},
      {"nan", std::nan(""), 1, 1, 0, 0, 0},
  };
  for (const Case& c : kCases) {
    QELTVector v(c.x, c.y, c.z);
    v.Normalize();
    EXPECT_DOUBLE_EQ(v[0], c.ex) << "case " << c.name;
    EXPECT_DOUBLE_EQ(v[1], c.ey) << "case " << c.name;
    EXPECT_DOUBLE_EQ(v[2], c.ez) << "case " << c.name;
  }
}

TEST(GeometryTest, AngleToClampsAndIsNaNForZeroLength) {
  const double pi = std::acos(-1.0);
  EXPECT_DOUBLE_EQ(QELTVector(1, 0, 0).AngleTo(QELTVector(0, 5, 0)), pi / 2);
  EXPECT_DOUBLE_EQ(QELTVector(1, 1, 1).AngleTo(QELTVector(2, 2, 2)), 0.0);  // cosine may round above 1
  // The clamp is needed at this end too: a cosine rounded below -1 would make acos return NaN
  // instead of pi.
  EXPECT_DOUBLE_EQ(QELTVector(1, 1, 1).AngleTo(QELTVector(-3, -3, -3)), pi);
  // A zero vector has no direction; NaN keeps it apart from 0, which means parallel.
  EXPECT_TRUE(std::isnan(QELTVector(0, 0, 0).AngleTo(QELTVector(1, 0, 0))));
  EXPECT_TRUE(std::isnan(QELTVectorf(1, 0, 0).AngleTo(QELTVectorf(0, 0, 0))));
  EXPECT_FLOAT_EQ(QELTVectorf(0, 1, 0).AngleTo(QELTVectorf(0, 1, 0)), 0.0f);
}

TEST(GeometryTest, CrossProductAndExactEquality) {
  const QELTVectorf n = QELTVectorf(1, 0, 0) ^ QELTVectorf(0, 1, 0);
  EXPECT_TRUE(n == QELTVectorf(0, 0, 1));
  // 1e-30f is a nonzero float, so == compares exactly and applies no tolerance.
  EXPECT_FALSE(QELTVectorf(0, 0, 1e-30f) == QELTVectorf(0, 0, 0));
}

TEST(QELTStringTokenizerTest, KeepsEmptyTokens) {
  struct Case {
    const char* name;
    const char16_t* text;
    int count;
    const char16_t* tokens[4];
  };
  // The token count is the number of separators plus one, so "||" gives three empty tokens and an
  // empty text gives one.
  const Case kCases[] = {
      {"empty", u"", 1, {u""}},
      {"no separator", u"abc", 1, {u"abc"}},
      {"three cells", u"a|bc|d", 3, {u"a", u"bc", u"d"}},
      {"edges", u"|x|", 3, {u"", u"x", u""}},
      {"adjacent", u"||", 3, {u"", u"", u""}},
  };
  for (const Case& c : kCases) {
    const QELTStringTokenizer tokenizer(QELTString(c.text), u'|');
    ASSERT_EQ(tokenizer.GetTokenCount(), c.count) << "case " << c.name;
    for (int i = 0; i < c.count; ++i) {
      EXPECT_EQ(tokenizer.GetToken(i), QELTString(c.tokens[i])) << "case " << c.name << " token " << i;
    }
    // An index out of range gives an empty string, which looks like a real empty token; only the
    // count tells them apart.
    EXPECT_EQ(tokenizer.GetToken(c.count), QELTString()) << "case " << c.name;
    EXPECT_EQ(tokenizer.GetToken(-1), QELTString()) << "case " << c.name;
  }
}

// Sets an environment variable for one test and restores the previous state.
class ScopedVariable {
 public:
  ScopedVariable(const char* name, const char* value) : m_name(name) {
    // The old value is copied before the change, because setenv may invalidate the pointer that
    // getenv returned.
    const char* old = std::getenv(name);
    // Keeps a variable that was set to an empty string apart from one that was not set, so each is
    // restored as it was.
    m_hadValue = old != nullptr;
    if (old) m_old = old;
    if (value) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  }
  ~ScopedVariable() {
    if (m_hadValue) {
      setenv(m_name, m_old.c_str(), 1);
    } else {
      unsetenv(m_name);
    }
  }

 private:
  // Only the pointer is kept, so the name must outlive the guard.
  const char* m_name;
  bool m_hadValue = false;
  std::string m_old;
};

TEST(QELTEnvironmentTest, ReadsWholeIntegersOnly) {
  struct Case {
    const char* name;
    const char* value;  // null: unset
    bool ok;
    int expected;
  };
  constexpr Case kCases[] = {
      {"one", "1", true, 1},        {"negative", "-7", true, -7}, {"blanks", " 12 ", true, 12},
      {"unset", nullptr, false, 0}, {"empty", "", false, 0},      {"text", "on", false, 0},
      {"trailing", "1x", false, 0}, {"float", "1.0", false, 0},   {"too big", "99999999999", false, 0},
  };
  for (const Case& c : kCases) {
    ScopedVariable variable("QELT_TEST_VARIABLE", c.value);
    // No row expects 4242, so finding it after a failure shows that the output was not written.
    int value = 4242;
    const QELTResult result = QELTEnvironment::GetVariable("QELT_TEST_VARIABLE", value);
    EXPECT_EQ(result.IsSuccess(), c.ok) << "case " << c.name;
    EXPECT_EQ(value, c.ok ? c.expected : 4242) << "case " << c.name << ": value must stay untouched on failure";
  }
  int value = 5;
  EXPECT_FALSE(QELTEnvironment::GetVariable(nullptr, value).IsSuccess());
  EXPECT_EQ(value, 5);
}

}  // namespace
