#ifndef QELT_STEP_PRESENTATION_H
#define QELT_STEP_PRESENTATION_H

// The AP242 data Open CASCADE 7.6 reads wrongly or not at all, decoded from
// the file's own instances: the drawn form of each callout (tessellated and
// polyline annotation curves in model coordinates, the callout's plane, its
// feature control frames with their cell borders), the semantic annotations
// each callout presents, tolerance and dimension values, and the cameras of
// saved views. Filled glyph triangles are counted, not kept: the text of an
// annotation comes from its semantics.
//
// Every malformed or dangling instance is skipped with a warning in the
// StepFile; nothing here throws or gives up on the whole file.

#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include "QELTStepFile.h"
#include "QELTStepMeasure.h"
#include "QELTStepTessellation.h"

namespace qelt_step {

struct Vec3 {
  double x = 0.0, y = 0.0, z = 0.0;
};

// A right-handed frame: an origin and three unit axes.
struct Placement {
  Vec3 origin;
  Vec3 x{1.0, 0.0, 0.0};
  Vec3 y{0.0, 1.0, 0.0};
  Vec3 z{0.0, 0.0, 1.0};

  Vec3 ToModel(const Vec3& local) const;
  // Coordinates of a model point along x and y (the plane's own u and v).
  void ToPlane(const Vec3& model, double& u, double& v) const;
  // This placement expressed in the model when it is given relative to parent.
  Placement Within(const Placement& parent) const;
};

// A feature control frame of a callout, in the callout's plane coordinates:
// top and bottom lines from left to right, a cell border at each of borders.
struct CalloutFrame {
  std::vector<double> borders;  // u of each border, ascending; borders.size() - 1 cells
  double bottom = 0.0;          // v of the bottom line
  double top = 0.0;             // v of the top line
  bool alongY = false;          // the frame reads along the plane's y axis instead of x
  // The frame is drawn as abutting boxes, each with its own lines: its
  // outline (FrameOutline) stands for them in the drawing.
  bool boxes = false;
  // A row of a composite frame (rows stacked, sharing their first cell):
  // another row lies above it, below it.
  bool rowAbove = false;
  bool rowBelow = false;

