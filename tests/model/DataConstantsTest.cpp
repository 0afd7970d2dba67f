/*
 * Checks the type name strings of QELTVisualizationData against literals and against each other,
 * in one pass over a table that holds the constants by address.
 */
#include <cstddef>

#include "QELTVisualizationData.h"
#include "support/TestSupport.h"

namespace {

struct TypeName {
  const QELTString* constant;
  const char16_t* literal;
};

const TypeName kTypeNames[] = {
    {&QELTVisualizationData::QELT_VIS_DATA_MESH, u"QELTVisualizationMesh"},
    {&QELTVisualizationData::QELT_VIS_DATA_POINTS, u"QELTVisualizationPoints"},
    {&QELTVisualizationData::QELT_VIS_DATA_POLYLINE, u"QELTVisualizationPolyline"},
    {&QELTVisualizationData::QELT_VIS_DATA_TEXT, u"QELTVisualizationText"},
    {&QELTVisualizationData::QELT_VIS_DATA_WIRE, u"QELTVisualizationWire"},
};

TEST(DataConstantsTest, TypeNamesAreExactAndDistinct) {
  for (size_t i = 0; i < sizeof kTypeNames / sizeof kTypeNames[0]; ++i) {
    const QELTString expected(kTypeNames[i].literal);
    EXPECT_TRUE(kTypeNames[i].constant->equals(expected)) << "case " << ToAscii(expected);
    // Only later rows are compared, so each pair is checked once: 5 rows give 4 + 3 + 2 + 1 = 10
    // pairs.
    for (size_t j = i + 1; j < sizeof kTypeNames / sizeof kTypeNames[0]; ++j) {
      EXPECT_FALSE(kTypeNames[i].constant->equals(*kTypeNames[j].constant))
          << "case " << ToAscii(expected) << " vs " << ToAscii(*kTypeNames[j].constant);
    }
  }
}

}  // namespace
