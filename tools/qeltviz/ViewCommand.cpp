// qeltviz view FILE OUT.html: the model read from FILE as one offline viewer
// page (three.js and the model as a .glb inside), to open from file://. With
// --separate the model goes to OUT.glb beside a page that loads it (fetched
// where the browser allows it, else picked or dropped by the user).

#include <string>
#include <vector>

#include "Command.h"
#include "QELTImportedModel.h"
#include "QELTViewerPage.h"
#include "ReadModel.h"
#include "Strings.h"
#include "ViewPageData.h"
#if QELTVIZ_HAVE_GLTF_WRITER
#include "QELTGltfWriter.h"
#endif

namespace qeltviz {

namespace {

std::string PlanView(const Invocation& invocation, std::vector<std::string>& outputs) {
#if !QELTVIZ_HAVE_GLTF_WRITER
  return "this qeltviz was built without the glTF writer (Debian package libtinygltf-dev)";
#endif
  if (!QELTViewerPage::IsAvailable()) {
    return "this qeltviz was built without the viewer page (run `npm ci --prefix viewer`, then configure again)";
  }
  if (invocation.operands.size() != 1) {
    return "view takes FILE and one OUT.html";
  }
  const std::string& out = invocation.operands.front();
  const std::string extension = LowerExtension(out);
  if (extension != "html" && extension != "htm") {
    return "view writes an .html page, not \"" + out + "\"";
  }
  outputs.push_back(out);
  if (invocation.Has("separate")) {
    outputs.push_back(out.substr(0, out.size() - extension.size()) + "glb");
  }
  return "";
}

#if QELTVIZ_HAVE_GLTF_WRITER
// The model goes into the page as a .glb written to memory: no scratch file.
int RunView(CommandContext& context) {
  QELTGltfWriterOptions options;
  options.progress = context.GetInvocation().progress;
  options.container = QELTGltfWriterOptions::Container::Binary;
  options.featureEdges = true;  // the page draws edges for meshes that bring none
  QELTImportedModel& model = context.GetModel();
  options.pmiAppliesTo = [&model](const std::string& pid) { return model.FindAppliesTo(pid); };
  QELTGltfBytes glb;
  QELTWriteReport report;
  const QELTResult written = QELTGltfWriter::WriteToMemory(context.GetModel().GetDocument(), options, glb, report);
  if (!written.IsSuccess()) {
    const int code = written == QELT_E_NOT_FOUND ? kExitBadInput : kExitCannotWrite;
    return context.Fail(code, context.GetInvocation().input, "view", "writing the model as glTF: " + report.error);
  }
  if (!report.warnings.empty() && !context.GetInvocation().quiet) {
    PrintWarnings(context.GetInvocation().input, report.warnings);
  }
  std::string error;
  if (context.GetInvocation().Has("separate")) {
    const std::string page =
        QELTViewerPage::Compose(nullptr, 0, ViewPageData(model, report.warnings, FileName(context.OutputName(1))));
    if (!context.WriteOutput(1, glb.file, error)) {
      return context.Fail(kExitCannotWrite, context.OutputName(1), "view", error);
    }
    if (!context.WriteOutput(0, page, error)) {
      return context.Fail(kExitCannotWrite, context.OutputName(0), "view", error);
    }
    return kExitDone;
  }
  const std::string html = QELTViewerPage::Compose(reinterpret_cast<const unsigned char*>(glb.file.data()),
                                                   glb.file.size(), ViewPageData(model, report.warnings));
  if (!context.WriteOutput(0, html, error)) {
    return context.Fail(kExitCannotWrite, context.OutputName(0), "view", error);
  }
  return kExitDone;
}
#else
int RunView(CommandContext&) { return kExitUsage; }
#endif

}  // namespace

const Command& ViewCommand() {
  static const Command command{
      "view",
      "FILE OUT.html",
      "write an offline viewer page of the model read from FILE",
      {{"separate", nullptr,
        "write the model to OUT.glb beside a small page instead of inside it; a browser that does not let a page "
        "opened from disk read OUT.glb asks for it to be picked or dropped"}},
      &PlanView,
      &RunView,
  };
  return command;
}

}  // namespace qeltviz
