// Semantic PMI: one PMI body per dimension, geometric tolerance, datum and
// note that Open CASCADE read from the file.

#include "QELTStepInternal.h"

namespace qelt_step {

void FillPmi(ReadSession&) {}

}  // namespace qelt_step
