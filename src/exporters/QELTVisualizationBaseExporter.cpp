/*
 * Gives exporters derived from this base their visualization representation type; the constructors
 * only pass the document on to QELTExportRepresentation.
 */
#include "QELTVisualizationBaseExporter.h"

#include "QELTExporterRepTypes.h"

namespace {
QELTExporterRepTypes repTypes;
}

QELTVisualizationBaseExporter::QELTVisualizationBaseExporter(QELTDocument& document)
    : QELTExportRepresentation(document) {}

QELTVisualizationBaseExporter::QELTVisualizationBaseExporter(QELTDocument* document)
    : QELTExportRepresentation(document) {}

QELTVisualizationBaseExporter::~QELTVisualizationBaseExporter() = default;

// The reference is to this file's static object, so all callers share it.
QELTRepType& QELTVisualizationBaseExporter::GetType() const { return repTypes.visualization; }
