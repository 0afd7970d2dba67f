#include "QELTGltfWriter.h"

#include <cctype>
#include <exception>
#include <sstream>
#include <utility>
#include <vector>

#include <tiny_gltf.h>

#include "GltfCompression.h"
#include "GltfStrokeFont.h"
#include "GltfMeshes.h"
#include "GltfScene.h"
#include "QELTIoText.h"
#include "QELTIoVisualization.h"
#include "QELTOutputFile.h"
#include "QELTVisualizationExporter.h"

namespace {

using Container = QELTGltfWriterOptions::Container;

// The container the options and the path's extension ask for, or false.
bool ChooseContainer(const std::string& path, Container requested, Container& chosen, std::string& message) {
  const std::string extension = qelt_io::LowerExtension(path);
  if (requested == Container::ByExtension) {
    if (extension == "glb") {
      chosen = Container::Binary;
      return true;
    }
    if (extension == "gltf") {
      chosen = Container::TextEmbedded;
      return true;
    }
    message = "cannot tell the glTF container from " + path + ": use .glb or .gltf";
    return false;
  }
  chosen = requested;
  return true;
}

// "<stem>.bin" beside the .gltf path, as the .gltf refers to it.
std::string BinaryPath(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  const std::size_t dot = path.rfind('.');
  const bool hasExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash + 1);
  return (hasExtension ? path.substr(0, dot) : path) + ".bin";
}

// A file name as a relative URI: every byte outside the unreserved set is
// percent-encoded (a space or '#' in a file name would break the reference).
std::string UriOf(const std::string& name) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string uri;
  for (unsigned char c : name) {
    if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
      uri += static_cast<char>(c);
    } else {
      uri += '%';
      uri += kHex[c >> 4];
      uri += kHex[c & 15];
    }
  }
  return uri;
}

// The .gltf text refers to the buffer by name instead of carrying it: the
// serializer embeds it as a data URI, which is replaced here.
bool ReferBufferByName(std::string& json, const std::string& name) {
  const std::string prefix = "\"data:application/octet-stream;base64,";
  const std::size_t start = json.find(prefix);
  if (start == std::string::npos) {
    return false;
  }
  const std::size_t end = json.find('"', start + 1);
  json.replace(start, end - start + 1, "\"" + name + "\"");
  return true;
}

std::string JoinLines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) {
    text += (text.empty() ? "" : "\n") + line;
  }
  return text;
}

// The file's bytes; with TextSeparate the buffer's bytes apart, the text
// referring to them by `bufferUri`. `what` names the output in messages.
bool Serialize(tinygltf::Model& model, Container container, bool compress, const std::string& bufferUri,
               const std::string& what, QELTGltfBytes& bytes, std::string& error) {
  if (compress && container != Container::Binary) {
    error = "compressed glTF is written as .glb only, not for " + what;
    return false;
  }
  const bool separate = container == Container::TextSeparate && !model.buffers.empty();
  if (separate) {
    bytes.buffer.assign(model.buffers[0].data.begin(), model.buffers[0].data.end());
  }
  tinygltf::TinyGLTF serializer;
  std::ostringstream stream;
  if (!serializer.WriteGltfSceneToStream(&model, stream, container != Container::Binary,
                                         container == Container::Binary)) {
    error = "cannot serialize the glTF for " + what;
    return false;
  }
  bytes.file = stream.str();
  if (compress && !qelt_gltf::CompressGlb(bytes.file, bytes.file, error)) {
    return false;
  }
  if (separate && !ReferBufferByName(bytes.file, bufferUri)) {
    error = "cannot refer to the buffer of " + what;
    return false;
  }
  return true;
}

// The glTF model of the document's visualization; warnings go to the report.
QELTResult BuildModel(QELTDocument& document, const QELTGltfWriterOptions& options, tinygltf::Model& model,
                      QELTWriteReport& report) {
  QELTVisualizationExporter* exporter = qelt_io::FindVisualization(document);
  if (exporter == nullptr) {
    report.error = "the document has no \"Visualization\" representation";
    return QELT_E_NOT_FOUND;
  }
  if (!qelt_io::PreProcessVisualization(exporter).IsSuccess()) {
    report.error = "preprocessing the visualization failed";
    return QELT_E_FAIL;
  }
  if (options.textGeometry && !qelt_gltf::HaveStrokeFont()) {
    report.error = "this build writes no text geometry: it was built without the font outlines (Debian packages "
                   "fonts-stix and fonttools)";
    return QELT_E_FAIL;
  }
  qelt_gltf::Warnings warnings;
  const bool built = qelt_gltf::BuildScene(*exporter, options, model, warnings, report.error);
  report.warnings = warnings.Lines();
  if (!built) {
    QELTVisualizationSceneGraphNode* root = nullptr;
    return exporter->GetSceneRoot(root).IsSuccess() ? QELT_E_INVALID_ARGUMENT : QELT_E_NOT_FOUND;
  }
  return QELT_S_OK;
}

