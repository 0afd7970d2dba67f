// The STEP reader as a plug-in of qeltviz. The STEP reader brings Open
// CASCADE with it, whose loading and start-up cost about 30 ms per process;
// qeltviz loads this module (ReadModel.cpp) only when it reads a STEP file,
// so that every other run starts without it.

#include <string>

#include "Command.h"
#include "QELTImportedModel.h"
#include "QELTStepReader.h"
#include "StepPlugin.h"

extern "C" __attribute__((visibility("default"))) int qeltviz_read_step(const char* path,
                                                                        const qeltviz::Invocation* invocation,
                                                                        QELTImportedModel* model,
                                                                        std::string* message) {
  QELTStepReaderOptions options;
  options.progress = invocation->progress;
  return QELTStepReader::Read(path, options, *model, *message).IsSuccess() ? qeltviz::kExitDone
                                                                           : qeltviz::kExitBadInput;
}
