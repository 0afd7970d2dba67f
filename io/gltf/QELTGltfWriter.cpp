#include "QELTGltfWriter.h"

#include <cctype>
#include <exception>
#include <sstream>
#include <utility>
#include <vector>

#include <tiny_gltf.h>

#include "GltfFile.h"
#include "GltfMeshes.h"
#include "GltfScene.h"
#include "QELTIoText.h"
#include "QELTIoVisualization.h"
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

QELTResult WriteModel(tinygltf::Model& model, const std::string& path, Container container,
                      const QELTGltfWriterOptions& options, std::string& message) {
  std::vector<std::pair<std::string, std::string>> files;
  std::vector<unsigned char> separate;
  if (container == Container::TextSeparate && !model.buffers.empty()) {
    separate = model.buffers[0].data;
  }
  tinygltf::TinyGLTF serializer;
  std::ostringstream stream;
  if (!serializer.WriteGltfSceneToStream(&model, stream, container != Container::Binary,
                                         container == Container::Binary)) {
    message = "cannot serialize the glTF for " + path;
    return QELT_E_FAIL;
  }
  std::string content = stream.str();
  if (container == Container::TextSeparate && !model.buffers.empty()) {
    const std::string binary = options.bufferPath.empty() ? BinaryPath(path) : options.bufferPath;
    const std::string name = options.bufferName.empty() ? qelt_io::FileName(binary) : options.bufferName;
    if (!ReferBufferByName(content, UriOf(name))) {
      message = "cannot refer to the buffer of " + path;
      return QELT_E_FAIL;
    }
    files.emplace_back(binary, std::string(separate.begin(), separate.end()));
  }
  files.emplace_back(path, std::move(content));
  if (!qelt_gltf::WriteFilesWhole(files, message)) {
    return QELT_E_FAIL;
  }
  return QELT_S_OK;
}

QELTResult WriteChecked(QELTDocument& document, const std::string& path, const QELTGltfWriterOptions& options,
                        std::string& message) {
  Container container = Container::Binary;
  if (!ChooseContainer(path, options.container, container, message)) {
    return QELT_E_INVALID_ARGUMENT;
  }
  QELTVisualizationExporter* exporter = qelt_io::FindVisualization(document);
  if (exporter == nullptr) {
    message = "the document has no \"Visualization\" representation";
    return QELT_E_NOT_FOUND;
  }
  if (!qelt_io::PreProcessVisualization(exporter).IsSuccess()) {
    message = "preprocessing the visualization failed";
    return QELT_E_FAIL;
  }
  tinygltf::Model model;
  qelt_gltf::Warnings warnings;
  std::string error;
  if (!qelt_gltf::BuildScene(*exporter, options, model, warnings, error)) {
    message = error;
    QELTVisualizationSceneGraphNode* root = nullptr;
    return exporter->GetSceneRoot(root).IsSuccess() ? QELT_E_INVALID_ARGUMENT : QELT_E_NOT_FOUND;
  }
  const QELTResult written = WriteModel(model, path, container, options, message);
  if (written.IsSuccess()) {
    message = JoinLines(warnings.Lines());
  }
  return written;
}

}  // namespace

QELTResult QELTGltfWriter::Write(QELTDocument& document, const char* path, const QELTGltfWriterOptions& options,
                                 std::string& message) {
  message.clear();
  if (path == nullptr || *path == '\0') {
    message = "no output path";
    return QELT_E_INVALID_ARGUMENT;
  }
  try {
    options.progress.Report("writing");
    return WriteChecked(document, path, options, message);
  } catch (const std::exception& failure) {
    message = std::string("writing ") + path + " failed: " + failure.what();
  } catch (...) {
    message = std::string("writing ") + path + " failed";
  }
  return QELT_E_FAIL;
}
