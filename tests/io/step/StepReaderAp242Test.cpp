// The STEP reader with what Open CASCADE 7.6 drops from AP242 files: on
// CTC-01, and on a file written here whose only geometry is tessellated.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>

#include "QELTImportedModel.h"
#include "QELTStepReader.h"
#include "io/step/StepModelWalk.h"

namespace {

using namespace step_test;

const char kCtc01[] = QELT_STEP_SAMPLE_DIR "/nist_ctc_01_asme1_ap242.stp";

std::unique_ptr<QELTImportedModel> Read(const std::string& path, std::string& message) {
  auto model = std::make_unique<QELTImportedModel>();
  const QELTResult result = QELTStepReader::Read(path.c_str(), QELTStepReaderOptions(), *model, message);
  EXPECT_EQ(result, QELT_S_OK) << message;
  return model;
}

TEST(StepReaderAp242Test, Ctc01GlyphTrianglesAreCountedAndDropped) {
  std::string message;
  auto model = Read(kCtc01, message);
  EXPECT_EQ(model->GetCount("droppedGlyphTriangles"), 2754);
}

// A cube of six COMPLEX_TRIANGULATED_FACEs (three strips, three fans) in a
// TESSELLATED_SOLID, its bottom face styled blue-grey; no B-rep at all.
const char kTessellatedCube[] =
    "ISO-10303-21;\nHEADER;\nFILE_DESCRIPTION((''),'2;1');\nFILE_NAME('cube.stp','',(''),(''),'','','');\n"
    "FILE_SCHEMA(('AP242_MANAGED_MODEL_BASED_3D_ENGINEERING_MIM_LF { 1 0 10303 442 1 1 4 }'));\nENDSEC;\nDATA;\n"
    "#1=TESSELLATED_SOLID('cube',(#11,#12,#13,#14,#15,#16),$);\n"
    "#2=COORDINATES_LIST('corners',8,((0.,0.,0.),(10.,0.,0.),(10.,10.,0.),(0.,10.,0.),(0.,0.,10.),(10.,0.,10.),"
    "(10.,10.,10.),(0.,10.,10.)));\n"
    "#3=TESSELLATED_SHAPE_REPRESENTATION('',(#1),$);\n"
    "#11=COMPLEX_TRIANGULATED_FACE('',#2,4,((0.,0.,-1.)),$,(1,4,3,2),(),((1,2,3,4)));\n"
    "#12=COMPLEX_TRIANGULATED_FACE('',#2,4,((0.,0.,1.)),$,(5,6,7,8),((1,2,4,3)),());\n"
    "#13=COMPLEX_TRIANGULATED_FACE('',#2,4,((0.,-1.,0.)),$,(1,2,6,5),(),((1,2,3,4)));\n"
    "#14=COMPLEX_TRIANGULATED_FACE('',#2,4,((0.,1.,0.)),$,(4,8,7,3),((1,2,4,3)),());\n"
    "#15=COMPLEX_TRIANGULATED_FACE('',#2,4,((-1.,0.,0.)),$,(1,5,8,4),(),((1,2,3,4)));\n"
    "#16=COMPLEX_TRIANGULATED_FACE('',#2,4,((1.,0.,0.)),$,(2,3,7,6),((1,2,4,3)),());\n"
    "#20=STYLED_ITEM('',(#21),#11);\n#21=PRESENTATION_STYLE_ASSIGNMENT((#22));\n"
    "#22=SURFACE_STYLE_USAGE(.BOTH.,#23);\n#23=SURFACE_SIDE_STYLE('',(#24));\n#24=SURFACE_STYLE_FILL_AREA(#25);\n"
    "#25=FILL_AREA_STYLE('',(#26));\n#26=FILL_AREA_STYLE_COLOUR('',#27);\n#27=COLOUR_RGB('',0.2,0.4,0.6);\n"
    "ENDSEC;\nEND-ISO-10303-21;\n";

TEST(StepReaderAp242Test, TessellatedOnlyFileReadsAsMeshes) {
  const std::string path = testing::TempDir() + "qelt_tessellated_cube.stp";
  {
    std::ofstream out(path, std::ios::binary);
    out << kTessellatedCube;
  }
  std::string message;
  auto model = Read(path, message);
  std::remove(path.c_str());
  QELTVisualizationSceneGraphNode* geometry = Child(SceneRoot(*model), "Geometry");
  ASSERT_NE(geometry, nullptr);
  const auto bodies = MeshBodies(geometry);
  ASSERT_EQ(bodies.size(), 1u);
  const auto faces = Faces(bodies[0]);
  ASSERT_EQ(faces.size(), 6u);
  int triangles = 0;
  int coloured = 0;
  for (QELTVisualizationMesh* face : faces) {
    triangles += TriangleCount(face);
    QELTVisualizationTessellationArray* groups = nullptr;
    QELTVisualizationColor* color = nullptr;
    face->GetMeshDefinition(groups, color);
    unsigned short rgb[3] = {0, 0, 0};
    if (color && color->GetRGBColor(rgb) == QELT_S_OK) {
      ++coloured;
      EXPECT_EQ(rgb[0], 51);
      EXPECT_EQ(rgb[1], 102);
      EXPECT_EQ(rgb[2], 153);
    }
  }
  EXPECT_EQ(triangles, 12);
  EXPECT_EQ(coloured, 1);
}

}  // namespace
