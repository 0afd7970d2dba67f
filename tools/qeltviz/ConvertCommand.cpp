// qeltviz convert FILE OUT: the model read from FILE as glTF 2.0, a binary
// .glb or a .gltf with its buffer embedded, by OUT's extension.

#include <string>
#include <vector>

#include "Command.h"
#include "QELTGltfWriter.h"
#include "QELTImportedModel.h"
#include "ReadModel.h"
#include "Strings.h"

namespace qeltviz {

namespace {

std::string PlanConvert(const Invocation& invocation, std::vector<std::string>& outputs) {
  if (invocation.operands.size() != 1) {
    return "convert takes FILE and one OUT (.glb or .gltf)";
  }
  const std::string& out = invocation.operands.front();
  const std::string extension = LowerExtension(out);
  if (extension != "glb" && extension != "gltf") {
    return "convert writes .glb or .gltf, not \"" + out + "\"";
  }
  outputs.push_back(out);
  if (invocation.Has("separate-buffer")) {
    if (extension != "gltf") {
      return "--separate-buffer writes a .gltf and its .bin, not \"" + out + "\"";
    }
    outputs.push_back(out.substr(0, out.size() - 5) + ".bin");
  }
  return "";
}

int RunConvert(CommandContext& context) {
  const Invocation& invocation = context.GetInvocation();
  QELTGltfWriterOptions options;
  options.progress = context.GetInvocation().progress;
  // The output is written under a temporary name, so the container comes
  // from the final name.
  options.container = LowerExtension(context.OutputName(0)) == "glb" ? QELTGltfWriterOptions::Container::Binary
                                                                    : QELTGltfWriterOptions::Container::TextEmbedded;
  options.keepHidden = invocation.Has("keep-hidden");
  if (invocation.Has("separate-buffer")) {
    options.container = QELTGltfWriterOptions::Container::TextSeparate;
    options.bufferPath = context.OutputPath(1);
    options.bufferName = FileName(context.OutputName(1));
  }
  QELTWriteReport report;
  const QELTResult written =
      QELTGltfWriter::Write(context.GetModel().GetDocument(), context.OutputPath(0).c_str(), options, report);
  // The writer names the path it was given; the user knows the final one.
  for (size_t i = 0; i < (invocation.Has("separate-buffer") ? 2u : 1u); ++i) {
    for (size_t at; (at = report.error.find(context.OutputPath(i))) != std::string::npos;) {
      report.error.replace(at, context.OutputPath(i).size(), context.OutputName(i));
    }
  }
  if (written == QELT_E_FAIL) {
    return context.Fail(kExitCannotWrite, context.OutputName(0), "write", report.error);
  }
  if (!written.IsSuccess()) {
    return context.Fail(kExitBadInput, invocation.input, "convert", report.error);
  }
  if (!invocation.quiet && !report.warnings.empty()) {
    PrintWarnings(context.OutputName(0), report.warnings);
  }
  return kExitDone;
}

}  // namespace

const Command& ConvertCommand() {
  static const Command command{
      "convert",
      "FILE OUT",
      "write the model read from FILE as glTF 2.0: OUT.glb, or OUT.gltf (buffer embedded or beside it; docs/gltf.md)",
      {{"keep-hidden", nullptr, "write hidden nodes too, marked in their extras, instead of leaving them out"},
       {"separate-buffer", nullptr, "with OUT.gltf: write the buffer to OUT.bin beside it instead of embedding it"}},
      &PlanConvert,
      &RunConvert,
  };
  return command;
}

}  // namespace qeltviz
