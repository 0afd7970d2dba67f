#ifndef QELTVIZ_STEP_PLUGIN_H
#define QELTVIZ_STEP_PLUGIN_H

// The STEP reader as a plug-in of qeltviz. The STEP reader brings Open
// CASCADE with it, whose loading and start-up cost about 30 ms per process;
// qeltviz loads the module (StepPlugin.cpp) only to read a STEP file or to
// name Open CASCADE's version, so that every other run starts without it.
// The module's one entry gives the reader's QELTReaderDescription.

struct QELTReaderDescription;

extern "C" {
using QeltvizStepReader = const QELTReaderDescription* (*)();
}

// The module's file name and the symbol.
#define QELTVIZ_STEP_PLUGIN_FILE "qeltviz-step.so"
#define QELTVIZ_STEP_PLUGIN_ENTRY "qeltviz_step_reader"

namespace qeltviz {

// The tool's table entry for the STEP reader (ReadModel.h): the extensions
// without loading anything; Read and, with `loadLibrary`, the library's
// version through the plug-in.
QELTReaderDescription StepReaderEntry(bool loadLibrary);

}  // namespace qeltviz

#endif  // QELTVIZ_STEP_PLUGIN_H
