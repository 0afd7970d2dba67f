#include "ReadModel.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "QELTImportedModel.h"
#include "Strings.h"

#if QELTVIZ_HAVE_STEP_READER
#include "QELTStepReader.h"
#endif
#if QELTVIZ_HAVE_MESH_READER
#include "QELTMeshReader.h"
#endif

namespace qeltviz {

namespace {

#if QELTVIZ_HAVE_STEP_READER
int ReadStep(const std::string& path, const Invocation&, QELTImportedModel& model, std::string& message) {
  QELTStepReaderOptions options;
  return QELTStepReader::Read(path.c_str(), options, model, message).IsSuccess() ? kExitDone : kExitBadInput;
}
#endif

#if QELTVIZ_HAVE_MESH_READER
int ReadMesh(const std::string& path, const Invocation&, QELTImportedModel& model, std::string& message) {
  QELTMeshReaderOptions options;
  return QELTMeshReader::Read(path.c_str(), options, model, message).IsSuccess() ? kExitDone : kExitBadInput;
}
#endif

std::vector<Reader> BuiltReaders() {
  std::vector<Reader> readers;
#if QELTVIZ_HAVE_STEP_READER
  readers.push_back({"STEP", {"stp", "step", "p21"}, {}, &ReadStep});
#endif
#if QELTVIZ_HAVE_MESH_READER
  readers.push_back({"mesh", QELTMeshReader::Extensions(), {}, &ReadMesh});
#endif
  return readers;
}

std::string KnownExtensions() {
  std::string list;
  for (const Reader& reader : AllReaders()) {
    for (const std::string& extension : reader.extensions) {
      list += (list.empty() ? "." : " .") + extension;
    }
  }
  return list.empty() ? "none (this qeltviz was built without readers)" : list;
}

}  // namespace

// A damaged file can raise a warning per entity: the first few say what is
// wrong, the rest is a count.
void PrintWarnings(const std::string& path, const std::vector<std::string>& warnings) {
  constexpr size_t kShown = 20;
  for (size_t i = 0; i < warnings.size() && i < kShown; ++i) {
    std::fprintf(stderr, "qeltviz: %s: warning: %s\n", path.c_str(), warnings[i].c_str());
  }
  if (warnings.size() > kShown) {
    std::fprintf(stderr, "qeltviz: %s: warning: %zu more warnings\n", path.c_str(), warnings.size() - kShown);
  }
}

const std::vector<Reader>& AllReaders() {
  static const std::vector<Reader> readers = BuiltReaders();
  return readers;
}

const Reader* FindReader(const std::string& path) {
  const std::string extension = LowerExtension(path);
  for (const Reader& reader : AllReaders()) {
    for (const std::string& known : reader.extensions) {
      if (known == extension) {
        return &reader;
      }
    }
  }
  return nullptr;
}

int ReadModel(const std::string& path, const Invocation& invocation, QELTImportedModel& model) {
  struct stat status {};
  if (stat(path.c_str(), &status) != 0) {
    PrintFailure(path, "open", std::strerror(errno));
    return kExitBadInput;
  }
  if (!S_ISREG(status.st_mode)) {
    PrintFailure(path, "open", "not a regular file");
    return kExitBadInput;
  }
  const Reader* reader = FindReader(path);
  if (reader == nullptr) {
    PrintFailure(path, "read", "no reader for this extension; known: " + KnownExtensions());
    return kExitBadInput;
  }
  std::string message;
  const int code = reader->read(path, invocation, model, message);
  if (!invocation.quiet) {
    PrintWarnings(path, model.GetWarnings());
  }
  if (code != kExitDone) {
    PrintFailure(path, std::string("read (") + reader->name + " reader)",
                 message.empty() ? "the reader failed without a message" : message);
    return kExitBadInput;
  }
  return kExitDone;
}

}  // namespace qeltviz
