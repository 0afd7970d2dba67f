#ifndef QELT_STEP_SEMANTICS_H
#define QELT_STEP_SEMANTICS_H

// The semantic annotations of a STEP file decoded from its own instances, for
// files whose geometry Open CASCADE does not transfer (tessellated only) and
// whose GD&T it therefore never reads: geometric tolerances with their
// modifiers, zone form and datum references, dimensions, datums with the
// datum features behind them. Values are not here: DecodePresentation reads
// the magnitudes and measures of both kinds.
//
// Malformed or dangling instances are skipped with a warning in the StepFile;
// nothing here throws.

#include <string>
#include <vector>

#include "QELTStepFile.h"
#include "QELTStepMeasure.h"

namespace qelt_step {

// One datum letter in a tolerance's frame, with its modifiers as the file
// names them (enumeration names, upper case: "MAXIMUM_MATERIAL_REQUIREMENT").
struct SemanticDatumReference {
  int position = 0;  // 1 for the primary compartment; references sharing one form a common datum
  std::string letter;
  std::vector<std::string> modifiers;
};

// A geometric item an annotation applies to, as the file identifies it
// (GEOMETRIC_ITEM_SPECIFIC_USAGE): its #n and entity type ("ADVANCED_FACE").
struct AppliedItem {
  long long id = 0;
  std::string type;
};

struct SemanticTolerance {
  long long id = 0;
  std::string name;
  // The tolerance's own entity type ("POSITION_TOLERANCE", ...); empty for a
  // plain GEOMETRIC_TOLERANCE.
  std::string type;
  // Modifiers of GEOMETRIC_TOLERANCE_WITH_MODIFIERS and the condition of a
  // MODIFIED_GEOMETRIC_TOLERANCE, as enumeration names.
  std::vector<std::string> modifiers;
  std::string zoneForm;  // the name of its TOLERANCE_ZONE's form; empty when none
  std::vector<SemanticDatumReference> datums;  // in frame order
  // Zone definitions: a projected zone with its length (Ⓟ 6.6), a
  // non-uniform zone (UZ).
  bool projected = false;
  Measure projectedLength;
  bool nonUniform = false;
  // A tolerance per unit length or area (GEOMETRIC_TOLERANCE_WITH_DEFINED_UNIT,
  // _AREA_UNIT): 0.2/15, 0.05/25x25; areaForm "RECTANGULAR", "SQUARE",
  // "CIRCULAR" or empty for a length.
  // An unequally disposed zone (UNEQUALLY_DISPOSED_GEOMETRIC_TOLERANCE): how
  // far it is displaced outward of the true profile (Ⓤ 0.5).
  bool unequallyDisposed = false;
  Measure displacement;
  bool perUnit = false;
  Measure unitSize;
  Measure secondUnitSize;
  std::string areaForm;
  std::vector<long long> aspects;              // its toleranced shape aspect
  std::vector<AppliedItem> appliesTo;          // the geometry behind the aspects, each once
  // How many features it applies to when its aspect is a pattern of features
  // (6X); 0 otherwise (FindAppliedItems).
  int count = 0;
};

struct SemanticDimension {
  long long id = 0;
  std::string name;  // "diameter", "linear distance", ...
  bool location = false;  // a DIMENSIONAL_LOCATION (a distance) rather than a size
  bool angular = false;   // ANGULAR_LOCATION / ANGULAR_SIZE
  std::vector<long long> aspects;      // applies_to of a size; relating and related of a location
  std::vector<AppliedItem> appliesTo;  // the geometry behind the aspects, each once
  int count = 0;                       // a size's features when it applies to a pattern of features
};

struct SemanticDatum {
  long long id = 0;  // the DATUM instance
  std::string letter;
  std::vector<long long> features;  // its DATUM_FEATUREs (through SHAPE_ASPECT_RELATIONSHIP), in file order
  std::vector<AppliedItem> appliesTo;  // the geometry behind the features, each once
};

// A DATUM_TARGET (or PLACED_DATUM_TARGET_FEATURE): the point, line or area
// of a part a datum is set up from, named by its datum's letter and its own
// number ("L1").
struct SemanticDatumTarget {
  long long id = 0;
  std::string letter;  // its name: the datum's letter
  std::string number;  // its target_id
  std::string shape;   // its description: "area", "point", "line", "circle", ...
  // The size of its area, from the SHAPE_REPRESENTATION_WITH_PARAMETERS of
  // its shape: a circle's 'target diameter', a rectangle's 'target length'
  // and 'target width'; value 0 when the file gives none.
  Measure diameter;
  Measure length;
  Measure width;
  std::vector<AppliedItem> appliesTo;
};

// A row of a composite tolerance: GEOMETRIC_TOLERANCE_RELATIONSHIP
// ('composite', ..., relating, related) from the row above (the upper
// frame) to the row below it.
struct CompositeRow {
  long long above = 0;
  long long below = 0;
};

struct SemanticData {
  std::vector<SemanticDimension> dimensions;  // each kind in file order
  std::vector<SemanticTolerance> tolerances;
  std::vector<CompositeRow> compositeRows;  // in file order; both ends are among `tolerances`
  std::vector<SemanticDatum> datums;
  std::vector<SemanticDatumTarget> datumTargets;
};

// True for an entity naming a kind of geometric tolerance, the subtypes of
// GEOMETRIC_TOLERANCE that end in _TOLERANCE ("POSITION_TOLERANCE"); false
// for GEOMETRIC_TOLERANCE itself, its other subtypes (..._WITH_MODIFIERS,
// MODIFIED_GEOMETRIC_TOLERANCE, ...) and PLUS_MINUS_TOLERANCE.
bool IsToleranceKind(const std::string& type);
// True for every entity that makes an instance a geometric tolerance: its
// kinds, GEOMETRIC_TOLERANCE and its other subtypes.
bool IsGeometricTolerance(const std::string& type);

// Decodes the semantic annotations of an indexed file, with the geometry
// each applies to (FindAppliedItems). Warnings go to file.Warn.
void DecodeSemantics(StepFile& file, SemanticData& data);

// Sets appliesTo of every annotation in `data` from its shape aspects: the
// items GEOMETRIC_ITEM_SPECIFIC_USAGE identifies for each aspect and for the
// aspects it is made of (SHAPE_ASPECT_RELATIONSHIP from a composite, an
// all-around or a derived aspect to its members), in file order, each once.
// A tolerance on a dimension's feature of size applies to that dimension's
// aspects. Sets the count of a size or tolerance whose aspect is a
// COMPOSITE_GROUP_SHAPE_ASPECT named or described 'pattern of features': the
// features it groups, one relationship from the group to each.
void FindAppliedItems(StepFile& file, SemanticData& data);

}  // namespace qelt_step

#endif  // QELT_STEP_SEMANTICS_H
