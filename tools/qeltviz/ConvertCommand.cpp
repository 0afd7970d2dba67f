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
  if (invocation.Has("compress") && extension != "glb") {
    return "--compress writes a .glb, not \"" + out + "\"";
  }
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
  const bool separate = invocation.Has("separate-buffer");
  QELTGltfWriterOptions options;
  options.progress = invocation.progress;
  options.container = LowerExtension(context.OutputName(0)) == "glb" ? QELTGltfWriterOptions::Container::Binary
                                                                    : QELTGltfWriterOptions::Container::TextEmbedded;
  options.keepHidden = invocation.Has("keep-hidden");
  options.compress = invocation.Has("compress");
  options.textGeometry = invocation.Has("text-geometry");
  QELTImportedModel& model = context.GetModel();
  options.pmiAppliesTo = [&model](const std::string& pid) { return model.FindAppliesTo(pid); };
  if (separate) {
    options.container = QELTGltfWriterOptions::Container::TextSeparate;
    options.bufferName = FileName(context.OutputName(1));
  }
  QELTGltfBytes bytes;
  QELTWriteReport report;
  const QELTResult written = QELTGltfWriter::WriteToMemory(context.GetModel().GetDocument(), options, bytes, report);
  if (written == QELT_E_FAIL) {
    return context.Fail(kExitCannotWrite, context.OutputName(0), "write", report.error);
  }
  if (!written.IsSuccess()) {
    return context.Fail(kExitBadInput, invocation.input, "convert", report.error);
  }
  std::string error;
  if (!context.WriteOutput(0, bytes.file, error) || (separate && !context.WriteOutput(1, bytes.buffer, error))) {
    return context.Fail(kExitCannotWrite, context.OutputName(0), "write", error);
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
       {"separate-buffer", nullptr, "with OUT.gltf: write the buffer to OUT.bin beside it instead of embedding it"},
       {"compress", nullptr, "with OUT.glb: quantized, meshopt-compressed geometry (EXT_meshopt_compression)"},
       {"text-geometry", nullptr,
        "the PMI texts also as lines, the outlines of their glyphs, for viewers that show only the geometry "
        "(marked so that the viewer page leaves them out)"}},
      &PlanConvert,
      &RunConvert,
  };
  return command;
}

}  // namespace qeltviz
