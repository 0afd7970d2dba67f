/*
 * Checks that a QELTString built from a one-character UTF-16 literal has length 1.
 */
#include "support/TestSupport.h"
TEST(PlatformSmoke, Builds) { EXPECT_EQ(QELTString(u"a").length(), 1); }
