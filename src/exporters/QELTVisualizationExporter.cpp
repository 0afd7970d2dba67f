/*
 * Supplies visualization exporter defaults on top of the base class, which receives the document
 * and answers the representation type.
 */
#include "QELTVisualizationExporter.h"

#include "QELTExporterRepTypes.h"

namespace {
QELTExporterRepTypes repTypes;
}

const char* const QELTVisualizationExporter::QELTDUV3DBagWrapType = "QELTDUV3DBagWrapType";

QELTVisualizationExporter::QELTVisualizationExporter(QELTDocument& document)
    : QELTVisualizationBaseExporter(document) {}

QELTVisualizationExporter::QELTVisualizationExporter(QELTDocument* document)
    : QELTVisualizationBaseExporter(document) {}

QELTVisualizationExporter::~QELTVisualizationExporter() = default;

// Success with false is the answer here, and the caller's variable is overwritten whatever it
// held.
QELTResult QELTVisualizationExporter::GetIsAssemblyExporter(bool& isAssembly) {
  isAssembly = false;
  return QELT_S_OK;
}
