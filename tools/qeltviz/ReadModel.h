#ifndef QELTVIZ_READ_MODEL_H
#define QELTVIZ_READ_MODEL_H

// The reader dispatch: picks the reader by the file's extension. Each reader is
// an optional library; the dispatch knows the readers that were built with the
// tool (ReadModel.cpp compiles each one in only when its target exists).

#include <string>
#include <vector>

#include "Command.h"

class QELTImportedModel;

namespace qeltviz {

struct Reader {
  const char* name;                     // "STEP", "mesh"
  std::vector<std::string> extensions;  // lower case, without the dot
  std::vector<OptionSpec> options;      // options this reader takes, for every command
  // Fills `model`; returns kExitDone or kExitBadInput with `message` set.
  int (*read)(const std::string& path, const Invocation& invocation, QELTImportedModel& model, std::string& message);
};

// The readers built into this tool.
const std::vector<Reader>& AllReaders();

// The reader for the file's extension; null when none takes it.
const Reader* FindReader(const std::string& path);

// Reads `path` with its reader. Returns kExitDone, or kExitBadInput having
// printed the one failure line naming the file and the step (a missing file,
// an extension no reader takes, the reader's own failure). Reader warnings go
// to stderr unless the invocation is quiet.
int ReadModel(const std::string& path, const Invocation& invocation, QELTImportedModel& model);

// Prints warnings about `path` on stderr, the first 20 one per line, then how
// many more there were (readers' and writers' warnings alike).
void PrintWarnings(const std::string& path, const std::vector<std::string>& warnings);

}  // namespace qeltviz

#endif  // QELTVIZ_READ_MODEL_H
