#ifndef QELTVIZ_BATCH_H
#define QELTVIZ_BATCH_H

// qeltviz convert over many inputs: `qeltviz convert INPUT... --out-dir DIR`.
//
// The inputs are files, folders (every file a reader takes, at any depth) and
// list files (--list, one path a line). One parent process loads the readers
// once and forks one child per file, --jobs at a time, each under the time
// and memory limits, so a file that crashes, hangs or runs out of memory
// costs only its own child. Each output is written under a temporary name and
// renamed when its child succeeded. The parent writes one JSON line per file
// to the report (--report, standard output by default) in the order the files
// finish, shows one progress line on a terminal and prints each failure line.

#include <string>
#include <vector>

#include "ChildProcess.h"
#include "Command.h"

namespace qeltviz {

// The options convert takes on top of its own in batch mode.
const std::vector<OptionSpec>& BatchOptions();

// Whether the command also runs over many inputs (convert does).
bool TakesBatch(const Command& command);

// Whether the invocation asks for batch mode (--out-dir, or --list).
bool IsBatch(const Invocation& invocation);

// Runs the batch: `inputs` are the command line's paths (files or folders).
// Returns 0 when every file was converted, else the highest exit code of a
// file (2 input, 3 output), 1 for a usage error, 128 + signal when stopped.
int RunBatch(const Command& convert, const Invocation& invocation, const std::vector<std::string>& inputs,
             const ChildLimits& limits);

}  // namespace qeltviz

#endif  // QELTVIZ_BATCH_H
