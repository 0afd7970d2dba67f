// The man page and the bash completion of qeltviz, made from the same tables
// as its --help, so that they say what this build does.

#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "Batch.h"
#include "Command.h"
#include "ReadModel.h"
#include "ToolCommands.h"

namespace qeltviz {

namespace {

// roff takes a line that starts with . or ' as a request, and \ as an escape.
std::string Roff(const std::string& text) {
  std::string out;
  for (char c : text) {
    out += c == '\\' ? std::string("\\e") : c == '-' ? std::string("\\-") : std::string(1, c);
  }
  if (!out.empty() && (out[0] == '.' || out[0] == '\'')) {
    out.insert(0, "\\&");
  }
  return out;
}

void ManOption(const std::string& name, const std::string& valueName, const std::string& help) {
  std::printf(".TP\n.B \\-\\-%s%s\n%s\n", Roff(name).c_str(), valueName.empty() ? "" : (" " + Roff(valueName)).c_str(),
              Roff(help).c_str());
}

void ManOptions(const std::vector<OptionSpec>& options) {
  for (const OptionSpec& option : options) {
    ManOption(option.name, option.valueName ? option.valueName : "", option.help);
  }
}

// Every option a command takes after its name, as the completion offers them.
std::vector<std::string> OptionWords(const Command& command) {
  std::vector<std::string> words;
  const std::vector<OptionSpec> none;
  for (const auto* list : {&command.options, TakesBatch(command) ? &BatchOptions() : &none, &CommonOptions()}) {
    for (const OptionSpec& option : *list) {
      words.push_back(std::string("--") + option.name);
    }
  }
  for (const QELTReaderDescription& reader : Readers().Readers()) {
    for (const QELTReaderOption& option : reader.options) {
      words.push_back("--" + option.name);
    }
  }
  words.push_back("--help");
  return words;
}

std::string Joined(const std::vector<std::string>& words) {
  std::string text;
  for (const std::string& word : words) {
    text += (text.empty() ? "" : " ") + word;
  }
  return text;
}

// "y|z" -> "y z": the values an option names, for the completion.
std::string ValueWords(const std::string& valueName) {
  if (valueName.find('|') == std::string::npos) {
    return "";
  }
  std::string words = valueName;
  for (char& c : words) {
    c = c == '|' ? ' ' : c;
  }
  return words;
}

}  // namespace

int PrintManPage() {
  std::printf(
      ".TH QELTVIZ 1 \"\" \"qeltviz\" \"User Commands\"\n.SH NAME\n"
      "qeltviz \\- read CAD and mesh files into the visualization model, print and convert them\n"
      ".SH SYNOPSIS\n");
  for (const Command* command : AllCommands()) {
    std::printf(".B qeltviz %s\n%s [OPTIONS]\n.br\n", command->name, Roff(command->synopsis).c_str());
  }
  for (const ToolCommand& command : ToolCommands()) {
    if (command.summary != nullptr) {
      std::printf(".B qeltviz %s\n.br\n", Roff(command.name).c_str());
    }
  }
  std::printf(
      ".SH DESCRIPTION\nqeltviz reads one input file (or, for info, several files and folders) with the "
      "reader its extension names and runs one command on the model. The reading runs in a child process "
      "under a time and memory limit; every file a command writes is put in place whole or not at all, "
      "in folders made when missing.\n.SH COMMANDS\n");
  for (const Command* command : AllCommands()) {
    std::printf(".TP\n.B %s %s\n%s\n", command->name, Roff(command->synopsis).c_str(), Roff(command->summary).c_str());
  }
  for (const ToolCommand& command : ToolCommands()) {
    if (command.summary != nullptr) {
      std::printf(".TP\n.B %s\n%s\n", Roff(command.name).c_str(), Roff(command.summary).c_str());
    }
  }
  std::printf(
      ".SH OPTIONS\nOptions may come before or after the files, as \\-\\-name VALUE or \\-\\-name=VALUE; "
      "\\-\\- ends them; \\-\\-help or \\-h after a command prints its own help.\n"
      ".SS Every command\n");
  ManOptions(CommonOptions());
  for (const QELTReaderDescription& reader : Readers().Readers()) {
    if (!reader.options.empty()) {
      std::printf(".SS The %s reader\n", Roff(reader.name).c_str());
      for (const QELTReaderOption& option : reader.options) {
        ManOption(option.name, option.valueName, option.help);
      }
    }
  }
  for (const Command* command : AllCommands()) {
    if (!command->options.empty()) {
      std::printf(".SS %s\n", command->name);
      ManOptions(command->options);
    }
    if (TakesBatch(*command)) {
      std::printf(".SS %s over many inputs (qeltviz %s INPUT... \\-\\-out\\-dir DIR)\n", command->name,
                  command->name);
      ManOptions(BatchOptions());
    }
  }
  std::printf(".SH INPUT FORMATS\n");
  for (const QELTReaderDescription& reader : Readers().Readers()) {
    std::string extensions;
    for (const QELTReaderExtension& extension : reader.extensions) {
      extensions += (extensions.empty() ? "." : " .") + extension.extension;
    }
    std::printf(".TP\n.B %s\n%s\n", Roff(reader.name).c_str(), Roff(extensions).c_str());
  }
  std::printf(".SH EXIT STATUS\n");
  for (const ExitCode& code : ExitCodes()) {
    std::printf(".TP\n.B %s\n%s\n", code.code, Roff(code.meaning).c_str());
  }
  std::printf(".SH SEE ALSO\ndocs/qeltviz.md in the source, for the JSON of info \\-\\-json.\n");
  return kExitDone;
}

int PrintBashCompletion() {
  std::vector<std::string> commands;
  for (const Command* command : AllCommands()) {
    commands.push_back(command->name);
  }
  for (const ToolCommand& command : ToolCommands()) {
    if (command.summary != nullptr) {
      commands.push_back(command.name);
    }
  }
  std::printf(
      "# bash completion for qeltviz, made by qeltviz --bash-completion\n"
      "_qeltviz() {\n"
      "  local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD-1]} words=\"\"\n"
      "  if ((COMP_CWORD == 1)); then\n"
      "    mapfile -t COMPREPLY < <(compgen -W \"%s\" -- \"$cur\")\n"
      "    return\n"
      "  fi\n"
      "  case $prev in\n",
      Joined(commands).c_str());
  std::set<std::string> valued;
  auto valueCase = [&valued](const std::string& name, const std::string& valueName) {
    if (valueName.empty() || !valued.insert(name).second) {
      return;
    }
    const std::string values = ValueWords(valueName);
    if (values.empty()) {
      std::printf("    --%s) return ;;\n", name.c_str());
    } else {
      std::printf("    --%s) mapfile -t COMPREPLY < <(compgen -W \"%s\" -- \"$cur\"); return ;;\n", name.c_str(),
                  values.c_str());
    }
  };
  for (const Command* command : AllCommands()) {
    for (const auto* list : {&command->options, &CommonOptions()}) {
      for (const OptionSpec& option : *list) {
        valueCase(option.name, option.valueName ? option.valueName : "");
      }
    }
  }
  for (const QELTReaderDescription& reader : Readers().Readers()) {
    for (const QELTReaderOption& option : reader.options) {
      valueCase(option.name, option.valueName);
    }
  }
  std::printf("  esac\n  case ${COMP_WORDS[1]} in\n");
  for (const Command* command : AllCommands()) {
    std::printf("    %s) words=\"%s\" ;;\n", command->name, Joined(OptionWords(*command)).c_str());
  }
  std::printf(
      "    *) return ;;\n"
      "  esac\n"
      "  if [[ $cur == -* ]]; then\n"
      "    mapfile -t COMPREPLY < <(compgen -W \"$words\" -- \"$cur\")\n"
      "  else\n"
      "    compopt -o filenames 2>/dev/null\n"
      "    mapfile -t COMPREPLY < <(compgen -f -- \"$cur\")\n"
      "  fi\n"
      "}\n"
      "complete -F _qeltviz qeltviz\n");
  return kExitDone;
}

}  // namespace qeltviz
