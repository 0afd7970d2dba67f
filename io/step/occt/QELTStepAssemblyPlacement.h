#ifndef QELT_STEP_ASSEMBLY_PLACEMENT_H
#define QELT_STEP_ASSEMBLY_PLACEMENT_H

// Assemblies in time that grows with their instances, not with the square:
// Open CASCADE's assembly transfer searches every sharer of a component's
// representation and every placement of its assembly once per instance.
// Here each distinct part is transferred once through Open CASCADE, and its
// instances are placed from the product structure the file's own text gives
// (decoder/QELTStepProductStructure.h): the assemblies and usages are bound
// in Open CASCADE's transfer process to the shapes its own transfer would
// give them (a compound of the placed components per assembly, the placed
// component per usage). The XCAF transfer that follows finds the roots
// transferred and builds the document, its names, colours, layers and
// instance styles from those bindings as it always does.

#include <string>

#include "occt/QELTStepInternal.h"

namespace qelt_step {

struct ProductStructure;

// After Open CASCADE's parse (session.stepModel set), before the XCAF
// transfer: places the instances of a file with an assembly when the
// reader's options ask for it and the structure is of the form the decoder
// takes. Returns true when it placed them; false, leaving the whole assembly
// to Open CASCADE's transfer, when the file has none, when the options or
// the structure rule it out, or when a part or placement cannot be had from
// Open CASCADE (the transfer process is then as before the call). Waits for
// the decoding of the file's text when the file has an assembly.
bool PlaceAssemblyInstances(ReadSession& session);

// The same for a structure already decoded; `why` says why the instances
// were not placed.
bool PlaceAssemblyInstances(ReadSession& session, const ProductStructure& structure, std::string& why);

}  // namespace qelt_step

#endif  // QELT_STEP_ASSEMBLY_PLACEMENT_H
