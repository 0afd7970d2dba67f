/*
 * Pins the values and declared types of the exported constants, so that a change to either shows
 * up at build or test time. A table pairs each string constant with its expected literal; one test
 * compares the rows with their literals and a second compares the rows with each other. Static
 * assertions check member types while the code compiles, before any test runs, and the last test
 * checks the numeric constants. A new string constant is covered by both string tests once it has
 * a row in the table.
 */
#include <cmath>
#include <cstddef>
#include <type_traits>

#include "QELTVisualizationAttribute.h"
#include "QELTVisualizationBody.h"
#include "QELTVisualizationColor.h"
#include "QELTVisualizationData.h"
#include "QELTVisualizationEntityID.h"
#include "QELTVisualizationFont.h"
#include "QELTVisualizationSceneGraphNode.h"
#include "support/TestSupport.h"

namespace {

// One table row. The constant is held by address, so its content is read only when a test runs. A
// copy made here would depend on the QELTString objects being constructed before the table, and
// that order is not fixed across translation units.
struct StringConstant {
  const QELTString* constant;
  const char16_t* literal;
  // The identifier for failure messages: it names the row even when the value held by the constant
  // is the thing that is wrong.
  const char* name;
};

// Every exported string constant with the literal producers and consumers
// compare against. Written out letter by letter on purpose: a typo in either
// place breaks files written by one side and read by the other.
// clang-format off
const StringConstant kStringConstants[] = {
    {&QELTVisualizationAttribute::QELT_VIS_ATTR_BOUNDINGVOLUME, u"QELTVisualizationBoundingVolume", "QELT_VIS_ATTR_BOUNDINGVOLUME"},
    {&QELTVisualizationAttribute::QELT_VIS_ATTR_COLOR, u"QELTVisualizationColor", "QELT_VIS_ATTR_COLOR"},
    {&QELTVisualizationAttribute::QELT_VIS_ATTR_FONT, u"QELTVisualizationFont", "QELT_VIS_ATTR_FONT"},
    {&QELTVisualizationAttribute::QELT_VIS_ATTR_HIDDEN, u"QELTVisualizationHidden", "QELT_VIS_ATTR_HIDDEN"},
    {&QELTVisualizationAttribute::QELT_VIS_ATTR_TRANSFORM, u"QELTVisualizationTransform", "QELT_VIS_ATTR_TRANSFORM"},
    {&QELTVisualizationBody::QELT_VIS_BODY_MESH, u"QELTVisualizationMeshBody", "QELT_VIS_BODY_MESH"},
    {&QELTVisualizationBody::QELT_VIS_BODY_PMI, u"QELTVisualizationPMIBody", "QELT_VIS_BODY_PMI"},
    {&QELTVisualizationBody::QELT_VIS_BODY_POINT, u"QELTVisualizationPointBody", "QELT_VIS_BODY_POINT"},
    {&QELTVisualizationBody::QELT_VIS_BODY_WIRE, u"QELTVisualizationWireBody", "QELT_VIS_BODY_WIRE"},
    {&QELTVisualizationData::QELT_VIS_DATA_MESH, u"QELTVisualizationMesh", "QELT_VIS_DATA_MESH"},
    {&QELTVisualizationData::QELT_VIS_DATA_POINTS, u"QELTVisualizationPoints", "QELT_VIS_DATA_POINTS"},
    {&QELTVisualizationData::QELT_VIS_DATA_POLYLINE, u"QELTVisualizationPolyline", "QELT_VIS_DATA_POLYLINE"},
    {&QELTVisualizationData::QELT_VIS_DATA_TEXT, u"QELTVisualizationText", "QELT_VIS_DATA_TEXT"},
    {&QELTVisualizationData::QELT_VIS_DATA_WIRE, u"QELTVisualizationWire", "QELT_VIS_DATA_WIRE"},
    {&QELTVisualizationEntityID::QELT_VIS_ENTITY_ID_STR_UNKNOWN, u"QELTVisualizationEntityIDUnknown", "QELT_VIS_ENTITY_ID_STR_UNKNOWN"},
    {&QELTVisualizationFont::QELT_VIZ_DEFAULT_FONT_NAME, u"", "QELT_VIZ_DEFAULT_FONT_NAME"},
    {&QELTVisualizationSceneGraphNode::QELT_VIS_NODE_ROOT, u"Root", "QELT_VIS_NODE_ROOT"},
    {&QELTVisualizationSceneGraphNode::QELT_VIS_NODE_UNDEFINED, u"Undefined", "QELT_VIS_NODE_UNDEFINED"},
    {&QELTVisualizationSceneGraphNode::QELT_VIS_NODE_GEOMETRY, u"Geometry", "QELT_VIS_NODE_GEOMETRY"},
    {&QELTVisualizationSceneGraphNode::QELT_VIS_NODE_PMI, u"PMI", "QELT_VIS_NODE_PMI"},
    {&QELTVisualizationSceneGraphNode::QELT_VIS_NODE_MESH, u"Mesh", "QELT_VIS_NODE_MESH"},
    {&QELTVisualizationSceneGraphNode::QELT_VIS_NODE_MESHES, u"Meshes", "QELT_VIS_NODE_MESHES"},
    {&QELTVisualizationSceneGraphNode::QELT_VIS_NODE_POINTS, u"Points", "QELT_VIS_NODE_POINTS"},
    {&QELTVisualizationSceneGraphNode::QELT_VIS_NODE_POINTSET, u"PointSet", "QELT_VIS_NODE_POINTSET"},
    {&QELTVisualizationSceneGraphNode::QELT_VIS_NODE_WIREFRAME, u"Wireframe", "QELT_VIS_NODE_WIREFRAME"},
    {&QELTVisualizationSceneGraphNode::QELT_VIS_NODE_WIREFRAMES, u"Wireframes", "QELT_VIS_NODE_WIREFRAMES"},
    {&QELTVisualizationSceneGraphNode::QELT_VIS_NODE_NOTE, u"Note", "QELT_VIS_NODE_NOTE"},
    {&QELTVisualizationSceneGraphNode::QELT_VIS_NODE_NOTES, u"Notes", "QELT_VIS_NODE_NOTES"},
    {&QELTVisualizationSceneGraphNode::QELT_VIS_NODE_FLAGNOTE, u"FlagNote", "QELT_VIS_NODE_FLAGNOTE"},
    {&QELTVisualizationSceneGraphNode::QELT_VIS_NODE_HUV, u"HUVNote", "QELT_VIS_NODE_HUV"},
    {&QELTVisualizationSceneGraphNode::QELT_VIS_NODE_ROUGHNESS, u"Roughness", "QELT_VIS_NODE_ROUGHNESS"},
    {&QELTVisualizationSceneGraphNode::QELT_VIS_NODE_ROUGHNESSES, u"Roughnesses", "QELT_VIS_NODE_ROUGHNESSES"},
    {&QELTVisualizationSceneGraphNode::QELT_VIS_NODE_DATUMS, u"Datums", "QELT_VIS_NODE_DATUMS"},
    {&QELTVisualizationSceneGraphNode::QELT_VIS_NODE_DATUM_SIMPLE, u"SimpleDatum", "QELT_VIS_NODE_DATUM_SIMPLE"},
    {&QELTVisualizationSceneGraphNode::QELT_VIS_NODE_DATUM_TARGET, u"TargetDatum", "QELT_VIS_NODE_DATUM_TARGET"},
    {&QELTVisualizationSceneGraphNode::QELT_VIS_NODE_DATUM_UNKNOWN, u"UnknownDatum", "QELT_VIS_NODE_DATUM_UNKNOWN"},
    {&QELTVisualizationSceneGraphNode::QELT_VIS_NODE_DIMENSIONS, u"Dimensions", "QELT_VIS_NODE_DIMENSIONS"},
    {&QELTVisualizationSceneGraphNode::QELT_VIS_NODE_DIMENSION_ANGLE, u"AngularDimension", "QELT_VIS_NODE_DIMENSION_ANGLE"},
    {&QELTVisualizationSceneGraphNode::QELT_VIS_NODE_DIMENSION_BASIC, u"BasicDimension", "QELT_VIS_NODE_DIMENSION_BASIC"},
    {&QELTVisualizationSceneGraphNode::QELT_VIS_NODE_DIMENSION_CHAMFER, u"ChamferDimension", "QELT_VIS_NODE_DIMENSION_CHAMFER"},
    {&QELTVisualizationSceneGraphNode::QELT_VIS_NODE_DIMENSION_COORDDIM3D, u"Coordinate3DDimension", "QELT_VIS_NODE_DIMENSION_COORDDIM3D"},
    {&QELTVisualizationSceneGraphNode::QELT_VIS_NODE_DIMENSION_DIAMETER, u"DiameterDimension", "QELT_VIS_NODE_DIMENSION_DIAMETER"},
    {&QELTVisualizationSceneGraphNode::QELT_VIS_NODE_DIMENSION_DISTANCE, u"DistanceDimension", "QELT_VIS_NODE_DIMENSION_DISTANCE"},
    {&QELTVisualizationSceneGraphNode::QELT_VIS_NODE_DIMENSION_LENGTH, u"LengthDimension", "QELT_VIS_NODE_DIMENSION_LENGTH"},
    {&QELTVisualizationSceneGraphNode::QELT_VIS_NODE_DIMENSION_LINEAR, u"LinearDimension", "QELT_VIS_NODE_DIMENSION_LINEAR"},
    {&QELTVisualizationSceneGraphNode::QELT_VIS_NODE_DIMENSION_ORIENTED_ANGLE, u"OrientedAngularDimension", "QELT_VIS_NODE_DIMENSION_ORIENTED_ANGLE"},
    {&QELTVisualizationSceneGraphNode::QELT_VIS_NODE_DIMENSION_ORIENTED_LINEAR, u"OrientedLinearDimension", "QELT_VIS_NODE_DIMENSION_ORIENTED_LINEAR"},
    {&QELTVisualizationSceneGraphNode::QELT_VIS_NODE_DIMENSION_RADIUS, u"RadiusDimensioln", "QELT_VIS_NODE_DIMENSION_RADIUS"},
    {&QELTVisualizationSceneGraphNode::QELT_VIS_NODE_DIMENSION_UNKNOWN, u"UnknownDimension", "QELT_VIS_NODE_DIMENSION_UNKNOWN"},
    {&QELTVisualizationSceneGraphNode::QELT_VIS_NODE_GEOMTOLS, u"GeomTols", "QELT_VIS_NODE_GEOMTOLS"},
    {&QELTVisualizationSceneGraphNode::QELT_VIS_NODE_GEOMTOL_ANGULARITY, u"AngularityGeomTol", "QELT_VIS_NODE_GEOMTOL_ANGULARITY"},
    {&QELTVisualizationSceneGraphNode::QELT_VIS_NODE_GEOMTOL_CIRCULARITY, u"CircularityGeomTol", "QELT_VIS_NODE_GEOMTOL_CIRCULARITY"},
    {&QELTVisualizationSceneGraphNode::QELT_VIS_NODE_GEOMTOL_COMP_POSITION, u"CompositePositionGeomTol", "QELT_VIS_NODE_GEOMTOL_COMP_POSITION"},
    {&QELTVisualizationSceneGraphNode::QELT_VIS_NODE_GEOMTOL_COMP_PROFILE_SURFACE, u"CompositeProfileOfSurfaceGeomTol", "QELT_VIS_NODE_GEOMTOL_COMP_PROFILE_SURFACE"},
    {&QELTVisualizationSceneGraphNode::QELT_VIS_NODE_GEOMTOL_CONCENTRICITY, u"ConcentricityGeomTol", "QELT_VIS_NODE_GEOMTOL_CONCENTRICITY"},
    {&QELTVisualizationSceneGraphNode::QELT_VIS_NODE_GEOMTOL_CYLINDRICITY, u"CylindricityGeomTol", "QELT_VIS_NODE_GEOMTOL_CYLINDRICITY"},
    {&QELTVisualizationSceneGraphNode::QELT_VIS_NODE_GEOMTOL_FLATNESS, u"FlatnessGeomTol", "QELT_VIS_NODE_GEOMTOL_FLATNESS"},
    {&QELTVisualizationSceneGraphNode::QELT_VIS_NODE_GEOMTOL_NOTE_ONLY, u"NoteOnlyGeomTol", "QELT_VIS_NODE_GEOMTOL_NOTE_ONLY"},
    {&QELTVisualizationSceneGraphNode::QELT_VIS_NODE_GEOMTOL_PARALLELISM, u"ParallelismGeomTol", "QELT_VIS_NODE_GEOMTOL_PARALLELISM"},
    {&QELTVisualizationSceneGraphNode::QELT_VIS_NODE_GEOMTOL_PATTERN_LOCATION, u"PatternLocationGeomTol", "QELT_VIS_NODE_GEOMTOL_PATTERN_LOCATION"},
    {&QELTVisualizationSceneGraphNode::QELT_VIS_NODE_GEOMTOL_PERPENDICULARITY, u"PerpendicularityGeomTol", "QELT_VIS_NODE_GEOMTOL_PERPENDICULARITY"},
    {&QELTVisualizationSceneGraphNode::QELT_VIS_NODE_GEOMTOL_POSITION, u"PositionGeomTol", "QELT_VIS_NODE_GEOMTOL_POSITION"},
    {&QELTVisualizationSceneGraphNode::QELT_VIS_NODE_GEOMTOL_POSITION_LINE, u"PositionOfLineGeomTol", "QELT_VIS_NODE_GEOMTOL_POSITION_LINE"},
    {&QELTVisualizationSceneGraphNode::QELT_VIS_NODE_GEOMTOL_POSITION_SURFACE, u"PositionOfSurfaceGeomTol", "QELT_VIS_NODE_GEOMTOL_POSITION_SURFACE"},
    {&QELTVisualizationSceneGraphNode::QELT_VIS_NODE_GEOMTOL_PROFILE_LINE, u"ProfileOfLineGeomTol", "QELT_VIS_NODE_GEOMTOL_PROFILE_LINE"},
    {&QELTVisualizationSceneGraphNode::QELT_VIS_NODE_GEOMTOL_PROFILE_SURFACE, u"ProfileOfSurfaceGeomTol", "QELT_VIS_NODE_GEOMTOL_PROFILE_SURFACE"},
    {&QELTVisualizationSceneGraphNode::QELT_VIS_NODE_GEOMTOL_RUNOUT_CIRCULAR, u"CircularGeomTol", "QELT_VIS_NODE_GEOMTOL_RUNOUT_CIRCULAR"},
    {&QELTVisualizationSceneGraphNode::QELT_VIS_NODE_GEOMTOL_RUNOUT_TOTAL, u"TotalRunoutGeomTol", "QELT_VIS_NODE_GEOMTOL_RUNOUT_TOTAL"},
    {&QELTVisualizationSceneGraphNode::QELT_VIS_NODE_GEOMTOL_STRAIGHTNESS, u"StraightnessGeomTol", "QELT_VIS_NODE_GEOMTOL_STRAIGHTNESS"},
    {&QELTVisualizationSceneGraphNode::QELT_VIS_NODE_GEOMTOL_SYMMETRY, u"SymmetryGeomTol", "QELT_VIS_NODE_GEOMTOL_SYMMETRY"},
    {&QELTVisualizationSceneGraphNode::QELT_VIS_NODE_GEOMTOL_TOLERANCE, u"ToleranceGeomTol", "QELT_VIS_NODE_GEOMTOL_TOLERANCE"},
    {&QELTVisualizationSceneGraphNode::QELT_VIS_NODE_GEOMTOL_UNKNOWN, u"UnknownGeomTol", "QELT_VIS_NODE_GEOMTOL_UNKNOWN"},
};
// clang-format on

TEST(ExportedConstantsTest, StringsMatchTheirLiterals) {
  // EXPECT_TRUE does not end the loop at a failure, so one run reports every row that differs.
  for (const StringConstant& c : kStringConstants) {
    // The literal is wrapped in a QELTString because equals compares two such strings; what the
    // constant really holds is converted by ToAscii for the message, next to the row name.
    EXPECT_TRUE(c.constant->equals(QELTString(c.literal))) << "case " << c.name << ": holds " << ToAscii(*c.constant);
  }
  EXPECT_EQ(QELTVisualizationFont::QELT_VIZ_DEFAULT_FONT_NAME.length(), 0);
}

// Compares each unordered pair of rows once. Matching the literals does not rule out that two rows
// expect the same text, and code that tells kinds apart by these strings would then confuse them.
// The check spans classes too: the body name QELTVisualizationMeshBody must differ from the data
// name QELTVisualizationMesh.
TEST(ExportedConstantsTest, NoTwoStringsShareAValue) {
  // Taken from the array itself, so a new row is included without a number to update.
  const size_t count = sizeof kStringConstants / sizeof kStringConstants[0];
  // Starting at i + 1 leaves out a row compared with itself, which would match, and the mirrored
  // pairs: 4 rows need 0-1, 0-2, 0-3, 1-2, 1-3 and 2-3, so 6 comparisons instead of 16.
  for (size_t i = 0; i < count; ++i) {
    for (size_t j = i + 1; j < count; ++j) {
      // Both sides are the exported constants and not the literals, so this checks the values
      // consumers really get; both names go into the message, since either row could be the wrong
      // one.
      EXPECT_FALSE(kStringConstants[i].constant->equals(*kStringConstants[j].constant))
          << "case " << kStringConstants[i].name << " vs " << kStringConstants[j].name;
    }
  }
}

// Consumers compiled against the headers read these members with the types
// they were published with.
static_assert(std::is_same<decltype(QELTVisualizationColor::QELT_VIS_COLOR_UNDEFINED), const unsigned short>::value,
              "");
// decltype on a plain member name gives the declared type with its const and without a reference,
// so the comparison is exact: const int would fail here even on a platform where int and long have
// the same size.
static_assert(std::is_same<decltype(QELTVisualizationEntityID::QELT_VIS_ENTITY_ID_NUM_UNKNOWN), const long>::value, "");
// A QELTString object and not a pointer to characters; code that takes its address, as the table
// above does, relies on that.
static_assert(
    std::is_same<decltype(QELTVisualizationEntityID::QELT_VIS_ENTITY_ID_STR_UNKNOWN), const QELTString>::value, "");
static_assert(std::is_same<decltype(QELTVisualizationFont::QELT_VIZ_DEFAULT_FONT_NAME), const QELTString>::value, "");
// All five angle members must be float. Turning one into double would change the type in which
// expressions using it are computed, and its size in memory for code that is already compiled.
static_assert(std::is_same<decltype(QELTVisualizationFont::QELT_VIZ_ROTATION_ANGLE_MIN), const float>::value &&
                  std::is_same<decltype(QELTVisualizationFont::QELT_VIZ_ROTATION_ANGLE_MAX), const float>::value &&
                  std::is_same<decltype(QELTVisualizationFont::QELT_VIZ_SLANT_ANGLE_MIN), const float>::value &&
                  std::is_same<decltype(QELTVisualizationFont::QELT_VIZ_SLANT_ANGLE_MAX), const float>::value &&
                  std::is_same<decltype(QELTVisualizationFont::QELT_VIZ_SLANT_ANGLE_NONE), const float>::value,
              "");
// One member stands for each of these four classes. The table already requires the address of a
// QELTString for the other strings, but its pointer field would also accept a non-const one, which
// this exact comparison does not.
static_assert(std::is_same<decltype(QELTVisualizationAttribute::QELT_VIS_ATTR_COLOR), const QELTString>::value &&
                  std::is_same<decltype(QELTVisualizationBody::QELT_VIS_BODY_MESH), const QELTString>::value &&
                  std::is_same<decltype(QELTVisualizationData::QELT_VIS_DATA_MESH), const QELTString>::value &&
                  std::is_same<decltype(QELTVisualizationSceneGraphNode::QELT_VIS_NODE_ROOT), const QELTString>::value,
              "");

// EXPECT_EQ takes its operands by const reference, so each member here needs a definition to link
// against and not only an initializer inside its class. The float comparisons are exact, which
// works because 0, 90 and 360 have exact float representations.
TEST(ExportedConstantsTest, SentinelsAndLimits) {
  // 256 lies one above the largest 8-bit value, so it cannot be mistaken for a number from 0 to
  // 255. It needs the unsigned short asserted above; cut down to 8 bits it would become 0.
  EXPECT_EQ(QELTVisualizationColor::QELT_VIS_COLOR_UNDEFINED, 256);
  EXPECT_EQ(QELTVisualizationEntityID::QELT_VIS_ENTITY_ID_NUM_UNKNOWN, -1);
  EXPECT_EQ(QELTVisualizationFont::QELT_VIZ_ROTATION_ANGLE_MIN, 0.0f);
  EXPECT_EQ(QELTVisualizationFont::QELT_VIZ_ROTATION_ANGLE_MAX, 360.0f);
  // The slant range is symmetric about 0 while the rotation range starts at 0, so a negative angle
  // such as -45 lies only within the slant limits.
  EXPECT_EQ(QELTVisualizationFont::QELT_VIZ_SLANT_ANGLE_MIN, -90.0f);
  EXPECT_EQ(QELTVisualizationFont::QELT_VIZ_SLANT_ANGLE_MAX, 90.0f);
  EXPECT_EQ(QELTVisualizationFont::QELT_VIZ_SLANT_ANGLE_NONE, 0.0f);
  // -0.0f compares equal to 0.0f, so the line above would accept it; only the sign bit tells the
  // two apart.
  EXPECT_FALSE(std::signbit(QELTVisualizationFont::QELT_VIZ_SLANT_ANGLE_NONE));
}

}  // namespace
