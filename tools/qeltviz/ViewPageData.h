// What the viewer page shows that the model's .glb does not carry: the
// reader's and writer's warnings and what the reader dropped, and which faces
// each annotation applies to, as the page's JSON data.
#ifndef QELTVIZ_VIEW_PAGE_DATA_H
#define QELTVIZ_VIEW_PAGE_DATA_H

#include <string>
#include <vector>

class QELTImportedModel;

namespace qeltviz {

// {"notices": [...], "appliesTo": {"PID": [...]}} for `model`, the writer's
// `warnings` after the reader's; with a `modelFile` (the page's .glb beside
// it, by its file name) also "modelFile": NAME.
std::string ViewPageData(QELTImportedModel& model, const std::vector<std::string>& warnings,
                         const std::string& modelFile = "");

}  // namespace qeltviz

#endif  // QELTVIZ_VIEW_PAGE_DATA_H
