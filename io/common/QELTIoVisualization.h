#ifndef QELT_IO_VISUALIZATION_H
#define QELT_IO_VISUALIZATION_H

// How writers and tools reach a model: the document's "Visualization"
// representation, preprocessed. Through interfaces only, so it serves any
// producer's model.

#include "QELTMivor.h"
#include "QELTResult.h"
#include "QELTVisualizationExporter.h"
#include "QELTVizUtils.h"

namespace qelt_io {

// The document's "Visualization" exporter; null when it has none. The
// document keeps it.
inline QELTVisualizationExporter* FindVisualization(QELTDocument& document) {
  QELTRepType type("Visualization");
  QELTExportRepresentation* representation = nullptr;
  if (!document.GetExportRep(type, representation).IsSuccess()) {
    return nullptr;
  }
  return static_cast<QELTVisualizationExporter*>(representation);
}

// QELTVizUtils::PreProcess with QELT_E_NOT_IMPLEMENTED counted as done: an
// exporter that takes no options answers the option steps so, and its
// preprocessing has still run. Any other failure is returned as it came.
inline QELTResult PreProcessVisualization(QELTVisualizationExporter* exporter) {
  const QELTResult result = QELTVizUtils::PreProcess(exporter);
  return result == QELT_E_NOT_IMPLEMENTED ? QELTResult(QELT_S_OK) : result;
}

}  // namespace qelt_io

#endif  // QELT_IO_VISUALIZATION_H
