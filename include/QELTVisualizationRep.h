#ifndef QELT_VISUALIZATION_REP_H
#define QELT_VISUALIZATION_REP_H

// Umbrella header: declares every published class of the library with its
// handles and constants, and the platform declarations they use.

#include "QELTBase.h"
#include "QELTDefaultVisualizationColor.h"
#include "QELTDefaultVisualizationColorsArray.h"
#include "QELTDefaultVisualizationEntityID.h"
#include "QELTDefaultVisualizationLineDefinitionArray.h"
#include "QELTDefaultVisualizationMesh.h"
#include "QELTDefaultVisualizationNormalsArray.h"
#include "QELTDefaultVisualizationPIDArray.h"
#include "QELTDefaultVisualizationPoints.h"
#include "QELTDefaultVisualizationPointsArray.h"
#include "QELTDefaultVisualizationPolyline.h"
#include "QELTDefaultVisualizationTessellationArray.h"
#include "QELTDefaultVisualizationWire.h"
#include "QELTVisualizationBaseExporter.h"
#include "QELTVisualizationColor.h"
#include "QELTVisualizationColorsArray.h"
#include "QELTVisualizationData.h"
#include "QELTVisualizationDataArray.h"
#include "QELTVisualizationDataPrimitive.h"
#include "QELTVisualizationEntityID.h"
#include "QELTVisualizationExport.h"
#include "QELTVisualizationExporter.h"
#include "QELTVisualizationHandle.h"
#include "QELTVisualizationImporter.h"
#include "QELTVisualizationLineDefinitionArray.h"
#include "QELTVisualizationMesh.h"
#include "QELTVisualizationNormalsArray.h"
#include "QELTVisualizationPIDArray.h"
#include "QELTVisualizationPoints.h"
#include "QELTVisualizationPointsArray.h"
#include "QELTVisualizationTessellationArray.h"
#include "QELTVisualizationWire.h"

#endif  // QELT_VISUALIZATION_REP_H
