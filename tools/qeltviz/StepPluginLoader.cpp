// qeltviz's side of the STEP plug-in (StepPlugin.h): finds and loads the
// module on first use and keeps it loaded to the end of the process (the
// model it fills refers to its code).

#include <dlfcn.h>

#include <filesystem>
#include <string>

#include "QELTStepReader.h"
#include "StepPlugin.h"

namespace qeltviz {

namespace {

// The module lies beside the executable in the build tree and in
// QELTVIZ_PLUGIN_DIR (relative to the executable's folder) once installed.
const QELTReaderDescription* LoadModule(std::string& problem) {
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
    auto entry = reinterpret_cast<QeltvizStepReader>(dlsym(module, QELTVIZ_STEP_PLUGIN_ENTRY));
    if (entry == nullptr) {
      problem = candidate.string() + " has no STEP reader entry point";
      return nullptr;
    }
    return entry();
  }
  problem = "the STEP reader (" QELTVIZ_STEP_PLUGIN_FILE ") is not installed beside qeltviz";
  return nullptr;
}

// Loaded once; a failure to load is kept and given to every caller.
const QELTReaderDescription* Module(std::string& problem) {
  static std::string failure;
  static const QELTReaderDescription* module = LoadModule(failure);
  problem = failure;
  return module;
}

QELTResult ReadThroughModule(const char* path, const QELTReadRequest& request, QELTImportedModel& model,
                             std::string& message) {
  const QELTReaderDescription* module = Module(message);
  return module == nullptr ? QELTResult(QELT_E_FAIL) : module->read(path, request, model, message);
}

}  // namespace

QELTReaderDescription StepReaderEntry(bool loadLibrary) {
  QELTReaderDescription description;
  description.name = "STEP";
  description.library = "Open CASCADE";
  for (std::string& extension : QELTStepReader::Extensions()) {
    description.extensions.push_back({std::move(extension), kQELTReaderPriorityDedicated});
  }
  description.read = &ReadThroughModule;
  if (loadLibrary) {
    std::string problem;
    const QELTReaderDescription* module = Module(problem);
    description.library = module != nullptr ? module->library : "Open CASCADE (" + problem + ")";
  }
  return description;
}

}  // namespace qeltviz
