// The plug-in module itself (see StepPlugin.h): the STEP reader's own
// description.

#include "StepPlugin.h"

#include "QELTStepReader.h"

extern "C" __attribute__((visibility("default"))) const QELTReaderDescription* qeltviz_step_reader() {
  static const QELTReaderDescription description = QELTStepReader::Description();
  return &description;
}
