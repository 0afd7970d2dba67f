#ifndef QELT_VISUALIZATION_REP_H
#define QELT_VISUALIZATION_REP_H

// Umbrella header: declares every published class of the library with its
// handles and constants, and the platform declarations they use.

#include "QELTBase.h"
#include "QELTDefaultVisualizationColor.h"
#include "QELTDefaultVisualizationEntityID.h"
#include "QELTVisualizationColor.h"
#include "QELTVisualizationDataArray.h"
#include "QELTVisualizationDataPrimitive.h"
#include "QELTVisualizationEntityID.h"
#include "QELTVisualizationExport.h"
#include "QELTVisualizationHandle.h"

#endif  // QELT_VISUALIZATION_REP_H
