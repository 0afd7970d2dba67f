#ifndef QELT_STEP_PRODUCT_STRUCTURE_H
#define QELT_STEP_PRODUCT_STRUCTURE_H

// The assembly structure of a STEP file as its text gives it: which product
// definition uses which (NEXT_ASSEMBLY_USAGE_OCCURRENCE), where each usage
// places its component (CONTEXT_DEPENDENT_SHAPE_REPRESENTATION over a
// representation relationship with an ITEM_DEFINED_TRANSFORMATION between two
// AXIS2_PLACEMENT_3D), and which representation is each definition's
// (SHAPE_DEFINITION_REPRESENTATION). The reader places the instances from
// this itself, so that Open CASCADE transfers each part once instead of
// searching every placement list once per instance.
//
// Only the form every writer met so far uses is taken; whatever else the
// structure holds makes the whole of it unsupported (with the reason), and
// the reader then leaves the assembly to Open CASCADE.

#include <string>
#include <vector>

#include "QELTStepFile.h"

namespace qelt_step {

// One use of a component in an assembly.
struct AssemblyUsage {
  long long id = 0;      // the NEXT_ASSEMBLY_USAGE_OCCURRENCE
  long long parent = 0;  // its relating PRODUCT_DEFINITION (the assembly)
  long long child = 0;   // its related PRODUCT_DEFINITION (the component)
  // The placement: the AXIS2_PLACEMENT_3D `origin`, an item of the
  // representation `originRepresentation` (rep_1), is carried onto `target`,
  // an item of `targetRepresentation` (rep_2).
  long long origin = 0;
  long long target = 0;
  long long originRepresentation = 0;
  long long targetRepresentation = 0;
  // rep_1 is the assembly's representation and rep_2 the component's: the
  // component is placed by the inverse of that move.
  bool reversed = false;
};

struct ProductStructure {
  std::vector<AssemblyUsage> usages;  // in file order; empty for a file without assembly
  // Product definitions used as components that use none themselves, each
  // once, in the order first used.
  std::vector<long long> parts;
  // Product definitions that use components, each after every sub-assembly
  // it uses.
  std::vector<long long> assemblies;
  // Why the reader cannot place the instances itself; empty when it can.
  std::string unsupported;

  bool IsPlaceable() const { return !usages.empty() && unsupported.empty(); }
};

// Reads the product structure of `file`. A file without any assembly usage
// gives an empty structure.
ProductStructure DecodeProductStructure(StepFile& file);

}  // namespace qelt_step

#endif  // QELT_STEP_PRODUCT_STRUCTURE_H
