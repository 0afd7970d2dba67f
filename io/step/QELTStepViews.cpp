// Saved views: a view and a capture per camera model of the file.

#include "QELTStepInternal.h"

namespace qelt_step {

void FillViews(ReadSession&) {}

}  // namespace qelt_step
