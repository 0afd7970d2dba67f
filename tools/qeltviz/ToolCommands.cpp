#include "ToolCommands.h"

#include <cstdio>
#include <string>

#include "Command.h"
#include "QELTViewerPage.h"
#include "ReadModel.h"

namespace qeltviz {

namespace {

// What the build knows of the writers' libraries (tools/qeltviz/CMakeLists.txt).
#ifndef QELTVIZ_VERSION
#define QELTVIZ_VERSION "unknown"
#endif
#ifndef QELTVIZ_TINYGLTF_VERSION
#define QELTVIZ_TINYGLTF_VERSION ""
#endif
#ifndef QELTVIZ_THREE_VERSION
#define QELTVIZ_THREE_VERSION ""
#endif

std::string Versioned(const char* library, const char* version) {
  return *version ? std::string(library) + " " + version : std::string(library);
}

int RunVersion() {
  std::printf("qeltviz %s (QELTVisualizationRep %s)\n", QELTVIZ_VERSION, QELTVIZ_VERSION);
  const QELTReaderRegistry readers = ReadersWithLibraries();
  std::printf("readers:\n");
  for (const QELTReaderDescription& reader : readers.Readers()) {
    std::printf("  %-12s %-24s %zu extension%s\n", reader.name.c_str(), reader.library.c_str(),
                reader.extensions.size(), reader.extensions.size() == 1 ? "" : "s");
  }
  for (const MissingReader& missing : MissingReaders()) {
    std::printf("  %-12s not built (install %s)\n", missing.name, missing.packages);
  }
  std::printf("writers:\n");
  std::printf("  %-12s %s\n", "glTF",
              WritersBuilt().gltf ? Versioned("tinygltf", QELTVIZ_TINYGLTF_VERSION).c_str()
                                  : "not built (install libtinygltf-dev)");
  std::printf("  %-12s %s\n", "SVG", WritersBuilt().svg ? "no library of its own" : "not built");
  std::printf("  %-12s %s\n", "viewer page",
              QELTViewerPage::IsAvailable() ? Versioned("three.js", QELTVIZ_THREE_VERSION).c_str()
                                            : "not built (npm ci --prefix viewer, then build again)");
  return kExitDone;
}

int RunFormats() {
  const QELTReaderRegistry readers = ReadersWithLibraries();
  for (const auto& [extension, reader] : readers.Extensions()) {
    std::printf(".%-10s %-6s %s\n", extension.c_str(), reader->name.c_str(), reader->library.c_str());
  }
  for (const MissingReader& missing : MissingReaders()) {
    std::printf("not built: the %s reader (%s ...; install %s)\n", missing.name, missing.extensions, missing.packages);
  }
  return kExitDone;
}

}  // namespace

const std::vector<ToolCommand>& ToolCommands() {
  static const std::vector<ToolCommand> commands = {
      {"formats", "list every file extension qeltviz reads, with its reader and the reader's library", &RunFormats},
      {"--version", "print the version of qeltviz, its readers and writers and their libraries", &RunVersion},
      {"--help", "print the commands, their options and the exit codes", nullptr},
      {"--man-page", nullptr, &PrintManPage},
      {"--bash-completion", nullptr, &PrintBashCompletion},
  };
  return commands;
}

const ToolCommand* FindToolCommand(const std::string& name) {
  for (const ToolCommand& command : ToolCommands()) {
    if (name == command.name && command.run != nullptr) {
      return &command;
    }
  }
  return nullptr;
}

}  // namespace qeltviz
