// qeltviz view FILE OUT.html: the model read from FILE as one offline viewer
// page (three.js and the model as a .glb inside), to open from file://.

#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>
#include <vector>

#include "Command.h"
#include "QELTImportedModel.h"
#include "QELTViewerPage.h"
#include "ReadModel.h"
#include "Strings.h"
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
  return "";
}

bool ReadWhole(const std::filesystem::path& path, std::vector<unsigned char>& bytes) {
  std::ifstream in(path, std::ios::binary);
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return in.good() || in.eof();
}

#if QELTVIZ_HAVE_GLTF_WRITER
int RunView(CommandContext& context) {
  const std::string& page = context.OutputPath(0);
  // The .glb goes into a folder under the page's own temporary name, which the
  // parent removes whatever happens to this process.
  const std::filesystem::path scratch(page);
  std::error_code error;
  if (!std::filesystem::create_directory(scratch, error)) {
    return context.Fail(kExitCannotWrite, context.OutputName(0), "view", "cannot write beside it: " + error.message());
  }
  const std::filesystem::path glb = scratch / "model.glb";
  QELTGltfWriterOptions options;
  options.progress = context.GetInvocation().progress;
  options.container = QELTGltfWriterOptions::Container::Binary;
  std::string message;
  const QELTResult written = QELTGltfWriter::Write(context.GetModel().GetDocument(), glb.c_str(), options, message);
  std::vector<unsigned char> bytes;
  const bool read = written.IsSuccess() && ReadWhole(glb, bytes);
  std::filesystem::remove_all(scratch, error);
  if (!written.IsSuccess()) {
    const int code = written == QELT_E_NOT_FOUND ? kExitBadInput : kExitCannotWrite;
    return context.Fail(code, context.GetInvocation().input, "view", "writing the model as glTF: " + message);
  }
  if (!read || error) {
    return context.Fail(kExitCannotWrite, context.OutputName(0), "view", "cannot read back the model's .glb");
  }
  if (!message.empty() && !context.GetInvocation().quiet) {
    PrintWarnings(context.GetInvocation().input, SplitLines(message));
  }
  const std::string html = QELTViewerPage::Compose(bytes.data(), bytes.size());
  std::ofstream out(page, std::ios::binary | std::ios::trunc);
  out.write(html.data(), static_cast<std::streamsize>(html.size()));
  out.close();
  if (!out) {
    return context.Fail(kExitCannotWrite, context.OutputName(0), "view", "cannot write the page");
  }
  return kExitDone;
}
#else
int RunView(CommandContext&) { return kExitUsage; }
#endif

}  // namespace

const Command& ViewCommand() {
  static const Command command{
      "view", "FILE OUT.html", "write an offline viewer page of the model read from FILE", {}, &PlanView, &RunView,
  };
  return command;
}

}  // namespace qeltviz
