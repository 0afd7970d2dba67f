/*
 * Hands the document to the import base and answers the visualization type from a file-local
 * object shared by all importers.
 */
#include "QELTVisualizationImporter.h"

#include "QELTExporterRepTypes.h"

namespace {
QELTExporterRepTypes repTypes;
}

QELTVisualizationImporter::QELTVisualizationImporter(QELTDocument& document) : QELTImportRepresentation(document) {}

QELTVisualizationImporter::~QELTVisualizationImporter() = default;

QELTRepType& QELTVisualizationImporter::GetType() const { return repTypes.visualization; }
