/*
 * Creates scene graph nodes with no counted reference, takes their memory from the object pool and
 * defines their handle. The rest is a vocabulary of node texts: general nodes first, then notes,
 * roughness, datums, dimensions and geometric tolerances. Several families have a plural text
 * beside the texts for single kinds.
 */
#include "QELTVisualizationSceneGraphNode.h"

#include "model/QELTPooledAllocation.h"

// The first holder raises the count from zero to one; until then no counted reference keeps the
// node alive.
QELTVisualizationSceneGraphNode::QELTVisualizationSceneGraphNode() : QELTReferenceCount(0) {}
QELTVisualizationSceneGraphNode::~QELTVisualizationSceneGraphNode() = default;
// Both plain and nothrow new draw from QELTObjectPool, so a node must be destroyed through its own
// operator delete and not the global one. Over-aligned types bypass the pool in both directions.
QELT_VIS_DEFINE_POOLED_ALLOCATION(QELTVisualizationSceneGraphNode)
QELT_VIS_DEFINE_HANDLE(QELTVisualizationSceneGraphNodeHandle);

// These objects may be unconstructed while static initializers in other source files run, so such
// initializers must not read them.
const QELTString QELTVisualizationSceneGraphNode::QELT_VIS_NODE_ROOT(u"Root");
// Undefined is a text of its own, distinct from the unknown datum, dimension and tolerance texts
// below.
const QELTString QELTVisualizationSceneGraphNode::QELT_VIS_NODE_UNDEFINED(u"Undefined");
const QELTString QELTVisualizationSceneGraphNode::QELT_VIS_NODE_GEOMETRY(u"Geometry");
const QELTString QELTVisualizationSceneGraphNode::QELT_VIS_NODE_PMI(u"PMI");
// Compare whole texts: "Mesh" is a prefix of "Meshes", as "Note" is of "Notes", so a prefix test
// would confuse the two.
const QELTString QELTVisualizationSceneGraphNode::QELT_VIS_NODE_MESH(u"Mesh");
const QELTString QELTVisualizationSceneGraphNode::QELT_VIS_NODE_MESHES(u"Meshes");
const QELTString QELTVisualizationSceneGraphNode::QELT_VIS_NODE_POINTS(u"Points");
const QELTString QELTVisualizationSceneGraphNode::QELT_VIS_NODE_POINTSET(u"PointSet");
const QELTString QELTVisualizationSceneGraphNode::QELT_VIS_NODE_WIREFRAME(u"Wireframe");
const QELTString QELTVisualizationSceneGraphNode::QELT_VIS_NODE_WIREFRAMES(u"Wireframes");
const QELTString QELTVisualizationSceneGraphNode::QELT_VIS_NODE_NOTE(u"Note");
const QELTString QELTVisualizationSceneGraphNode::QELT_VIS_NODE_NOTES(u"Notes");
// The flag note and HUV texts both end in "Note", so a suffix test would also match them when
// looking for plain notes.
const QELTString QELTVisualizationSceneGraphNode::QELT_VIS_NODE_FLAGNOTE(u"FlagNote");
const QELTString QELTVisualizationSceneGraphNode::QELT_VIS_NODE_HUV(u"HUVNote");
const QELTString QELTVisualizationSceneGraphNode::QELT_VIS_NODE_ROUGHNESS(u"Roughness");
const QELTString QELTVisualizationSceneGraphNode::QELT_VIS_NODE_ROUGHNESSES(u"Roughnesses");
// The constant names put DATUM first, but the texts put the qualifier first, as in "SimpleDatum";
// a search for a leading "Datum" finds only the plural.
const QELTString QELTVisualizationSceneGraphNode::QELT_VIS_NODE_DATUMS(u"Datums");
const QELTString QELTVisualizationSceneGraphNode::QELT_VIS_NODE_DATUM_SIMPLE(u"SimpleDatum");
const QELTString QELTVisualizationSceneGraphNode::QELT_VIS_NODE_DATUM_TARGET(u"TargetDatum");
const QELTString QELTVisualizationSceneGraphNode::QELT_VIS_NODE_DATUM_UNKNOWN(u"UnknownDatum");
const QELTString QELTVisualizationSceneGraphNode::QELT_VIS_NODE_DIMENSIONS(u"Dimensions");
// Texts cannot be built from the constant names: ANGLE becomes "AngularDimension" and COORDDIM3D
// becomes "Coordinate3DDimension".
const QELTString QELTVisualizationSceneGraphNode::QELT_VIS_NODE_DIMENSION_ANGLE(u"AngularDimension");
const QELTString QELTVisualizationSceneGraphNode::QELT_VIS_NODE_DIMENSION_BASIC(u"BasicDimension");
const QELTString QELTVisualizationSceneGraphNode::QELT_VIS_NODE_DIMENSION_CHAMFER(u"ChamferDimension");
const QELTString QELTVisualizationSceneGraphNode::QELT_VIS_NODE_DIMENSION_COORDDIM3D(u"Coordinate3DDimension");
const QELTString QELTVisualizationSceneGraphNode::QELT_VIS_NODE_DIMENSION_DIAMETER(u"DiameterDimension");
const QELTString QELTVisualizationSceneGraphNode::QELT_VIS_NODE_DIMENSION_DISTANCE(u"DistanceDimension");
const QELTString QELTVisualizationSceneGraphNode::QELT_VIS_NODE_DIMENSION_LENGTH(u"LengthDimension");
const QELTString QELTVisualizationSceneGraphNode::QELT_VIS_NODE_DIMENSION_LINEAR(u"LinearDimension");
// The oriented texts contain the plain ones: "OrientedAngularDimension" ends in
// "AngularDimension", and the linear pair behaves alike. A suffix test must check the oriented
// kinds first.
const QELTString QELTVisualizationSceneGraphNode::QELT_VIS_NODE_DIMENSION_ORIENTED_ANGLE(u"OrientedAngularDimension");
const QELTString QELTVisualizationSceneGraphNode::QELT_VIS_NODE_DIMENSION_ORIENTED_LINEAR(u"OrientedLinearDimension");
const QELTString QELTVisualizationSceneGraphNode::QELT_VIS_NODE_DIMENSION_RADIUS(u"RadiusDimensioln");
const QELTString QELTVisualizationSceneGraphNode::QELT_VIS_NODE_DIMENSION_UNKNOWN(u"UnknownDimension");
const QELTString QELTVisualizationSceneGraphNode::QELT_VIS_NODE_GEOMTOLS(u"GeomTols");
const QELTString QELTVisualizationSceneGraphNode::QELT_VIS_NODE_GEOMTOL_ANGULARITY(u"AngularityGeomTol");
const QELTString QELTVisualizationSceneGraphNode::QELT_VIS_NODE_GEOMTOL_CIRCULARITY(u"CircularityGeomTol");
// Ends in "PositionGeomTol", the text of the plain position tolerance, so only a whole-text
// comparison separates the two.
const QELTString QELTVisualizationSceneGraphNode::QELT_VIS_NODE_GEOMTOL_COMP_POSITION(u"CompositePositionGeomTol");
// Likewise contains the whole of "ProfileOfSurfaceGeomTol", the text of the single surface
// profile.
const QELTString QELTVisualizationSceneGraphNode::QELT_VIS_NODE_GEOMTOL_COMP_PROFILE_SURFACE(
    u"CompositeProfileOfSurfaceGeomTol");
