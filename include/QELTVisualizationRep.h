#ifndef QELT_VISUALIZATION_REP_H
#define QELT_VISUALIZATION_REP_H

// Umbrella header: declares every published class of the library with its
// handles and constants: the model (QELTVisualizationModel.h) and the
// exporters, importer and utilities, which bring in the translation framework
// (QELTMivor.h) and the base library.

#include "QELTVisualizationModel.h"
#include "QELTDefaultVisualizationExporter.h"
#include "QELTPMIGeneratedBRepVizExporter.h"
#include "QELTVisualizationBaseExporter.h"
#include "QELTVisualizationExporter.h"
#include "QELTVisualizationImporter.h"
#include "QELTVizUtils.h"

#endif  // QELT_VISUALIZATION_REP_H
