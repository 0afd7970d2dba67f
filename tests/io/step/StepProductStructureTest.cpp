// The product structure read from a file's text: a small nested assembly
// (a top assembly using a sub-assembly and, reversed, a part the
// sub-assembly also uses), and the forms the reader must leave to Open
// CASCADE rather than place half right.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "decoder/QELTStepProductStructure.h"

using namespace qelt_step;

namespace {

// #1 the top assembly, #2 the sub-assembly, #3 the part; usages #101 (top
// uses sub), #102 (sub uses part), #103 (top uses part, its relationship
// written the other way round: rep_1 the top's, rep_2 the part's).
std::map<int, std::string> NestedAssembly() {
  return {
      {1, "PRODUCT_DEFINITION('design','',#90,#91)"},
      {2, "PRODUCT_DEFINITION('design','',#90,#91)"},
      {3, "PRODUCT_DEFINITION('design','',#90,#91)"},
      {11, "PRODUCT_DEFINITION_SHAPE('','',#1)"},
      {12, "PRODUCT_DEFINITION_SHAPE('','',#2)"},
      {13, "PRODUCT_DEFINITION_SHAPE('','',#3)"},
      {21, "SHAPE_DEFINITION_REPRESENTATION(#11,#31)"},
      {22, "SHAPE_DEFINITION_REPRESENTATION(#12,#32)"},
      {23, "SHAPE_DEFINITION_REPRESENTATION(#13,#33)"},
      {31, "SHAPE_REPRESENTATION('',(#41,#42),#99)"},
      {32, "SHAPE_REPRESENTATION('',(#43,#44),#99)"},
      {33, "ADVANCED_BREP_SHAPE_REPRESENTATION('',(#45,#50),#99)"},
      {41, "AXIS2_PLACEMENT_3D('',#60,$,$)"},
      {42, "AXIS2_PLACEMENT_3D('',#60,$,$)"},
      {43, "AXIS2_PLACEMENT_3D('',#60,$,$)"},
      {44, "AXIS2_PLACEMENT_3D('',#60,$,$)"},
      {45, "AXIS2_PLACEMENT_3D('',#60,$,$)"},
      {50, "MANIFOLD_SOLID_BREP('',#51)"},
      {60, "CARTESIAN_POINT('',(0.,0.,0.))"},
      {101, "NEXT_ASSEMBLY_USAGE_OCCURRENCE('1','sub','',#1,#2,$)"},
      {111, "PRODUCT_DEFINITION_SHAPE('','',#101)"},
      {121, "CONTEXT_DEPENDENT_SHAPE_REPRESENTATION(#131,#111)"},
      {131, "(REPRESENTATION_RELATIONSHIP('','',#32,#31) REPRESENTATION_RELATIONSHIP_WITH_TRANSFORMATION(#141) "
            "SHAPE_REPRESENTATION_RELATIONSHIP())"},
      {141, "ITEM_DEFINED_TRANSFORMATION('','',#43,#41)"},
      {102, "NEXT_ASSEMBLY_USAGE_OCCURRENCE('2','part','',#2,#3,$)"},
      {112, "PRODUCT_DEFINITION_SHAPE('','',#102)"},
      {122, "CONTEXT_DEPENDENT_SHAPE_REPRESENTATION(#132,#112)"},
      {132, "(REPRESENTATION_RELATIONSHIP('','',#33,#32) REPRESENTATION_RELATIONSHIP_WITH_TRANSFORMATION(#142) "
            "SHAPE_REPRESENTATION_RELATIONSHIP())"},
      {142, "ITEM_DEFINED_TRANSFORMATION('','',#45,#44)"},
      {103, "NEXT_ASSEMBLY_USAGE_OCCURRENCE('3','part','',#1,#3,$)"},
      {113, "PRODUCT_DEFINITION_SHAPE('','',#103)"},
      {123, "CONTEXT_DEPENDENT_SHAPE_REPRESENTATION(#133,#113)"},
      {133, "(REPRESENTATION_RELATIONSHIP('','',#31,#33) REPRESENTATION_RELATIONSHIP_WITH_TRANSFORMATION(#143) "
            "SHAPE_REPRESENTATION_RELATIONSHIP())"},
      {143, "ITEM_DEFINED_TRANSFORMATION('','',#42,#45)"},
      // An instance's own style context: the shape of a usage, not of a
      // product definition.
      {114, "SHAPE_DEFINITION_REPRESENTATION(#113,#115)"},
      {115, "SHAPE_REPRESENTATION('',(#42),#99)"},
  };
}

std::string Part21(const std::map<int, std::string>& instances) {
  std::string text = "ISO-10303-21;\nHEADER;\nENDSEC;\nDATA;\n";
  for (const auto& [id, body] : instances) text += "#" + std::to_string(id) + "=" + body + ";\n";
  return text + "ENDSEC;\nEND-ISO-10303-21;\n";
}

ProductStructure Decode(const std::map<int, std::string>& instances) {
  StepFile file;
  std::string message;
  EXPECT_TRUE(file.Index(Part21(instances), message)) << message;
  return DecodeProductStructure(file);
}

TEST(StepProductStructure, NestedAssemblyWithAReversedRelationship) {
  const ProductStructure structure = Decode(NestedAssembly());
  ASSERT_TRUE(structure.IsPlaceable()) << structure.unsupported;
  struct Expected {
    long long id, parent, child, origin, target, originRepresentation, targetRepresentation;
    bool reversed;
  };
  const Expected expected[] = {
      {101, 1, 2, 43, 41, 32, 31, false},
      {102, 2, 3, 45, 44, 33, 32, false},
      {103, 1, 3, 42, 45, 31, 33, true},
  };
  ASSERT_EQ(structure.usages.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    const AssemblyUsage& usage = structure.usages[i];
    const Expected& want = expected[i];
    EXPECT_EQ(usage.id, want.id);
    EXPECT_EQ(usage.parent, want.parent) << "usage " << want.id;
    EXPECT_EQ(usage.child, want.child) << "usage " << want.id;
    EXPECT_EQ(usage.origin, want.origin) << "usage " << want.id;
    EXPECT_EQ(usage.target, want.target) << "usage " << want.id;
    EXPECT_EQ(usage.originRepresentation, want.originRepresentation) << "usage " << want.id;
    EXPECT_EQ(usage.targetRepresentation, want.targetRepresentation) << "usage " << want.id;
    EXPECT_EQ(usage.reversed, want.reversed) << "usage " << want.id;
  }
  EXPECT_EQ(structure.parts, (std::vector<long long>{3}));
  EXPECT_EQ(structure.assemblies, (std::vector<long long>{2, 1})) << "the sub-assembly before the top";
}

TEST(StepProductStructure, FileWithoutAssemblyHasNoStructureAndNoComplaint) {
  std::map<int, std::string> part = NestedAssembly();
  for (int usage : {101, 102, 103}) part.erase(usage);
  const ProductStructure structure = Decode(part);
  EXPECT_TRUE(structure.usages.empty());
  EXPECT_TRUE(structure.unsupported.empty()) << structure.unsupported;
  EXPECT_FALSE(structure.IsPlaceable());
}

// Each change makes the structure one the reader does not place itself; the
// reason names what it met.
TEST(StepProductStructure, FormsLeftToOpenCascade) {
  struct Case {
    const char* name;
    std::map<int, std::string> changes;  // instances replaced or added
    const char* reason;                  // a part of the reason
  };
  const Case cases[] = {
      {"higher usage occurrence", {{200, "SPECIFIED_HIGHER_USAGE_OCCURRENCE('','','',#1,#3,$,#101,#102)"}}, "higher"},
      {"relationship without transformation", {{131, "SHAPE_REPRESENTATION_RELATIONSHIP('','',#32,#31)"}},
       "without transformation"},
      {"transformation by an operator",
       {{141, "ITEM_DEFINED_TRANSFORMATION('','',#43,#70)"},
        {70, "CARTESIAN_TRANSFORMATION_OPERATOR_3D('','',$,#60,$,$,-1.,$)"}},
       "other than AXIS2_PLACEMENT_3D"},
      {"two placements of one usage", {{124, "CONTEXT_DEPENDENT_SHAPE_REPRESENTATION(#131,#111)"}}, "2 placements"},
      {"usage without placement", {{121, "CONTEXT_DEPENDENT_SHAPE_REPRESENTATION(#131,#112)"}}, "#101 has 0 placements"},
      {"assembly with a shape of its own", {{32, "SHAPE_REPRESENTATION('',(#43,#44,#50),#99)"}}, "shape of its own"},
      {"assembly related to a shape without placement",
       {{150, "SHAPE_REPRESENTATION_RELATIONSHIP('','',#31,#33)"}}, "related without placement"},
      {"assembly with constructive geometry",
       {{150, "CONSTRUCTIVE_GEOMETRY_REPRESENTATION_RELATIONSHIP('','',#32,#151)"},
        {151, "CONSTRUCTIVE_GEOMETRY_REPRESENTATION('',(#41),#99)"}},
       "related without placement"},
      {"relationship between other products",
       {{131, "(REPRESENTATION_RELATIONSHIP('','',#33,#31) REPRESENTATION_RELATIONSHIP_WITH_TRANSFORMATION(#141) "
              "SHAPE_REPRESENTATION_RELATIONSHIP())"}},
       "not the component's and the assembly's"},
      {"placements swapped", {{141, "ITEM_DEFINED_TRANSFORMATION('','',#41,#43)"}}, "outside their representations"},
      {"one representation for two products", {{24, "SHAPE_DEFINITION_REPRESENTATION(#12,#31)"}},
       "not the component's and the assembly's"},
      {"component that contains its assembly",
       {{104, "NEXT_ASSEMBLY_USAGE_OCCURRENCE('4','loop','',#2,#1,$)"},
        {116, "PRODUCT_DEFINITION_SHAPE('','',#104)"},
        {126, "CONTEXT_DEPENDENT_SHAPE_REPRESENTATION(#136,#116)"},
        {136, "(REPRESENTATION_RELATIONSHIP('','',#31,#32) REPRESENTATION_RELATIONSHIP_WITH_TRANSFORMATION(#146) "
              "SHAPE_REPRESENTATION_RELATIONSHIP())"},
        {146, "ITEM_DEFINED_TRANSFORMATION('','',#41,#43)"}},
       "contain themselves"},
      {"usage of something other than a product definition",
       {{102, "NEXT_ASSEMBLY_USAGE_OCCURRENCE('2','part','',#2,#50,$)"}}, "other than two PRODUCT_DEFINITIONs"},
  };
  for (const Case& c : cases) {
    std::map<int, std::string> instances = NestedAssembly();
    for (const auto& [id, body] : c.changes) instances[id] = body;
    const ProductStructure structure = Decode(instances);
    EXPECT_FALSE(structure.IsPlaceable()) << "case " << c.name;
    EXPECT_NE(structure.unsupported.find(c.reason), std::string::npos)
        << "case " << c.name << ": " << structure.unsupported;
  }
}

}  // namespace
