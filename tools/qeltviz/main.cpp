// qeltviz: reads a CAD or mesh file into the visualization model and runs one
// command on it. docs/qeltviz.md describes the commands, options, exit codes
// and the JSON of `info --json`.

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>
#include <vector>


#include "ChildProcess.h"
#include "Command.h"
#include "Progress.h"
#include "QELTImportedModel.h"
#include "ReadModel.h"

namespace qeltviz {
namespace {

const std::vector<OptionSpec>& CommonOptions() {
  static const std::vector<OptionSpec> options = {
      {"quiet", nullptr, "print no warnings and no progress; failures are still printed"},
      {"timeout", "SECONDS", "stop reading and working after this wall-clock time (default 600)"},
      {"max-memory", "MB", "resident-memory limit of the reading process (default: half the physical memory)"},
  };
  return options;
}

void PrintOptions(const std::vector<OptionSpec>& options) {
  for (const OptionSpec& option : options) {
    std::string left = std::string("--") + option.name + (option.valueName ? std::string(" ") + option.valueName : "");
    std::printf("    %-22s %s\n", left.c_str(), option.help);
  }
}

void PrintUsage(std::FILE* out) {
  std::fprintf(out, "usage: qeltviz COMMAND FILE [OPTIONS]\n\ncommands:\n");
  for (const Command* command : AllCommands()) {
    std::fprintf(out, "  qeltviz %s %s\n      %s\n", command->name, command->synopsis, command->summary);
  }
  std::fprintf(out, "\ninput formats:");
  for (const Reader& reader : AllReaders()) {
    std::fprintf(out, " %s (%zu extensions)", reader.name, reader.extensions.size());
  }
  std::fprintf(out, "%s\n\nexit codes: 0 done, 1 usage, 2 input that cannot be read, 3 output that cannot be written\n",
               AllReaders().empty() ? " none: built without readers" : "");
}

int UsageError(const std::string& message) {
  std::fprintf(stderr, "qeltviz: %s (qeltviz --help lists the commands and options)\n", message.c_str());
  return kExitUsage;
}

const Command* FindCommand(const std::string& name) {
  for (const Command* command : AllCommands()) {
    if (name == command->name) {
      return command;
    }
  }
  return nullptr;
}

const OptionSpec* FindOption(const std::string& name, const Command& command) {
  std::vector<const std::vector<OptionSpec>*> lists = {&CommonOptions(), &command.options};
  for (const Reader& reader : AllReaders()) {
    lists.push_back(&reader.options);
  }
  for (const auto* list : lists) {
    for (const OptionSpec& option : *list) {
      if (name == option.name) {
        return &option;
      }
    }
  }
  return nullptr;
}

// Fills `invocation` from argv after the command name; returns "" or a usage message.
std::string ParseArguments(int argc, char** argv, const Command& command, Invocation& invocation) {
  std::vector<std::string> positional;
  bool optionsEnded = false;
  for (int i = 2; i < argc; ++i) {
    const std::string argument = argv[i];
    if (optionsEnded || argument.rfind("--", 0) != 0) {
      positional.push_back(argument);
      continue;
    }
    if (argument == "--") {
      optionsEnded = true;
      continue;
    }
    std::string name = argument.substr(2), value;
    const size_t equals = name.find('=');
    const bool inlineValue = equals != std::string::npos;
    if (inlineValue) {
      value = name.substr(equals + 1);
      name.resize(equals);
    }
    const OptionSpec* option = FindOption(name, command);
    if (option == nullptr) {
      return "unknown option --" + name + " for " + command.name;
    }
    if (option->valueName == nullptr && inlineValue) {
      return "--" + name + " takes no value";
    }
    if (option->valueName != nullptr && !inlineValue) {
      if (i + 1 >= argc) {
        return "--" + name + " needs a value (" + option->valueName + ")";
      }
      value = argv[++i];
    }
    invocation.options[name] = value;
  }
  if (positional.empty()) {
    return std::string("missing FILE: qeltviz ") + command.name + " " + command.synopsis;
  }
  invocation.input = positional.front();
  invocation.operands.assign(positional.begin() + 1, positional.end());
  invocation.quiet = invocation.Has("quiet");
  return "";
}

// A number in (0, largest] from an option's text; false when it is not one.
bool ReadPositive(const std::string& text, double largest, double& value) {
  errno = 0;
  char* end = nullptr;
  value = std::strtod(text.c_str(), &end);
  return !text.empty() && errno == 0 && end && *end == '\0' && value > 0 && value <= largest;
}

// What the limits can hold: the clock counts nanoseconds in 64 bits (about
// 292 years), and a limit in bytes must fit in 64 bits too.
constexpr double kLargestTimeoutSeconds = 1e9;
constexpr double kLargestMemoryMegabytes = 1e9;

std::string ReadLimits(const Invocation& invocation, ChildLimits& limits) {
  limits.maxMemoryBytes = DefaultMaxMemoryBytes();
  double value = 0;
  if (invocation.Has("timeout")) {
    if (!ReadPositive(invocation.Get("timeout"), kLargestTimeoutSeconds, value)) {
      return "--timeout wants a number of seconds above 0 and at most 1e9, not \"" + invocation.Get("timeout") + "\"";
    }
    limits.timeoutSeconds = value;
  }
  if (invocation.Has("max-memory")) {
    if (!ReadPositive(invocation.Get("max-memory"), kLargestMemoryMegabytes, value)) {
      return "--max-memory wants a number of megabytes above 0 and at most 1e9, not \"" +
             invocation.Get("max-memory") + "\"";
    }
    limits.maxMemoryBytes = static_cast<unsigned long long>(value * 1024.0 * 1024.0);
  }
  return "";
}

// Opens every planned output pending, before anything is read, so an output
// that cannot be written fails at once; kExitDone or kExitCannotWrite.
int OpenOutputs(const std::vector<std::string>& finals, std::vector<OutputFile>& outputs) {
  outputs.resize(finals.size());
  for (size_t i = 0; i < finals.size(); ++i) {
    outputs[i].final = finals[i];
    std::string error;
    if (!outputs[i].pending.Open(finals[i], error)) {
      PrintFailure(finals[i], "write", error);
      return kExitCannotWrite;
    }
  }
  return kExitDone;
}

// Plan names the main output first; its companions (a .gltf's buffer) go into
// place before it, so the main file never appears without them.
int CommitOutputs(std::vector<OutputFile>& outputs) {
  std::vector<qelt_io::PendingFile> pending;
  for (size_t i = outputs.size(); i-- > 0;) {
    pending.push_back(std::move(outputs[i].pending));
  }
  std::string error;
  if (!qelt_io::CommitTogether(pending, error)) {
    PrintFailure(outputs.front().final, "write", error);
    return kExitCannotWrite;
  }
  return kExitDone;
}

// The child's part: read, then run the command. Failures print their own line.
int ReadAndRun(const Command& command, const Invocation& invocation, std::vector<OutputFile>& outputs,
               const StepReporter& reporter) {
  try {
    StartProgress(invocation);
    Invocation reporting = invocation;
    reporting.progress = CurrentProgress().Callback();
    QELTImportedModel model;
    reporter.Step("read");
    const int read = ReadModel(reporting.input, reporting, model);
    if (read != kExitDone) {
      return read;
    }
    reporter.Step(command.name);
    CommandContext context(reporting, model, outputs);
    const int code = command.run(context);
    CurrentProgress().End();
    return code;
  } catch (const std::bad_alloc&) {
    throw;  // reported by the parent with the memory limit
  } catch (const std::exception& failure) {
    PrintFailure(invocation.input, command.name, std::string("unexpected failure: ") + failure.what());
    return kExitBadInput;
  }
}

int Run(const Command& command, const Invocation& invocation, const ChildLimits& limits) {
  std::vector<std::string> finals;
  if (command.plan) {
    const std::string problem = command.plan(invocation, finals);
    if (!problem.empty()) {
      return UsageError(problem);
    }
  }
  std::vector<OutputFile> outputs;
  if (OpenOutputs(finals, outputs) != kExitDone) {
    return kExitCannotWrite;
  }
  const ChildOutcome outcome = RunInChild(
      limits, [&](const StepReporter& reporter) { return ReadAndRun(command, invocation, outputs, reporter); });
  if (outcome.end == ChildEnd::kExited && outcome.exitCode == kExitDone) {
    return CommitOutputs(outputs);
  }
  outputs.clear();  // discards what the child wrote
  if (outcome.end == ChildEnd::kExited && (outcome.exitCode == kExitBadInput || outcome.exitCode == kExitCannotWrite)) {
    return outcome.exitCode;  // the child printed the failure line
  }
  const std::string step = outcome.lastStep.empty() ? "start" : outcome.lastStep;
  if (WantsProgress(invocation)) {
    std::fputc('\n', stderr);  // the child's progress line, cut short
  }
  PrintFailure(invocation.input, step, DescribeAbnormalEnd(outcome, limits));
  // Stopped by the user: the shell's code for a signal, not "bad input".
  return outcome.end == ChildEnd::kInterrupted ? 128 + outcome.signal : kExitBadInput;
}

int Main(int argc, char** argv) {
  if (argc < 2) {
    PrintUsage(stderr);
    return kExitUsage;
  }
  const std::string first = argv[1];
  if (first == "--help" || first == "-h" || first == "help") {
    PrintUsage(stdout);
    std::printf("\noptions of every command:\n");
    PrintOptions(CommonOptions());
    for (const Command* command : AllCommands()) {
      if (!command->options.empty()) {
        std::printf("options of %s:\n", command->name);
        PrintOptions(command->options);
      }
    }
    return kExitDone;
  }
  const Command* command = FindCommand(first);
  if (command == nullptr) {
    return UsageError("unknown command \"" + first + "\"");
  }
  Invocation invocation;
  invocation.command = command->name;
  std::string problem = ParseArguments(argc, argv, *command, invocation);
  ChildLimits limits;
  if (problem.empty()) {
    problem = ReadLimits(invocation, limits);
  }
  if (!problem.empty()) {
    return UsageError(problem);
  }
  return Run(*command, invocation, limits);
}

}  // namespace
}  // namespace qeltviz

int main(int argc, char** argv) {
  try {
    return qeltviz::Main(argc, argv);
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "qeltviz: %s\n", failure.what());
  }
  return qeltviz::kExitBadInput;
}
