#ifndef QELTVIZ_STEP_PLUGIN_H
#define QELTVIZ_STEP_PLUGIN_H

// The entry point of the STEP plug-in (StepPlugin.cpp), looked up by name
// after dlopen. Reads `path` into `model`; returns kExitDone, or
// kExitBadInput with `message` set. Never throws.

#include <string>

class QELTImportedModel;

namespace qeltviz {
struct Invocation;
}

extern "C" {
using QeltvizReadStep = int (*)(const char* path, const qeltviz::Invocation* invocation, QELTImportedModel* model,
                                std::string* message);
}

// The module's file name and the symbol.
#define QELTVIZ_STEP_PLUGIN_FILE "qeltviz-step.so"
#define QELTVIZ_STEP_PLUGIN_ENTRY "qeltviz_read_step"

#endif  // QELTVIZ_STEP_PLUGIN_H
