// The STEP reader's entry in a program's reader registry.

#include <Standard_Version.hxx>

#include "QELTStepReader.h"

namespace {

QELTResult ReadDescribed(const char* path, const QELTReadRequest& request, QELTImportedModel& model,
                         std::string& message) {
  QELTStepReaderOptions options;
  options.progress = request.progress;
  return QELTStepReader::Read(path, options, model, message);
}

}  // namespace

QELTReaderDescription QELTStepReader::Description() {
  QELTReaderDescription description;
  description.name = "STEP";
  description.library = "Open CASCADE " OCC_VERSION_COMPLETE;
  for (std::string& extension : Extensions()) {
    description.extensions.push_back({std::move(extension), kQELTReaderPriorityDedicated});
  }
  description.read = &ReadDescribed;
  return description;
}
