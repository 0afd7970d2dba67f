// The exchange-structure reader: what it makes of each kind of parameter,
// of complex instances, and of text it cannot read.
#include <gtest/gtest.h>

#include <string>

#include "decoder/QELTStepFile.h"

using qelt_step::ParseInstanceText;
using qelt_step::StepFile;
using qelt_step::StepInstance;
using qelt_step::StepValue;

namespace {

bool Parse(const std::string& text, StepInstance& instance, std::string& reason) {
  return ParseInstanceText(text.data(), text.data() + text.size(), instance, reason);
}

TEST(StepFileTest, ReadsEveryKindOfParameter) {
  StepInstance instance;
  std::string reason;
  ASSERT_TRUE(Parse("SOME_TYPE('it''s \\X2\\25C6\\X0\\',$,*,-12,1.5E+02,0.,.T.,#42,(1,(2,3)),"
                    "LENGTH_MEASURE(0.75),\"0FF\",())",
                    instance, reason))
      << reason;
  ASSERT_EQ(instance.parts.size(), 1u);
  const auto& p = instance.parts[0].params;
  ASSERT_EQ(p.size(), 12u);
  EXPECT_EQ(instance.parts[0].type, "SOME_TYPE");
  EXPECT_EQ(p[0].kind, StepValue::Kind::String);
  EXPECT_EQ(p[0].text, "it's \xE2\x97\x86");  // U+25C6 in UTF-8
  EXPECT_EQ(p[1].kind, StepValue::Kind::Unset);
  EXPECT_EQ(p[2].kind, StepValue::Kind::Derived);
  EXPECT_EQ(p[3].kind, StepValue::Kind::Integer);
  EXPECT_EQ(p[3].number, -12.0);
  EXPECT_EQ(p[4].kind, StepValue::Kind::Real);
  EXPECT_EQ(p[4].number, 150.0);
  EXPECT_EQ(p[5].kind, StepValue::Kind::Real);
  EXPECT_EQ(p[6].kind, StepValue::Kind::Enumeration);
  EXPECT_EQ(p[6].text, "T");
  EXPECT_EQ(p[7].kind, StepValue::Kind::Reference);
  EXPECT_EQ(p[7].reference, 42);
  ASSERT_EQ(p[8].items.size(), 2u);
  EXPECT_EQ(p[8].items[1].items[1].number, 3.0);
  EXPECT_EQ(p[9].kind, StepValue::Kind::Typed);
  EXPECT_EQ(p[9].text, "LENGTH_MEASURE");
  ASSERT_EQ(p[9].items.size(), 1u);
  EXPECT_EQ(p[9].items[0].number, 0.75);
  EXPECT_EQ(p[10].kind, StepValue::Kind::Binary);
  EXPECT_TRUE(p[11].IsList());
  EXPECT_TRUE(p[11].items.empty());
}

TEST(StepFileTest, ComplexInstanceKeepsOnePartPerType) {
  StepInstance instance;
  std::string reason;
  ASSERT_TRUE(Parse("( GEOMETRIC_REPRESENTATION_ITEM() /* a comment */ REPOSITIONED_TESSELLATED_ITEM(#7)\n"
                    "REPRESENTATION_ITEM('name') TESSELLATED_GEOMETRIC_SET((#8,#9)) TESSELLATED_ITEM() )",
                    instance, reason))
      << reason;
  ASSERT_EQ(instance.parts.size(), 5u);
  ASSERT_NE(instance.Find("REPOSITIONED_TESSELLATED_ITEM"), nullptr);
  EXPECT_EQ(instance.Find("REPOSITIONED_TESSELLATED_ITEM")->params[0].reference, 7);
  EXPECT_EQ(instance.Find("TESSELLATED_GEOMETRIC_SET")->params[0].items.size(), 2u);
  EXPECT_EQ(instance.Find("LINE"), nullptr);
}

TEST(StepFileTest, RefusesMalformedInstances) {
  struct Case {
    const char* name;
    const char* text;
  };
  const Case cases[] = {
      {"unclosed list", "A((1,2)"},
      {"missing comma", "A(1 2)"},
      {"two commas", "A(1,,2)"},
      {"trailing comma", "A(1,)"},
      {"unterminated string", "A('abc)"},
      {"number out of range", "A(1.E999)"},
      {"keyword as a value", "A(NAN)"},
      {"reference without digits", "A(#)"},
      {"no type", "(1,2)"},
      {"empty complex instance", "()"},
      {"text after the instance", "A(1) B(2)"},
      {"nested too deeply", "A(((((((((((((((((((((((((((((((((((1)))))))))))))))))))))))))))))))))))"},
  };
  for (const Case& c : cases) {
    StepInstance instance;
    std::string reason;
    EXPECT_FALSE(Parse(c.text, instance, reason)) << "case " << c.name;
    EXPECT_FALSE(reason.empty()) << "case " << c.name;
  }
}

TEST(StepFileTest, IndexesInstancesAndParsesThemOnDemand) {
  StepFile file;
  std::string message;
  ASSERT_TRUE(file.Index("ISO-10303-21;\nHEADER;\nFILE_NAME('a;b','',(''),(''),'','','');\nENDSEC;\nDATA;\n"
                         "#1=CARTESIAN_POINT('p;q',(0.,1.,2.));\n#2=BROKEN((;\n"
                         "/* #9=COMMENTED_OUT(); */ #3=(A() B(#1));\n#1=DUPLICATE();\nENDSEC;\nEND-ISO-10303-21;\n",
                         message));
  EXPECT_EQ(file.Ids(), (std::vector<long long>{1, 2, 3}));
  ASSERT_NE(file.Get(1), nullptr);
  EXPECT_EQ(file.Get(1)->parts[0].type, "CARTESIAN_POINT");
  EXPECT_EQ(file.Get(2), nullptr);
  EXPECT_EQ(file.Get(9), nullptr);
  EXPECT_EQ(file.FindAll("B"), (std::vector<long long>{3}));
  EXPECT_EQ(file.FindAll("CARTESIAN_POINT"), (std::vector<long long>{1}));
  // One warning for the duplicate number, one for the broken instance.
  EXPECT_EQ(file.Warnings().size(), 2u);

  // Forgotten instances are parsed again when asked for; the broken one is
  // not warned about a second time.
  file.ForgetParsed();
  ASSERT_NE(file.Get(3), nullptr);
  EXPECT_EQ(file.Get(3)->parts.size(), 2u);
  EXPECT_EQ(file.Get(2), nullptr);
  EXPECT_EQ(file.FindAll("CARTESIAN_POINT"), (std::vector<long long>{1}));
  EXPECT_EQ(file.Warnings().size(), 2u);
}

TEST(StepFileTest, TextWithoutInstancesOrCutInAnInstance) {
  StepFile empty;
  std::string message;
  EXPECT_FALSE(empty.Index("just some text", message));
  EXPECT_FALSE(message.empty());

  StepFile cut;
  ASSERT_TRUE(cut.Index("DATA;\n#1=A(1);\n#2=B('never ends", message));
  EXPECT_EQ(cut.Ids(), (std::vector<long long>{1}));
  EXPECT_EQ(cut.Warnings().size(), 1u);
}

}  // namespace
