#ifndef QELT_BASE_H
#define QELT_BASE_H

// The base library: strings, results, reference counting, handles, dynamic
// arrays, small geometry, tolerant comparisons, tokenizer, environment, units.
#include "QELTArray.h"
#include "QELTBaseExport.h"
#include "QELTEnvironment.h"
#include "QELTGeometry.h"
#include "QELTReferenceCount.h"
#include "QELTReferenceHandle.h"
#include "QELTResult.h"
#include "QELTString.h"
#include "QELTStringTokenizer.h"
#include "QELTTolerance.h"
#include "QELTUnit.h"

#endif  // QELT_BASE_H