  std::size_t CellCount() const { return borders.empty() ? 0 : borders.size() - 1; }
};

// One annotation the file draws: a callout, or an annotation occurrence that
// no callout holds (held by a draughting model or a view directly).
struct Callout {
  long long id = 0;
  std::string type;  // its entity type: DRAUGHTING_CALLOUT, ANNOTATION_CURVE_OCCURRENCE, ...
  std::string name;
  // Semantic annotations this callout presents (the definitions of its
  // DRAUGHTING_MODEL_ITEM_ASSOCIATIONs, or the instance of the same name), in file order.
  std::vector<long long> annotations;
  // One of them is a tolerance, dimension, datum or note, whose meaning gives
  // the annotation's text; without one the drawing is all there is of it.
  bool hasMeaning = false;
  // The text of a note the callout presents: the descriptions of the
  // DESCRIPTIVE_REPRESENTATION_ITEMs of a linked PROPERTY_DEFINITION's
  // representation, one per line; empty for other callouts.
  std::string noteText;
  // Every curve the callout draws, in model coordinates, point order as drawn.
  std::vector<std::vector<Vec3>> polylines;
  // Per polyline: its role once the frames are known. A BoxLine is a line of
  // a frame drawn as abutting boxes; the frame's outline is drawn instead.
  enum class Role { Drawing, FrameLine, CellStroke, BoxLine };
  std::vector<Role> roles;
  long long glyphTriangles = 0;
  // The filled glyphs of an annotation without meaning, in model
  // coordinates, so that its drawn text can be shown; empty otherwise.
  TessellatedFace glyphs;
  // The box of the filled glyphs, where the callout's text stands, in the
  // plane: the reading axis (glyphAxisU, glyphAxisV) in plane coordinates is
  // the long axis of the glyphs (the plane's x when they are not longer one
  // way than the other), and the box runs from glyphMinAlong to glyphMaxAlong
  // on it and from glyphMinAcross to glyphMaxAcross on the axis a quarter turn
  // anticlockwise from it (the text's up).
  bool hasGlyphBox = false;
  double glyphAxisU = 1.0, glyphAxisV = 0.0;
  double glyphMinAlong = 0.0, glyphMaxAlong = 0.0, glyphMinAcross = 0.0, glyphMaxAcross = 0.0;
  bool hasPlane = false;
  Placement plane;  // x: reading direction, y: up, z: normal
  std::vector<CalloutFrame> frames;
};

// Where a framed text goes: inside the first cell of its frame, on a baseline
// a fifth of the frame's height above its bottom, near the cell's left border,
// two fifths of the frame's height high, so that a line of text stays inside
// the cell.
struct FramedTextPlacement {
  Vec3 anchor;
  Vec3 direction;
  Vec3 normal;
  double height = 0.0;
  double length = 0.0;  // how long the file drew the text along direction; 0: not known
};

struct CameraModel {
  long long id = 0;
  std::string name;
  Placement placement;  // origin: the camera position; z: the view direction; y: up
  bool parallel = true;
  double viewPlaneDistance = 0.0;
  bool hasWindow = false;
  double windowWidth = 0.0;
  double windowHeight = 0.0;
  // The section planes of a CAMERA_MODEL_D3_MULTI_CLIPPING (through its
  // unions and intersections), in file order: origin on the plane, z its normal.
  std::vector<Placement> clippingPlanes;
  // The draughting model that holds the camera (0: none) and the annotations
  // it shows (callouts and free occurrences, as in PresentationData::callouts),
  // in its order, each once.
  long long draughtingModel = 0;
  std::string draughtingModelName;
  std::vector<long long> shown;
  // The geometry the draughting model shows, by #n: the representation each
  // MAPPED_ITEM maps (a part's shape representation) and the other items
  // that are none of the above (a solid, a face); in its order, each once.
  std::vector<long long> shownShapes;
};

struct ToleranceValue {
  std::string name;
  double value = 0.0;
  bool allAround = false;  // its toleranced shape aspect is an ALL_AROUND_SHAPE_ASPECT
  bool allOver = false;    // it applies to the whole part (a PRODUCT_DEFINITION_SHAPE)
  MeasureUnit unit;        // the unit the file gives the value in
};

struct DimensionValue {
  bool hasNominal = false;
  double nominal = 0.0;
  bool hasLimits = false;  // 'upper limit' and 'lower limit' items instead of a nominal value
  double upperLimit = 0.0;
  double lowerLimit = 0.0;
  bool hasTolerance = false;  // a PLUS_MINUS_TOLERANCE, signs as in the file
  double upperTolerance = 0.0;
  double lowerTolerance = 0.0;
  // A fit class given instead of plus/minus values (LIMITS_AND_FITS): "G6".
  std::string fitClass;
  // The decimal places the file asks the nominal value (or limits) to be
  // written with; -1 when it asks none.
  int decimals = -1;
  // The dimension's notes ('dimensional note' items): a basic (theoretically
  // exact) dimension, a reference (auxiliary) one, and its modifiers as the
  // file names them ("controlled radius", "square", "statistical").
  bool basic = false;
  bool reference = false;
  std::vector<std::string> modifiers;
  // The unit of the nominal value or limits; the tolerances are converted to
  // it when the file gives them in another (they keep theirs when there is no
  // nominal value).
  MeasureUnit unit;
};

struct PresentationData {
  std::vector<Callout> callouts;  // every annotation of the file: callouts, then free occurrences
  long long glyphTriangles = 0;
  std::map<long long, ToleranceValue> tolerances;  // by GEOMETRIC_TOLERANCE instance number
  std::map<long long, DimensionValue> dimensions;  // by DIMENSIONAL_SIZE / _LOCATION instance number
  std::vector<CameraModel> cameras;
};

// Decodes everything above from an indexed file. Warnings go to file.Warn.
void DecodePresentation(StepFile& file, PresentationData& data);

// Finds the feature control frames among a callout's polylines and sets the
// role of each polyline (exposed for the tests; DecodePresentation calls it).
void FindFrames(Callout& callout);

// Multiplies every length of the decoded drawings and cameras by factor:
// points, plane and camera origins, frame lines and borders, glyph boxes,
// camera distances and windows. Values of tolerances and dimensions keep
// their own units. The reader uses it when Open CASCADE gives the geometry in
// another length unit than the one the file's coordinates are in.
void ScaleLengths(PresentationData& data, double factor);

// The lines that draw a frame of abutting boxes as the text split expects
// them, in model coordinates: its top and bottom lines end to end, and one
// line across it at each border. Empty for a frame that is not of boxes.
std::vector<std::vector<Vec3>> FrameOutline(const Callout& callout, const CalloutFrame& frame);

// The placement of a framed text in the first cell of frame; false when the
// callout has no plane or the frame no cell.
bool PlaceFramedText(const Callout& callout, const CalloutFrame& frame, FramedTextPlacement& placement);

// The placement of the callout's text: in the first cell of its first frame
// of two cells or more; else at the bottom left of its glyphs, as high as
// they are; else at the plane's origin with height 0. False without a plane.
bool PlaceCalloutText(const Callout& callout, FramedTextPlacement& placement);

}  // namespace qelt_step

#endif  // QELT_STEP_PRESENTATION_H
