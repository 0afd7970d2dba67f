// The units of a file's measures, as its PMI values are shown in them: SI
// units with prefixes, conversion-based units through their factors, angles,
// and broken unit chains that give no unit rather than a wrong one; values of
// one dimension brought into the unit of its nominal value.
#include <gtest/gtest.h>

#include <string>

#include "decoder/QELTStepMeasure.h"
#include "decoder/QELTStepPresentation.h"

namespace {

using qelt_step::MeasureUnit;

// Units as files write them, one per instance number.
const char kUnits[] =
    "ISO-10303-21;\nDATA;\n"
    "#1=(LENGTH_UNIT()NAMED_UNIT(*)SI_UNIT(.MILLI.,.METRE.));\n"
    "#2=(LENGTH_UNIT()NAMED_UNIT(*)SI_UNIT($,.METRE.));\n"
    "#3=LENGTH_MEASURE_WITH_UNIT(LENGTH_MEASURE(25.4),#1);\n"
    "#4=(CONVERSION_BASED_UNIT('inch',#3)LENGTH_UNIT()NAMED_UNIT(#9));\n"
    "#5=LENGTH_MEASURE_WITH_UNIT(LENGTH_MEASURE(1.),#1);\n"
    "#6=(CONVERSION_BASED_UNIT('MILLIMETRE',#5)LENGTH_UNIT()NAMED_UNIT(#9));\n"
    "#7=(NAMED_UNIT(*)PLANE_ANGLE_UNIT()SI_UNIT($,.RADIAN.));\n"
    "#8=PLANE_ANGLE_MEASURE_WITH_UNIT(PLANE_ANGLE_MEASURE(0.0174532925),#7);\n"
    "#10=(CONVERSION_BASED_UNIT('DEGREE',#8)NAMED_UNIT(#9)PLANE_ANGLE_UNIT());\n"
    "#11=LENGTH_MEASURE_WITH_UNIT(LENGTH_MEASURE(1.),#12);\n"
    "#12=(CONVERSION_BASED_UNIT('loop',#11)LENGTH_UNIT()NAMED_UNIT(#9));\n"
    "#13=(LENGTH_UNIT()NAMED_UNIT(*)SI_UNIT(.MILLI.,.SECOND.));\n"
    "#14=LENGTH_MEASURE_WITH_UNIT(LENGTH_MEASURE(0.3),#4);\n"
    "#15=(LENGTH_MEASURE_WITH_UNIT()MEASURE_REPRESENTATION_ITEM()MEASURE_WITH_UNIT(LENGTH_MEASURE(2.),#6)"
    "REPRESENTATION_ITEM('nominal value'));\n"
    "#16=(CONVERSION_BASED_UNIT('hand',#17)LENGTH_UNIT()NAMED_UNIT(#9));\n"
    "#17=LENGTH_MEASURE_WITH_UNIT(LENGTH_MEASURE(101.6),#1);\n"
    "ENDSEC;\nEND-ISO-10303-21;\n";

TEST(StepMeasureTest, UnitsByTheirDefinition) {
  qelt_step::StepFile file;
  std::string message;
  ASSERT_TRUE(file.Index(kUnits, message)) << message;
  const struct {
    long long id;
    bool measure;  // #id is a measure: its unit is asked for
    const char* name;
    double factor;
  } cases[] = {
      {1, false, "mm", 1e-3},
      {2, false, "m", 1.0},
      {4, false, "in", 0.0254},  // 25.4 mm
      {6, false, "mm", 1e-3},    // a conversion-based millimetre
      {7, false, "rad", 1.0},
      {10, false, "deg", 0.0174532925},  // pi/180 as the file rounds it
      {12, false, "", 0.0},              // defined through itself
      {13, false, "", 0.0},              // no length
      {14, true, "in", 0.0254},
      {15, true, "mm", 1e-3},  // the unit of a complex measure item
      {16, false, "", 0.0},    // a unit the tool has no name for
      {99, false, "", 0.0},    // missing
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    const MeasureUnit unit = c.measure ? qelt_step::UnitOfMeasure(file, c.id) : qelt_step::UnitOf(file, c.id);
    EXPECT_EQ(unit.name, c.name);
    EXPECT_NEAR(unit.factor, c.factor, 1e-12);
  }
}

TEST(StepMeasureTest, ConversionKeepsKindsApart) {
  MeasureUnit mm{"mm", 1e-3, false};
  MeasureUnit inch{"in", 0.0254, false};
  MeasureUnit degree{"deg", 0.0174532925199, true};
  EXPECT_NEAR(qelt_step::ConvertMeasure(0.127, mm, inch), 0.005, 1e-12);
  EXPECT_NEAR(qelt_step::ConvertMeasure(0.005, inch, mm), 0.127, 1e-12);
  EXPECT_EQ(qelt_step::ConvertMeasure(2.0, mm, degree), 2.0) << "a length is no angle";
  EXPECT_EQ(qelt_step::ConvertMeasure(2.0, MeasureUnit(), inch), 2.0) << "an unknown unit converts nothing";
}

// An inch dimension with limits, one with its tolerance given in millimetres
// and its decimal places asked for, a fit class; and a tolerance in inch:
// each keeps one unit for all its values.
const char kDimensions[] =
    "ISO-10303-21;\nDATA;\n"
    "#1=(LENGTH_UNIT()NAMED_UNIT(*)SI_UNIT(.MILLI.,.METRE.));\n"
    "#3=LENGTH_MEASURE_WITH_UNIT(LENGTH_MEASURE(25.4),#1);\n"
    "#4=(CONVERSION_BASED_UNIT('inch',#3)LENGTH_UNIT()NAMED_UNIT(#9));\n"
    "#20=DIMENSIONAL_SIZE(#90,'diameter');\n"
    "#21=(LENGTH_MEASURE_WITH_UNIT()MEASURE_REPRESENTATION_ITEM()MEASURE_WITH_UNIT(LENGTH_MEASURE(0.012),#4)"
    "REPRESENTATION_ITEM('lower limit'));\n"
    "#22=(LENGTH_MEASURE_WITH_UNIT()MEASURE_REPRESENTATION_ITEM()MEASURE_WITH_UNIT(LENGTH_MEASURE(0.022),#4)"
    "REPRESENTATION_ITEM('upper limit'));\n"
    "#23=SHAPE_DIMENSION_REPRESENTATION('',(#21,#22),#95);\n"
    "#24=DIMENSIONAL_CHARACTERISTIC_REPRESENTATION(#20,#23);\n"
    "#30=DIMENSIONAL_SIZE(#90,'diameter');\n"
    "#31=(LENGTH_MEASURE_WITH_UNIT()MEASURE_REPRESENTATION_ITEM()MEASURE_WITH_UNIT(LENGTH_MEASURE(0.438),#4)"
    "QUALIFIED_REPRESENTATION_ITEM((#38))REPRESENTATION_ITEM('nominal value'));\n"
    "#38=VALUE_FORMAT_TYPE_QUALIFIER('NR2 1.3');\n"
    "#32=SHAPE_DIMENSION_REPRESENTATION('',(#31),#95);\n"
    "#33=DIMENSIONAL_CHARACTERISTIC_REPRESENTATION(#30,#32);\n"
    "#34=LENGTH_MEASURE_WITH_UNIT(LENGTH_MEASURE(-0.127),#1);\n"
    "#35=LENGTH_MEASURE_WITH_UNIT(LENGTH_MEASURE(0.127),#1);\n"
    "#36=TOLERANCE_VALUE(#34,#35);\n"
    "#37=PLUS_MINUS_TOLERANCE(#36,#30);\n"
    "#50=DIMENSIONAL_SIZE(#90,'diameter');\n"
    "#51=(LENGTH_MEASURE_WITH_UNIT()MEASURE_REPRESENTATION_ITEM()MEASURE_WITH_UNIT(LENGTH_MEASURE(3.5),#1)"
    "REPRESENTATION_ITEM('nominal value'));\n"
    "#52=SHAPE_DIMENSION_REPRESENTATION('',(#51),#95);\n"
    "#53=DIMENSIONAL_CHARACTERISTIC_REPRESENTATION(#50,#52);\n"
    "#54=LIMITS_AND_FITS('G','hole','6','');\n"
    "#55=PLUS_MINUS_TOLERANCE(#54,#50);\n"
    "#40=GEOMETRIC_TOLERANCE('','',#41,#90);\n"
    "#41=LENGTH_MEASURE_WITH_UNIT(LENGTH_MEASURE(0.01),#4);\n"
    "ENDSEC;\nEND-ISO-10303-21;\n";

TEST(StepMeasureTest, EveryValueOfADimensionInTheUnitOfItsNominal) {
  qelt_step::StepFile file;
  std::string message;
  ASSERT_TRUE(file.Index(kDimensions, message)) << message;
  qelt_step::PresentationData data;
  qelt_step::DecodePresentation(file, data);
  ASSERT_EQ(data.dimensions.count(20), 1u);
  const qelt_step::DimensionValue& limits = data.dimensions.at(20);
  EXPECT_TRUE(limits.hasLimits);
  EXPECT_EQ(limits.unit.name, "in");
  EXPECT_DOUBLE_EQ(limits.lowerLimit, 0.012);
  EXPECT_DOUBLE_EQ(limits.upperLimit, 0.022);
  ASSERT_EQ(data.dimensions.count(30), 1u);
  const qelt_step::DimensionValue& mixed = data.dimensions.at(30);
  EXPECT_EQ(mixed.unit.name, "in");
  EXPECT_NEAR(mixed.upperTolerance, 0.005, 1e-12) << "0.127 mm in inch";
  EXPECT_NEAR(mixed.lowerTolerance, -0.005, 1e-12);
  EXPECT_EQ(mixed.decimals, 3) << "NR2 1.3";
  EXPECT_EQ(limits.decimals, -1) << "no format asked";
  ASSERT_EQ(data.dimensions.count(50), 1u);
  const qelt_step::DimensionValue& fit = data.dimensions.at(50);
  EXPECT_EQ(fit.fitClass, "G6") << "deviation and grade";
  EXPECT_FALSE(fit.hasTolerance);
  EXPECT_DOUBLE_EQ(fit.nominal, 3.5);
  ASSERT_EQ(data.tolerances.count(40), 1u);
  EXPECT_EQ(data.tolerances.at(40).unit.name, "in");
  EXPECT_DOUBLE_EQ(data.tolerances.at(40).value, 0.01);
}

}  // namespace
