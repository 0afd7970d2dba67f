// qeltviz svg FILE DIR: one SVG per PMI body of the model read from FILE,
// drawn in its text plane, into the folder DIR (made, with the folders above
// it, when missing).

#include <cstdio>
#include <filesystem>
#include <system_error>
#include <vector>

#include "Command.h"
#include "QELTImportedModel.h"
#include "QELTSvgWriter.h"
#include "ReadModel.h"
#include "Strings.h"

namespace qeltviz {

namespace {

// The file names are known only once the model is read, so nothing is planned:
// the writer puts each file in place whole (temporary name, then rename).
std::string PlanSvg(const Invocation& invocation, std::vector<std::string>&) {
  if (invocation.operands.size() != 1) {
    return "svg takes FILE and one DIR";
  }
  return "";
}

int RunSvg(CommandContext& context) {
  const Invocation& invocation = context.GetInvocation();
  const std::string& directory = invocation.operands.front();
  std::error_code error;
  if (std::filesystem::exists(directory, error) && !std::filesystem::is_directory(directory, error)) {
    return context.Fail(kExitCannotWrite, directory, "svg", "not a folder");
  }
  if (!std::filesystem::is_directory(directory, error) && !std::filesystem::create_directories(directory, error)) {
    return context.Fail(kExitCannotWrite, directory, "svg", "cannot make the folder: " + error.message());
  }
  std::vector<std::string> paths;
  QELTWriteReport report;
  QELTSvgWriterOptions options;
  options.anchorDots = invocation.Has("anchor-dots");
  const QELTResult written =
      QELTSvgWriter::Write(context.GetModel().GetDocument(), directory.c_str(), options, paths, report);
  if (!written.IsSuccess() && written != QELT_E_FAIL) {
    return context.Fail(kExitBadInput, invocation.input, "svg", report.error);
  }
  if (!report.warnings.empty() && !invocation.quiet) {
    PrintWarnings(invocation.input, report.warnings);
  }
  for (const std::string& path : paths) {
    std::printf("%s\n", path.c_str());
  }
  if (written == QELT_E_FAIL) {
    return context.Fail(kExitCannotWrite, directory, "svg", report.error);
  }
  if (paths.empty() && !invocation.quiet) {
    std::fprintf(stderr, "qeltviz: %s: svg: no PMI body with a text to draw\n", invocation.input.c_str());
  }
  return std::fflush(stdout) == 0 ? kExitDone : kExitCannotWrite;
}

}  // namespace

const Command& SvgCommand() {
  static const Command command{
      "svg",
      "FILE DIR",
      "write one SVG per PMI body of the model read from FILE into DIR",
      {{"anchor-dots", nullptr, "mark each text's anchor with a red dot"}},
      &PlanSvg,
      &RunSvg,
  };
  return command;
}

}  // namespace qeltviz
