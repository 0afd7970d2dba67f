#ifndef QELTVIZ_TOOL_COMMANDS_H
#define QELTVIZ_TOOL_COMMANDS_H

// The commands of qeltviz that read no file: they answer about the tool
// itself (its version, the formats it reads) or print what the build makes
// of the command table (the man page, the bash completion). They run in the
// qeltviz process and take no arguments.

#include <string>
#include <vector>

namespace qeltviz {

struct ToolCommand {
  const char* name;     // "formats", "--version"
  const char* summary;  // one line; null for the build's own commands, which the usage leaves out
  int (*run)();         // prints on stdout, returns an exit code
};

// In the order the usage lists them.
const std::vector<ToolCommand>& ToolCommands();

// The entry of `name`; null when none has it.
const ToolCommand* FindToolCommand(const std::string& name);

// The man page qeltviz.1 (roff) and the bash completion, made from the
// command table, the options and the readers built in (Manual.cpp); the
// build runs them and installs what they print.
int PrintManPage();
int PrintBashCompletion();

}  // namespace qeltviz

#endif  // QELTVIZ_TOOL_COMMANDS_H
