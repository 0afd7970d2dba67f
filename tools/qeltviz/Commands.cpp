#include <cstdio>

#include "Command.h"
#include "Progress.h"
#include "Strings.h"

namespace qeltviz {

const std::vector<const Command*>& AllCommands() {
  // One line per command; each is defined in its own source file.
  static const std::vector<const Command*> commands = {
    &InfoCommand(),
#if QELTVIZ_HAVE_GLTF_WRITER
    &ConvertCommand(),
#endif
    &ViewCommand(),
#if QELTVIZ_HAVE_SVG_WRITER
    &SvgCommand(),
#endif
  };
  return commands;
}

const std::vector<OptionSpec>& CommonOptions() {
  static const std::vector<OptionSpec> options = {
      {"quiet", nullptr, "print no warnings and no progress; failures are still printed"},
      {"timeout", "SECONDS", "stop reading and working after this wall-clock time (default 600)"},
      {"max-memory", "MB", "resident-memory limit of the reading process (default: half the physical memory)"},
  };
  return options;
}

BuiltWriters WritersBuilt() {
  BuiltWriters built;
#if QELTVIZ_HAVE_GLTF_WRITER
  built.gltf = true;
#endif
#if QELTVIZ_HAVE_SVG_WRITER
  built.svg = true;
#endif
  return built;
}

const std::vector<ExitCode>& ExitCodes() {
  static const std::vector<ExitCode> codes = {
      {"0", "done"},
      {"1", "usage: unknown command or option, missing or extra operand, bad option value"},
      {"2",
       "an input cannot be read: missing, not a regular file, no reader for its extension, the reader "
       "failed, the reading process crashed, timed out or ran out of memory"},
      {"3", "an output cannot be written (including stdout)"},
      {"128+N", "stopped by signal N while a file was read (130 for Ctrl-C)"},
  };
  return codes;
}

void PrintFailure(const std::string& file, const std::string& step, const std::string& detail) {
  // Readers' messages may span lines; the failure stays one line, and names
  // from the file in it come escaped.
  std::string line = "qeltviz: " + file + ": " + step + ": " + detail;
  for (char& c : line) {
    if (c == '\n' || c == '\r') {
      c = ' ';
    }
  }
  CurrentProgress().End();
  std::fprintf(stderr, "%s\n", TerminalText(line).c_str());
  std::fflush(stderr);
}

int CommandContext::Fail(int code, const std::string& file, const std::string& step, const std::string& detail) const {
  PrintFailure(file, step, detail);
  return code;
}

}  // namespace qeltviz
