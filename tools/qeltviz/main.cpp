// qeltviz: reads a CAD or mesh file into the visualization model and runs one
// command on it. docs/qeltviz.md describes the commands, options, exit codes
// and the JSON of `info --json`.

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <string>
#include <vector>

#include "Batch.h"
#include "ChildProcess.h"
#include "Command.h"
#include "Progress.h"
#include "QELTImportedModel.h"
#include "ReadModel.h"
#include "Strings.h"
#include "ToolCommands.h"

namespace qeltviz {
namespace {

void PrintOption(const std::string& name, const std::string& valueName, const std::string& help) {
  const std::string left = "--" + name + (valueName.empty() ? "" : " " + valueName);
  std::printf("    %-22s %s\n", left.c_str(), help.c_str());
}

void PrintOptions(const std::vector<OptionSpec>& options) {
  for (const OptionSpec& option : options) {
    PrintOption(option.name, option.valueName ? option.valueName : "", option.help);
  }
}

void PrintReaderOptions() {
  for (const QELTReaderDescription& reader : Readers().Readers()) {
    if (!reader.options.empty()) {
      std::printf("options of the %s reader (every command):\n", reader.name.c_str());
      for (const QELTReaderOption& option : reader.options) {
        PrintOption(option.name, option.valueName, option.help);
      }
    }
  }
}

void PrintUsage(std::FILE* out) {
  std::fprintf(out, "usage: qeltviz COMMAND FILE... [OPTIONS]\n       qeltviz COMMAND --help\n\ncommands:\n");
  for (const Command* command : AllCommands()) {
    std::fprintf(out, "  qeltviz %s %s\n      %s\n", command->name, command->synopsis, command->summary);
  }
  for (const ToolCommand& command : ToolCommands()) {
    if (command.summary != nullptr && command.run != nullptr) {
      std::fprintf(out, "  qeltviz %s\n      %s\n", command.name, command.summary);
    }
  }
  std::fprintf(out, "\ninput formats:");
  for (const QELTReaderDescription& reader : Readers().Readers()) {
    std::fprintf(out, " %s (%zu extensions)", reader.name.c_str(), reader.extensions.size());
  }
  std::fprintf(out, "%s; qeltviz formats lists every extension\n",
               Readers().Readers().empty() ? " none: built without readers" : "");
  std::fprintf(out, "\nexit codes: 0 done, 1 usage, 2 input that cannot be read, 3 output that cannot be written\n");
}

void PrintCommandHelp(const Command& command) {
  std::printf("usage: qeltviz %s %s [OPTIONS]\n%s\n", command.name, command.synopsis, command.summary);
  if (!command.options.empty()) {
    std::printf("\noptions of %s:\n", command.name);
    PrintOptions(command.options);
  }
  if (TakesBatch(command)) {
    std::printf("\noptions of %s over many inputs (qeltviz %s INPUT... --out-dir DIR):\n", command.name, command.name);
    PrintOptions(BatchOptions());
  }
  std::printf("\noptions of every command:\n");
  PrintOptions(CommonOptions());
  PrintReaderOptions();
  std::printf("\nexit codes: 0 done, 1 usage, 2 input that cannot be read, 3 output that cannot be written\n");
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

// An option a command takes: its own, every command's, or a reader's.
struct KnownOption {
  bool found = false;
  std::string valueName;  // empty for a flag
};

KnownOption FindOption(const std::string& name, const Command& command) {
  const std::vector<OptionSpec> none;
  for (const auto* list : {&CommonOptions(), &command.options, TakesBatch(command) ? &BatchOptions() : &none}) {
    for (const OptionSpec& option : *list) {
      if (name == option.name) {
        return {true, option.valueName ? option.valueName : ""};
      }
    }
  }
  for (const QELTReaderDescription& reader : Readers().Readers()) {
    for (const QELTReaderOption& option : reader.options) {
      if (name == option.name) {
        return {true, option.valueName};
      }
    }
  }
  return {};
}

// A value name of the form "a|b" lists the only values the option takes.
bool AcceptsValue(const std::string& valueName, const std::string& value) {
  if (valueName.find('|') == std::string::npos) {
    return true;
  }
  size_t start = 0;
  while (start <= valueName.size()) {
    const size_t end = std::min(valueName.find('|', start), valueName.size());
    if (valueName.compare(start, end - start, value) == 0) {
      return true;
    }
    start = end + 1;
  }
  return false;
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
    const KnownOption option = FindOption(name, command);
    if (!option.found) {
      return "unknown option --" + name + " for " + command.name;
    }
    if (option.valueName.empty() && inlineValue) {
      return "--" + name + " takes no value";
    }
    if (!option.valueName.empty() && !inlineValue) {
      if (i + 1 >= argc) {
        return "--" + name + " needs a value (" + option.valueName + ")";
      }
      value = argv[++i];
    }
    if (!AcceptsValue(option.valueName, value)) {
      return "--" + name + " takes " + option.valueName + ", not \"" + value + "\"";
    }
    invocation.options[name] = value;
  }
  if (TakesBatch(command) && IsBatch(invocation)) {
    invocation.quiet = invocation.Has("quiet");
    invocation.operands = positional;  // every one an input
    return "";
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
      return "--max-memory wants a number of megabytes above 0 and at most 1e9, not \"" + invocation.Get("max-memory") +
             "\"";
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

// Makes the missing folders above each output; returns them, deepest first,
// so that a failed run can take them away again. "" when all exist, else the
// one-line reason.
std::string MakeOutputFolders(const std::vector<std::string>& finals, std::vector<std::filesystem::path>& made) {
  for (const std::string& final : finals) {
    std::vector<std::filesystem::path> missing;
    std::error_code error;
    for (std::filesystem::path folder = std::filesystem::path(final).parent_path();
         !folder.empty() && !std::filesystem::exists(folder, error); folder = folder.parent_path()) {
      missing.push_back(folder);
    }
    for (auto folder = missing.rbegin(); folder != missing.rend(); ++folder) {
      if (!std::filesystem::create_directory(*folder, error)) {
        return folder->string() + ": cannot make the folder: " + error.message();
      }
      made.insert(made.begin(), *folder);
    }
  }
  return "";
}

void RemoveFolders(const std::vector<std::filesystem::path>& made) {
  for (const std::filesystem::path& folder : made) {
    std::error_code ignored;
    std::filesystem::remove(folder, ignored);  // only while empty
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
  std::vector<std::filesystem::path> madeFolders;
  const std::string folderProblem = MakeOutputFolders(finals, madeFolders);
  if (!folderProblem.empty()) {
    RemoveFolders(madeFolders);
    PrintFailure(finals.front(), "write", folderProblem);
    return kExitCannotWrite;
  }
  std::vector<OutputFile> outputs;
  if (OpenOutputs(finals, outputs) != kExitDone) {
    outputs.clear();
    RemoveFolders(madeFolders);
    return kExitCannotWrite;
  }
  const ChildOutcome outcome = RunInChild(
      limits, [&](const StepReporter& reporter) { return ReadAndRun(command, invocation, outputs, reporter); });
  if (outcome.end == ChildEnd::kExited && outcome.exitCode == kExitDone) {
    const int committed = CommitOutputs(outputs);
    if (committed != kExitDone) {
      RemoveFolders(madeFolders);
    }
    return committed;
  }
  outputs.clear();  // discards what the child wrote
  RemoveFolders(madeFolders);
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

// The files of a folder that a reader takes, sorted; says on stderr how many
// others it passed over. `error` is set when the folder cannot be listed.
std::vector<std::string> FolderInputs(const std::string& folder, bool quiet, std::error_code& error) {
  std::vector<std::string> files;
  long long passed = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    std::error_code ignored;
    if (entry.is_regular_file(ignored) && Readers().Find(LowerExtension(entry.path().string())) != nullptr) {
      files.push_back(entry.path().string());
    } else {
      ++passed;
    }
  }
  std::sort(files.begin(), files.end());
  if (passed > 0 && !quiet) {
    std::fprintf(stderr, "qeltviz: %s: warning: %lld %s that no reader takes left out\n", TerminalText(folder).c_str(),
                 passed, passed == 1 ? "entry" : "entries");
  }
  return files;
}

// `info FILE...`: each file, or each file of a folder, read in a child of its
// own, one after the other; the text of several files under a "== FILE"
// line each, their JSON one object per line. The exit code is the worst.
int RunEach(const Command& command, Invocation invocation, const ChildLimits& limits) {
  std::vector<std::string> named{invocation.input};
  named.insert(named.end(), invocation.operands.begin(), invocation.operands.end());
  invocation.operands.clear();
  std::vector<std::string> inputs;
  for (const std::string& name : named) {
    std::error_code error;
    if (!std::filesystem::is_directory(name, error)) {
      inputs.push_back(name);
      continue;
    }
    const std::vector<std::string> files = FolderInputs(name, invocation.quiet, error);
    if (error) {
      PrintFailure(name, "open", error.message());
      return kExitBadInput;
    }
    if (files.empty()) {
      PrintFailure(name, "open", "no file in this folder that a reader takes (qeltviz formats lists them)");
      return kExitBadInput;
    }
    inputs.insert(inputs.end(), files.begin(), files.end());
  }
  const bool headers = inputs.size() > 1 && !invocation.Has("json");
  int worst = kExitDone;
  for (const std::string& input : inputs) {
    invocation.input = input;
    if (headers) {
      std::printf("%s== %s\n", &input == &inputs.front() ? "" : "\n", TerminalText(input).c_str());
      std::fflush(stdout);
    }
    const int code = Run(command, invocation, limits);
    if (code > 128) {
      return code;  // stopped by the user: the rest is not read
    }
    worst = std::max(worst, code);
  }
  return worst;
}

bool AsksForHelp(int argc, char** argv) {
  for (int i = 2; i < argc && std::strcmp(argv[i], "--") != 0; ++i) {
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      return true;
    }
  }
  return false;
}

void PrintHelp() {
  PrintUsage(stdout);
  std::printf("\noptions of every command:\n");
  PrintOptions(CommonOptions());
  PrintReaderOptions();
  for (const Command* command : AllCommands()) {
    if (!command->options.empty()) {
      std::printf("options of %s:\n", command->name);
      PrintOptions(command->options);
    }
    if (TakesBatch(*command)) {
      std::printf("options of %s over many inputs (qeltviz %s INPUT... --out-dir DIR):\n", command->name,
                  command->name);
      PrintOptions(BatchOptions());
    }
  }
}

// What a command that prints on stdout ends with: its code, or kExitCannotWrite
// when stdout took less than all of it (a full disk, a closed pipe).
int StdoutWritten(int code, const std::string& step) {
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    PrintFailure("stdout", step, "cannot write the output");
    return kExitCannotWrite;
  }
  return code;
}

int Main(int argc, char** argv) {
  if (argc < 2) {
    PrintUsage(stderr);
    return kExitUsage;
  }
  const std::string first = argv[1];
  if (first == "--help" || first == "-h" || (first == "help" && argc == 2)) {
    PrintHelp();
    return StdoutWritten(kExitDone, "help");
  }
  if (first == "help") {
    const Command* command = FindCommand(argv[2]);
    if (command == nullptr || argc > 3) {
      return UsageError(argc > 3 ? "help takes one COMMAND" : "unknown command \"" + std::string(argv[2]) + "\"");
    }
    PrintCommandHelp(*command);
    return StdoutWritten(kExitDone, "help");
  }
  if (const ToolCommand* tool = FindToolCommand(first)) {
    if (argc > 2) {
      return UsageError(std::string(tool->name) + " takes no arguments");
    }
    return StdoutWritten(tool->run(), tool->name);
  }
  const Command* command = FindCommand(first);
  if (command == nullptr) {
    return UsageError("unknown command \"" + first + "\"");
  }
  if (AsksForHelp(argc, argv)) {
    PrintCommandHelp(*command);
    return StdoutWritten(kExitDone, "help");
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
  if (TakesBatch(*command) && IsBatch(invocation)) {
    return RunBatch(*command, invocation, invocation.operands, limits);
  }
  if (command == &InfoCommand()) {
    return RunEach(*command, invocation, limits);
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
