#ifndef QELTVIZ_COMMAND_H
#define QELTVIZ_COMMAND_H

// What a command of qeltviz is, and what it gets to work with.
//
// Every command reads one input file into a model and then does its work on
// that model. The parent process parses the command line and asks the command
// which files it will write (Plan); the reading and the command's Run happen in
// a child process with a time and memory limit (ChildProcess.h), so a reader
// that crashes or hangs on bad input costs only the child. The parent opens
// each planned output as a pending file before the child starts; Run writes it
// through CommandContext::WriteOutput, and the parent commits the outputs when
// Run returned kExitDone and discards them otherwise, so a failed, killed or
// interrupted run leaves no half-written file.

#include <map>
#include <string>
#include <vector>

#include "QELTOutputFile.h"
#include "QELTProgress.h"

class QELTImportedModel;

namespace qeltviz {

// Exit codes of the tool.
constexpr int kExitDone = 0;
constexpr int kExitUsage = 1;
constexpr int kExitBadInput = 2;     // missing, unreadable, not a supported format, reader failure, crash, time-out
constexpr int kExitCannotWrite = 3;  // an output that cannot be written

// An option besides the input file, spelled "--name" or "--name VALUE".
struct OptionSpec {
  const char* name;       // without the leading "--"
  const char* valueName;  // null for a flag, else the name shown in the usage ("SECONDS")
  const char* help;
};

// The command line after parsing, in the parent.
struct Invocation {
  std::string command;
  std::string input;                           // FILE, as given
  std::vector<std::string> operands;           // what follows FILE that is not an option
  std::map<std::string, std::string> options;  // by name without "--"; a flag maps to ""
  bool quiet = false;
  // Set in the child: where readers and writers report how far they are.
  QELTProgress progress;

  bool Has(const std::string& name) const { return options.count(name) != 0; }
  std::string Get(const std::string& name, const std::string& fallback = "") const {
    auto found = options.find(name);
    return found == options.end() ? fallback : found->second;
  }
};

// A file a command writes: pending in its folder until the parent commits it
// (qelt_io::PendingFile); the child writes it through the descriptor it
// inherits.
struct OutputFile {
  std::string final;
  qelt_io::PendingFile pending;
};

// What Run works with, in the child.
class CommandContext {
 public:
  CommandContext(const Invocation& invocation, QELTImportedModel& model, std::vector<OutputFile>& outputs)
      : m_invocation(invocation), m_model(model), m_outputs(outputs) {}

  const Invocation& GetInvocation() const { return m_invocation; }
  QELTImportedModel& GetModel() { return m_model; }

  // Appends `bytes` to the i-th planned output (in Plan's order); false with
  // `error` naming its final name when they cannot be written.
  bool WriteOutput(size_t i, const std::string& bytes, std::string& error) {
    return m_outputs.at(i).pending.Write(bytes, error);
  }
  // Its final name, for messages.
  const std::string& OutputName(size_t i) const { return m_outputs.at(i).final; }

  // Prints the one failure line "qeltviz: FILE: STEP: DETAIL" on stderr and
  // returns `code`, so a command ends with `return context.Fail(...)`.
  int Fail(int code, const std::string& file, const std::string& step, const std::string& detail) const;

 private:
  const Invocation& m_invocation;
  QELTImportedModel& m_model;
  std::vector<OutputFile>& m_outputs;
};

struct Command {
  const char* name;
  const char* synopsis;             // what follows the command name in the usage: "FILE [--json]"
  const char* summary;              // one line
  std::vector<OptionSpec> options;  // the command's own options
  // Parent side, before anything is read: checks the operands and options and
  // names the files the command will write, in the order Run asks for them.
  // Returns the empty string, or a usage message (exit code 1).
  std::string (*plan)(const Invocation& invocation, std::vector<std::string>& outputs);
  // Child side: works on the model read from the input; returns an exit code,
  // having printed the one failure line (CommandContext::Fail) unless it is kExitDone.
  int (*run)(CommandContext& context);
};

// One definition per command source (InfoCommand.cpp, ...).
const Command& InfoCommand();
const Command& ConvertCommand();  // built with the glTF writer
const Command& ViewCommand();
const Command& SvgCommand();  // built with the SVG writer

// The table of commands (Commands.cpp), in the order the usage lists them.
const std::vector<const Command*>& AllCommands();

// The writers built into this tool (each an optional library).
struct BuiltWriters {
  bool gltf = false;
  bool svg = false;
};
BuiltWriters WritersBuilt();

// The exit codes and what each means, for the usage and the man page.
struct ExitCode {
  const char* code;
  const char* meaning;
};
const std::vector<ExitCode>& ExitCodes();

// The options every command takes (--quiet, --timeout, --max-memory).
const std::vector<OptionSpec>& CommonOptions();

// Prints the failure line "qeltviz: FILE: STEP: DETAIL" on stderr.
void PrintFailure(const std::string& file, const std::string& step, const std::string& detail);

}  // namespace qeltviz

#endif  // QELTVIZ_COMMAND_H