const QELTString QELTVisualizationSceneGraphNode::QELT_VIS_NODE_GEOMTOL_CONCENTRICITY(u"ConcentricityGeomTol");
const QELTString QELTVisualizationSceneGraphNode::QELT_VIS_NODE_GEOMTOL_CYLINDRICITY(u"CylindricityGeomTol");
const QELTString QELTVisualizationSceneGraphNode::QELT_VIS_NODE_GEOMTOL_FLATNESS(u"FlatnessGeomTol");
const QELTString QELTVisualizationSceneGraphNode::QELT_VIS_NODE_GEOMTOL_NOTE_ONLY(u"NoteOnlyGeomTol");
const QELTString QELTVisualizationSceneGraphNode::QELT_VIS_NODE_GEOMTOL_PARALLELISM(u"ParallelismGeomTol");
const QELTString QELTVisualizationSceneGraphNode::QELT_VIS_NODE_GEOMTOL_PATTERN_LOCATION(u"PatternLocationGeomTol");
const QELTString QELTVisualizationSceneGraphNode::QELT_VIS_NODE_GEOMTOL_PERPENDICULARITY(u"PerpendicularityGeomTol");
const QELTString QELTVisualizationSceneGraphNode::QELT_VIS_NODE_GEOMTOL_POSITION(u"PositionGeomTol");
// The line and surface variants insert "OfLine" or "OfSurface" before the suffix, so they do not
// contain "PositionGeomTol" as the composite text does.
const QELTString QELTVisualizationSceneGraphNode::QELT_VIS_NODE_GEOMTOL_POSITION_LINE(u"PositionOfLineGeomTol");
const QELTString QELTVisualizationSceneGraphNode::QELT_VIS_NODE_GEOMTOL_POSITION_SURFACE(u"PositionOfSurfaceGeomTol");
const QELTString QELTVisualizationSceneGraphNode::QELT_VIS_NODE_GEOMTOL_PROFILE_LINE(u"ProfileOfLineGeomTol");
const QELTString QELTVisualizationSceneGraphNode::QELT_VIS_NODE_GEOMTOL_PROFILE_SURFACE(u"ProfileOfSurfaceGeomTol");
const QELTString QELTVisualizationSceneGraphNode::QELT_VIS_NODE_GEOMTOL_RUNOUT_CIRCULAR(u"CircularGeomTol");
const QELTString QELTVisualizationSceneGraphNode::QELT_VIS_NODE_GEOMTOL_RUNOUT_TOTAL(u"TotalRunoutGeomTol");
const QELTString QELTVisualizationSceneGraphNode::QELT_VIS_NODE_GEOMTOL_STRAIGHTNESS(u"StraightnessGeomTol");
const QELTString QELTVisualizationSceneGraphNode::QELT_VIS_NODE_GEOMTOL_SYMMETRY(u"SymmetryGeomTol");
const QELTString QELTVisualizationSceneGraphNode::QELT_VIS_NODE_GEOMTOL_TOLERANCE(u"ToleranceGeomTol");
// Names an unknown kind within the tolerance family, while "ToleranceGeomTol" above is a separate
// kind.
const QELTString QELTVisualizationSceneGraphNode::QELT_VIS_NODE_GEOMTOL_UNKNOWN(u"UnknownGeomTol");
