#include "QELTDefaultVisualizationColor.h"
#include "support/TestSupport.h"
TEST(ColorSmoke, Builds) { QELTDefaultVisualizationColor c; unsigned short a; EXPECT_EQ(c.GetAlpha(a), QELT_E_FAIL); }
