#ifndef QELTVIZ_MODEL_INFO_H
#define QELTVIZ_MODEL_INFO_H

// What `qeltviz info` prints: the model as a tree of text, or as JSON. Both
// read the model through its interfaces only (the document's "Visualization"
// exporter), so they describe any producer's model; from the holder they read
// only what the model has no place for (the texts as sent, named counts).
// ModelRead.h collects what both read; ModelText.cpp writes the text and
// ModelJson.cpp the JSON.

#include <string>

class QELTImportedModel;
class QELTVisualizationExporter;

namespace qeltviz {

// The document's "Visualization" exporter after QELTVizUtils::PreProcess; null
// with `failure` set when the document has none or preprocessing failed (an
// exporter without options, QELT_E_NOT_IMPLEMENTED, still preprocesses and is
// accepted).
QELTVisualizationExporter* PrepareExporter(QELTImportedModel& model, std::string& failure);

// The tree as text: unit, every node with its attributes, transform and
// bodies (with the layers the reader kept for them), then views and
// captures; a list the model leaves empty is left out. False with `failure` naming the query
// that failed.
bool DescribeModel(const QELTImportedModel& model, QELTVisualizationExporter& exporter, std::string& text,
                   std::string& failure);

// The JSON of `info --json` (docs/qeltviz.md). Counts are over distinct
// objects: a body shared by several nodes counts once. False with `failure`
// naming the query that failed.
bool ModelJson(QELTImportedModel& model, QELTVisualizationExporter& exporter, const std::string& file,
               std::string& json, std::string& failure);

}  // namespace qeltviz

#endif  // QELTVIZ_MODEL_INFO_H
