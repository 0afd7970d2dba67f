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