QELTResult WriteChecked(QELTDocument& document, const std::string& path, const QELTGltfWriterOptions& options,
                        QELTWriteReport& report) {
  Container container = Container::Binary;
  if (!ChooseContainer(path, options.container, container, report.error)) {
    return QELT_E_INVALID_ARGUMENT;
  }
  tinygltf::Model model;
  const QELTResult built = BuildModel(document, options, model, report);
  if (!built.IsSuccess()) {
    return built;
  }
  const std::string binary = options.bufferPath.empty() ? BinaryPath(path) : options.bufferPath;
  const std::string name = options.bufferName.empty() ? qelt_io::FileName(binary) : options.bufferName;
  QELTGltfBytes bytes;
  if (!Serialize(model, container, options.compress, UriOf(name), path, bytes, report.error)) {
    return QELT_E_FAIL;
  }
  std::vector<std::pair<std::string, std::string>> files;
  if (container == Container::TextSeparate && !model.buffers.empty()) {
    files.emplace_back(binary, std::move(bytes.buffer));
  }
  files.emplace_back(path, std::move(bytes.file));
  return qelt_io::WriteFilesWhole(files, report.error) ? QELT_S_OK : QELT_E_FAIL;
}

QELTResult WriteToMemoryChecked(QELTDocument& document, const QELTGltfWriterOptions& options, QELTGltfBytes& bytes,
                                QELTWriteReport& report) {
  const Container container = options.container == Container::ByExtension ? Container::Binary : options.container;
  if (container == Container::TextSeparate && options.bufferName.empty()) {
    report.error = "a separate buffer written to memory needs the name the .gltf refers to it by";
    return QELT_E_INVALID_ARGUMENT;
  }
  tinygltf::Model model;
  const QELTResult built = BuildModel(document, options, model, report);
  if (!built.IsSuccess()) {
    return built;
  }
  if (!Serialize(model, container, options.compress, UriOf(options.bufferName), "memory", bytes, report.error)) {
    bytes = QELTGltfBytes();
    return QELT_E_FAIL;
  }
  return QELT_S_OK;
}

// Runs a write with the report cleared first; no exception leaves it.
template <typename Work>
QELTResult Guarded(const std::string& what, QELTWriteReport& report, const QELTProgress& progress, Work work) {
  report.Clear();
  try {
    progress.Report("writing");
    return work();
  } catch (const std::exception& failure) {
    report.error = "writing " + what + " failed: " + failure.what();
  } catch (...) {
    report.error = "writing " + what + " failed";
  }
  return QELT_E_FAIL;
}

}  // namespace

QELTResult QELTGltfWriter::Write(QELTDocument& document, const char* path, const QELTGltfWriterOptions& options,
                                 QELTWriteReport& report) {
  if (path == nullptr || *path == '\0') {
    report.Clear();
    report.error = "no output path";
    return QELT_E_INVALID_ARGUMENT;
  }
  return Guarded(path, report, options.progress, [&] { return WriteChecked(document, path, options, report); });
}

QELTResult QELTGltfWriter::WriteToMemory(QELTDocument& document, const QELTGltfWriterOptions& options,
                                         QELTGltfBytes& bytes, QELTWriteReport& report) {
  bytes = QELTGltfBytes();
  return Guarded("to memory", report, options.progress,
                 [&] { return WriteToMemoryChecked(document, options, bytes, report); });
}

QELTResult QELTGltfWriter::Write(QELTDocument& document, const char* path, const QELTGltfWriterOptions& options,
                                 std::string& message) {
  QELTWriteReport report;
  const QELTResult result = Write(document, path, options, report);
  message = result.IsSuccess() ? JoinLines(report.warnings) : report.error;
  return result;
}
