// qeltviz info FILE... [--json]: the model read from FILE as a tree of text,
// or as JSON for other tools.

#include <cstdio>
#include <string>

#include "Command.h"
#include "ModelInfo.h"
#include "QELTImportedModel.h"

namespace qeltviz {

namespace {

// Several files and folders are split into one run each before this
// (main.cpp), so there is nothing to check here.
std::string PlanInfo(const Invocation&, std::vector<std::string>&) { return ""; }

// How many annotations the file draws and how many show in PMI bodies; the
// model has no place for the first, so the reader counts it.
void AppendAnnotationCounts(const QELTImportedModel& model, std::string& text) {
  const long long annotations = model.GetCount("fileAnnotations");
  if (annotations == 0) return;
  text += "annotations: " + std::to_string(annotations) + " in the file, " +
          std::to_string(model.GetCount("annotationsShown")) + " shown in PMI bodies\n";
}

int RunInfo(CommandContext& context) {
  const std::string& file = context.GetInvocation().input;
  std::string failure;
  QELTVisualizationExporter* exporter = PrepareExporter(context.GetModel(), failure);
  if (exporter == nullptr) {
    return context.Fail(kExitBadInput, file, "info", failure);
  }
  std::string text;
  const bool json = context.GetInvocation().Has("json");
  const bool described = json ? ModelJson(context.GetModel(), *exporter, file, text, failure)
                              : DescribeModel(context.GetModel(), *exporter, text, failure);
  if (!described) {
    return context.Fail(kExitBadInput, file, "info", "reading the model: " + failure);
  }
  // Written in one piece once complete, so a failure never leaves half of it.
  if (json) {
    text += '\n';
  } else {
    AppendAnnotationCounts(context.GetModel(), text);
  }
  if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() || std::fflush(stdout) != 0) {
    return context.Fail(kExitCannotWrite, "stdout", "info", "cannot write the output");
  }
  return kExitDone;
}

}  // namespace

const Command& InfoCommand() {
  static const Command command{
      "info",
      "FILE... [--json]",
      "print the model read from each FILE (or each file a folder holds): its tree, bodies, views and captures",
      {{"json", nullptr, "print JSON instead of text (docs/qeltviz.md)"}},
      &PlanInfo,
      &RunInfo,
  };
  return command;
}

}  // namespace qeltviz
