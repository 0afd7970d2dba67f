#ifndef QELTVIZ_READ_MODEL_H
#define QELTVIZ_READ_MODEL_H

// The readers of qeltviz and the read of the input file. The readers built
// into the tool come from one table that the build generates from the
// reader lines of tools/qeltviz/CMakeLists.txt (ReaderTable.cpp.in): each
// built reader gives its QELTReaderDescription, and the readers that were not
// built are named with the package that would bring them. One
// QELTReaderRegistry decides which reader takes an extension.

#include <string>
#include <vector>

#include "Command.h"
#include "QELTReaderRegistry.h"

class QELTImportedModel;

namespace qeltviz {

// A built reader's entry: gives its description. With `loadLibrary`, a reader
// the tool loads only when it reads (the STEP plug-in) is loaded, so that the
// description names its library's version; without, nothing is loaded and
// the version may be missing.
using ReaderEntry = QELTReaderDescription (*)(bool loadLibrary);

// A reader this build left out, for messages.
struct MissingReader {
  const char* name;        // "mesh"
  const char* packages;    // the Debian packages that bring its library
  const char* extensions;  // some of the extensions it takes, space separated: "obj stl ply"
};

// The generated table (ReaderTable.cpp.in).
const std::vector<ReaderEntry>& ReaderEntries();
const std::vector<MissingReader>& MissingReaders();

// The registry of the built readers, made once, without loading plug-ins.
const QELTReaderRegistry& Readers();
// The same with every library loaded, for --version and `formats`.
QELTReaderRegistry ReadersWithLibraries();

// The one-line reason no reader takes `path`: the extensions this build
// reads and, when a reader that was left out takes the extension, that
// reader and its package.
std::string NoReaderMessage(const std::string& path);

// Reads `path` with its reader. Returns kExitDone, or kExitBadInput having
// printed the one failure line naming the file and the step (a missing file,
// an extension no reader takes, the reader's own failure). Reader warnings go
// to stderr unless the invocation is quiet. The invocation's options that a
// reader declares go to that reader.
int ReadModel(const std::string& path, const Invocation& invocation, QELTImportedModel& model);

// Prints warnings about `path` on stderr, the first 20 one per line, then how
// many more there were (readers' and writers' warnings alike).
void PrintWarnings(const std::string& path, const std::vector<std::string>& warnings);

}  // namespace qeltviz

#endif  // QELTVIZ_READ_MODEL_H
