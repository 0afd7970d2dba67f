// Tessellated geometry: a cube written here as six COMPLEX_TRIANGULATED_FACEs
// of a TESSELLATED_SOLID, three as strips and three as fans, read into a
// mesh body; and faces the reader must skip.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "QELTDefaultVisualizationMeshBody.h"
#include "decoder/QELTStepPresentationModel.h"
#include "decoder/QELTStepTessellation.h"
#include "QELTVisualizationColor.h"
#include "QELTVisualizationMesh.h"
#include "QELTVisualizationNormalsArray.h"
#include "QELTVisualizationPointsArray.h"
#include "QELTVisualizationTessellationArray.h"

using namespace qelt_step;

namespace {

struct CubeFace {
  const char* corners;  // pnindex: the face's corners, counter-clockwise seen from outside
  const char* normal;
  bool strip;
};

const CubeFace kCubeFaces[] = {
    {"(1,4,3,2)", "(0.,0.,-1.)", false}, {"(5,6,7,8)", "(0.,0.,1.)", true},
    {"(1,2,6,5)", "(0.,-1.,0.)", false}, {"(4,8,7,3)", "(0.,1.,0.)", true},
    {"(1,5,8,4)", "(-1.,0.,0.)", false}, {"(2,3,7,6)", "(1.,0.,0.)", true},
};

// Faces #11..#16; #11 (the bottom) is styled blue-grey, the solid orange.
std::map<int, std::string> Cube() {
  std::map<int, std::string> instances = {
      {1, "TESSELLATED_SOLID('cube',(#11,#12,#13,#14,#15,#16),$)"},
      {2, "COORDINATES_LIST('corners',8,((0.,0.,0.),(1.,0.,0.),(1.,1.,0.),(0.,1.,0.),(0.,0.,1.),(1.,0.,1.),"
          "(1.,1.,1.),(0.,1.,1.)))"},
      {3, "TESSELLATED_SHAPE_REPRESENTATION('',(#1),$)"},
      {20, "STYLED_ITEM('',(#21),#11)"},
      {21, "PRESENTATION_STYLE_ASSIGNMENT((#22))"},
      {22, "SURFACE_STYLE_USAGE(.BOTH.,#23)"},
      {23, "SURFACE_SIDE_STYLE('',(#24))"},
      {24, "SURFACE_STYLE_FILL_AREA(#25)"},
      {25, "FILL_AREA_STYLE('',(#26))"},
      {26, "FILL_AREA_STYLE_COLOUR('',#27)"},
      {27, "COLOUR_RGB('',0.2,0.4,0.6)"},
      {30, "STYLED_ITEM('',(#31),#1)"},
      {31, "PRESENTATION_STYLE_ASSIGNMENT((#32,#35))"},
      {32, "SURFACE_STYLE_USAGE(.BOTH.,#33)"},
      {33, "SURFACE_SIDE_STYLE('',(#34))"},
      {34, "SURFACE_STYLE_RENDERING(.CONSTANT_SHADING.,#36)"},
      {35, "CURVE_STYLE('',$,$,#37)"},
      {36, "COLOUR_RGB('',1.,0.5,0.)"},
      {37, "DRAUGHTING_PRE_DEFINED_COLOUR('black')"},
  };
  int id = 11;
  for (const CubeFace& face : kCubeFaces) {
    const std::string runs = face.strip ? "((1,2,4,3)),()" : "(),((1,2,3,4))";
    instances[id++] = std::string("COMPLEX_TRIANGULATED_FACE('side',#2,4,(") + face.normal + "),$," + face.corners +
                      "," + runs + ")";
  }
  return instances;
}

std::string Part21(const std::map<int, std::string>& instances) {
  std::string text = "ISO-10303-21;\nHEADER;\nENDSEC;\nDATA;\n";
  for (const auto& [id, body] : instances) text += "#" + std::to_string(id) + "=" + body + ";\n";
  return text + "ENDSEC;\nEND-ISO-10303-21;\n";
}

std::vector<TessellatedGroup> Read(const std::map<int, std::string>& instances, StepFile& file) {
  std::string message;
  EXPECT_TRUE(file.Index(Part21(instances), message)) << message;
  return DecodeTessellatedGeometry(file);
}

TEST(StepTessellationTest, CubeOfStripsAndFansBecomesSixColouredFaces) {
  StepFile file;
  const std::vector<TessellatedGroup> groups = Read(Cube(), file);
  EXPECT_TRUE(file.Warnings().empty()) << file.Warnings().front();
  ASSERT_EQ(groups.size(), 1u);
  EXPECT_EQ(groups[0].id, 1);

  QELTDefaultVisualizationMeshBodyHandle body(NewTessellatedBody(groups[0]));
  ASSERT_TRUE(body.IsValid());
  int faces = 0;
  body->GetFaceCount(faces);
  ASSERT_EQ(faces, 6);
  int triangles = 0;
  for (int f = 0; f < faces; ++f) {
    QELTVisualizationMesh* mesh = nullptr;
    ASSERT_EQ(body->GetFace(f, mesh), QELT_S_OK);
    QELTVisualizationPointsArray* pointsArray = nullptr;
    QELTVisualizationNormalsArray* normalsArray = nullptr;
    QELTVisualizationTessellationArray* tessellation = nullptr;
    QELTVisualizationColor* color = nullptr;
    mesh->GetPoints(pointsArray);
    ASSERT_EQ(mesh->GetNormals(normalsArray), QELT_S_OK) << "face " << f;
    mesh->GetMeshDefinition(tessellation, color);
    ASSERT_NE(tessellation, nullptr);
    const float* points = nullptr;
    const float* normals = nullptr;
    int pointCount = 0, normalCount = 0;
    pointsArray->GetPoints(points, pointCount);
    normalsArray->GetNormals(normals, normalCount);
    EXPECT_EQ(pointCount, 4) << "face " << f;
    EXPECT_EQ(normalCount, 4) << "face " << f;
    int groupsCount = 0;
    tessellation->GetTessellationCount(groupsCount);
    ASSERT_EQ(groupsCount, 1);
    QELTVisualizationTessellationArray::QELTVisualizationTessellationFormat format{};
    const int* indices = nullptr;
    int indexCount = 0;
    tessellation->GetTessellationData(0, format, indices, indexCount);
    EXPECT_EQ(static_cast<int>(format), 1) << "face " << f;
    ASSERT_EQ(indexCount, 6) << "face " << f;
    triangles += indexCount / 3;
    // Unrolled strips keep the strip's orientation: every triangle faces
    // the way the face's normal points.
    for (int t = 0; t < indexCount; t += 3) {
      const float* a = points + indices[t];
      const float* b = points + indices[t + 1];
      const float* c = points + indices[t + 2];
      const float e1[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
      const float e2[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
      const float cross[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2],
                              e1[0] * e2[1] - e1[1] * e2[0]};
      EXPECT_GT(cross[0] * normals[0] + cross[1] * normals[1] + cross[2] * normals[2], 0.0f)
          << "face " << f << " triangle " << t / 3;
    }
    unsigned short rgb[3] = {0, 0, 0};
    ASSERT_NE(color, nullptr);
    color->GetRGBColor(rgb);
    const std::vector<unsigned short> expected =
        f == 0 ? std::vector<unsigned short>{51, 102, 153} : std::vector<unsigned short>{255, 128, 0};
    EXPECT_EQ(std::vector<unsigned short>(rgb, rgb + 3), expected) << "face " << f;
  }
  EXPECT_EQ(triangles, 12);
}

TEST(StepTessellationTest, MalformedFacesAreSkippedWithAWarning) {
  struct Case {
    const char* name;
    const char* face;  // replaces face #11
    const char* warning;
  };
  const Case cases[] = {
      {"triangle index past the points", "COMPLEX_TRIANGULATED_FACE('s',#2,4,(),$,(1,4,3,2),(),((1,2,5)))",
       "triangle index outside"},
      {"point index past the coordinates", "COMPLEX_TRIANGULATED_FACE('s',#2,4,(),$,(1,4,3,9),(),((1,2,3)))",
       "point index outside"},
      {"more points than it lists", "COMPLEX_TRIANGULATED_FACE('s',#2,7,(),$,(1,4,3,2),(),((1,2,3)))",
       "does not match"},
      {"point count past every integer type",
       "COMPLEX_TRIANGULATED_FACE('s',#2,111111111111111111111111111111,(),$,(1,4,3,2),(),((1,2,3)))",
       "point count 1.11111111111111e+29 does not match"},
      {"no triangles", "COMPLEX_TRIANGULATED_FACE('s',#2,4,(),$,(1,4,3,2),(),())", "without triangles"},
      {"run of two points", "COMPLEX_TRIANGULATED_FACE('s',#2,4,(),$,(1,4,3,2),((1,2)),())",
       "triangle index outside"},
      {"coordinates of another type", "COMPLEX_TRIANGULATED_FACE('s',#20,4,(),$,(1,4,3,2),(),((1,2,3)))",
       "without valid coordinates"},
      {"plain triangles of four", "TRIANGULATED_FACE('s',#2,4,(),$,(1,4,3,2),((1,2,3,4)))",
       "triangle index outside"},
  };
  for (const Case& c : cases) {
    std::map<int, std::string> instances = Cube();
    instances[11] = c.face;
    StepFile file;
    const std::vector<TessellatedGroup> groups = Read(instances, file);
    ASSERT_EQ(groups.size(), 1u) << "case " << c.name;
    EXPECT_EQ(groups[0].faces.size(), 5u) << "case " << c.name;
    const auto& warnings = file.Warnings();
    EXPECT_TRUE(std::any_of(warnings.begin(), warnings.end(),
                            [&](const std::string& w) { return w.find(c.warning) != std::string::npos; }))
        << "case " << c.name << ": no warning naming '" << c.warning << "'";
  }
}

TEST(StepTessellationTest, FileLengthUnitFromItsOwnUnitInstances) {
  struct Case {
    const char* name;
    const char* unit;
    double metres;
  };
  const Case cases[] = {
      {"millimetre", "(LENGTH_UNIT() NAMED_UNIT(*) SI_UNIT(.MILLI.,.METRE.))", 0.001},
      {"metre without prefix", "(LENGTH_UNIT() NAMED_UNIT(*) SI_UNIT($,.METRE.))", 1.0},
      {"inch", "(CONVERSION_BASED_UNIT('INCH',#2) LENGTH_UNIT() NAMED_UNIT(#3))", 0.0254},
      {"an angle unit only", "(NAMED_UNIT(*) PLANE_ANGLE_UNIT() SI_UNIT($,.RADIAN.))", 0.0},
  };
  for (const Case& c : cases) {
    StepFile file;
    std::string message;
    ASSERT_TRUE(file.Index(Part21({{1, c.unit}}), message)) << "case " << c.name;
    EXPECT_DOUBLE_EQ(FileLengthUnitMetres(file), c.metres) << "case " << c.name;
  }
}

TEST(StepTessellationTest, GlyphsOfAnnotationsAreNotGeometry) {
  std::map<int, std::string> instances = {
      {1, "COORDINATES_LIST('',3,((0.,0.,0.),(1.,0.,0.),(0.,1.,0.)))"},
      {2, "COMPLEX_TRIANGULATED_SURFACE_SET('glyph',#1,3,((0.,0.,1.)),(),(),((1,2,3)))"},
      {3, "TESSELLATED_GEOMETRIC_SET('',(#2))"},
      {4, "TRIANGULATED_SURFACE_SET('loose',#1,3,(),(),((1,2,3)))"},
  };
  StepFile file;
  const std::vector<TessellatedGroup> groups = Read(instances, file);
  ASSERT_EQ(groups.size(), 1u);
  EXPECT_EQ(groups[0].id, 0);
  ASSERT_EQ(groups[0].faces.size(), 1u);
  EXPECT_EQ(groups[0].faces[0].id, 4);
  EXPECT_TRUE(groups[0].faces[0].normals.empty());

  // Without normals in the file the face's own come from its triangles.
  QELTDefaultVisualizationMeshBodyHandle body(NewTessellatedBody(groups[0]));
  ASSERT_TRUE(body.IsValid());
  QELTVisualizationMesh* mesh = nullptr;
  ASSERT_EQ(body->GetFace(0, mesh), QELT_S_OK);
  QELTVisualizationNormalsArray* normalsArray = nullptr;
  ASSERT_EQ(mesh->GetNormals(normalsArray), QELT_S_OK);
  const float* normals = nullptr;
  int count = 0;
  normalsArray->GetNormals(normals, count);
  ASSERT_EQ(count, 3);
  for (int i = 0; i < count; ++i) {
    EXPECT_EQ(std::vector<float>(normals + 3 * i, normals + 3 * i + 3), (std::vector<float>{0.0f, 0.0f, 1.0f}));
  }
}

}  // namespace
