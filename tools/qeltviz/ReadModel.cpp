#include "ReadModel.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "Progress.h"
#include "QELTImportedModel.h"
#include "Strings.h"

#if QELTVIZ_HAVE_STEP_READER
#include <dlfcn.h>
#include <unistd.h>

#include <filesystem>

#include "StepPlugin.h"
#endif
#if QELTVIZ_HAVE_MESH_READER
#include "QELTMeshReader.h"
#endif

namespace qeltviz {

namespace {

#if QELTVIZ_HAVE_STEP_READER
// The STEP plug-in lies beside the executable in the build tree and in
// QELTVIZ_PLUGIN_DIR (relative to the executable's folder) once installed.
QeltvizReadStep LoadStepPlugin(std::string& problem) {
  std::error_code error;
  const std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) {
    problem = "cannot find the folder of qeltviz to load the STEP reader: " + error.message();
    return nullptr;
  }
  const std::filesystem::path folder = executable.parent_path();
  for (const std::filesystem::path& candidate :
       {folder / QELTVIZ_STEP_PLUGIN_FILE, folder / QELTVIZ_PLUGIN_DIR / QELTVIZ_STEP_PLUGIN_FILE}) {
    if (!std::filesystem::exists(candidate, error)) {
      continue;
    }
    void* module = dlopen(candidate.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr) {
      problem = std::string("cannot load the STEP reader: ") + dlerror();
      return nullptr;
    }
    // Kept loaded to the end of the process: the model it fills refers to its code.
    auto* entry = reinterpret_cast<QeltvizReadStep>(dlsym(module, QELTVIZ_STEP_PLUGIN_ENTRY));
    if (entry == nullptr) {
      problem = candidate.string() + " has no STEP reader entry point";
    }
    return entry;
  }
  problem = std::string("the STEP reader (" QELTVIZ_STEP_PLUGIN_FILE ") is not installed beside qeltviz");
  return nullptr;
}

int ReadStep(const std::string& path, const Invocation& invocation, QELTImportedModel& model, std::string& message) {
  QeltvizReadStep entry = LoadStepPlugin(message);
  return entry == nullptr ? kExitBadInput : entry(path.c_str(), &invocation, &model, &message);
}
#endif

#if QELTVIZ_HAVE_MESH_READER
int ReadMesh(const std::string& path, const Invocation& invocation, QELTImportedModel& model, std::string& message) {
  QELTMeshReaderOptions options;
  options.progress = invocation.progress;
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
  CurrentProgress().End();
  const std::string file = TerminalText(path);
  for (size_t i = 0; i < warnings.size() && i < kShown; ++i) {
    std::fprintf(stderr, "qeltviz: %s: warning: %s\n", file.c_str(), TerminalText(warnings[i]).c_str());
  }
  if (warnings.size() > kShown) {
    std::fprintf(stderr, "qeltviz: %s: warning: %zu more warnings\n", file.c_str(), warnings.size() - kShown);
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
  CurrentProgress().End();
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
