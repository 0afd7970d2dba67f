#ifndef QELT_STEP_MEASURE_H
#define QELT_STEP_MEASURE_H

// The units a file gives its measures (LENGTH_MEASURE_WITH_UNIT and the
// like), so that every value of one annotation is shown in the unit the file
// wrote it in, whatever unit the geometry is in.

#include <string>

#include "QELTStepFile.h"

namespace qelt_step {

struct MeasureUnit {
  // "mm", "cm", "m", "um", "in", "ft", ... for lengths (the names the tool
  // gives document units), "deg" or "rad" for plane angles; empty when the
  // unit is missing, unreadable or of another kind.
  std::string name;
  double factor = 0.0;  // metres (lengths) or radians (angles) per unit; 0 when unknown
  bool angle = false;

  bool IsKnown() const { return !name.empty(); }
  bool IsLength() const { return IsKnown() && !angle; }
};

// The unit of the NAMED_UNIT instance #id: an SI_UNIT with its prefix, or a
// CONVERSION_BASED_UNIT ("inch", "MILLIMETRE", "DEGREE") through its
// conversion factor. Chains of conversions are followed a few steps only.
MeasureUnit UnitOf(StepFile& file, long long id);

// The unit_component of the measure instance #id (a *MEASURE_WITH_UNIT, simple
// or as a part of a complex instance).
MeasureUnit UnitOfMeasure(StepFile& file, long long id);

// A measure's value and unit.
struct Measure {
  double value = 0.0;
  MeasureUnit unit;
};

// The value_component and unit of the measure instance #id; false when it is
// no measure or its value is no finite number (the unit may still be unknown).
bool ReadMeasure(StepFile& file, long long id, Measure& measure);

// The decimal places the file asks a measure item to be written with, from
// its VALUE_FORMAT_TYPE_QUALIFIER ("NR2 1.3": three); -1 when it asks none.
int ValueDecimals(StepFile& file, long long id);

// `value` given in `from`, expressed in `to`; unchanged when either unit is
// unknown or they are of different kinds.
double ConvertMeasure(double value, const MeasureUnit& from, const MeasureUnit& to);

}  // namespace qelt_step

#endif  // QELT_STEP_MEASURE_H
