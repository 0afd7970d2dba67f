#include "QELTMeshReader.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <exception>
#include <new>

#include <assimp/DefaultIOSystem.h>
#include <assimp/Importer.hpp>
#include <assimp/MemoryIOWrapper.h>
#include <assimp/config.h>
#include <assimp/postprocess.h>
#include <assimp/scene.h>
#include <assimp/version.h>

#include "QELTImportedModel.h"
#include "QELTIoText.h"
#include "QELTMeshInternal.h"
#include "QELTMeshJoin.h"

namespace {

// FBX states its unit as centimetres per unit; only the exact factors of a
// named unit are taken.
QELTUnit UnitOfCentimetres(double centimetres) {
  struct Known {
    double centimetres;
    QELTUnit unit;
  };
  static const Known known[] = {
      {0.1, QELT_UNIT_MILLIMETER}, {1.0, QELT_UNIT_CENTIMETER}, {100.0, QELT_UNIT_METER},
      {2.54, QELT_UNIT_INCH},      {30.48, QELT_UNIT_FOOT},     {100000.0, QELT_UNIT_KILOMETER},
  };
  for (const Known& k : known) {
    if (std::fabs(centimetres - k.centimetres) <= 1e-6 * k.centimetres) {
      return k.unit;
    }
  }
  return QELT_UNIT_NONE;
}

// Reads a number of the scene's metadata whatever numeric type Assimp stored it as.
bool MetadataNumber(const aiScene& scene, const char* key, double& value) {
  if (scene.mMetaData == nullptr) {
    return false;
  }
  float f = 0;
  int i = 0;
  if (scene.mMetaData->Get(key, value)) {
    return true;
  }
  if (scene.mMetaData->Get(key, f)) {
    value = f;
    return true;
  }
  if (scene.mMetaData->Get(key, i)) {
    value = i;
    return true;
  }
  return false;
}

qelt_mesh::FileFacts LearnFacts(const std::string& path, const aiScene& scene) {
  qelt_mesh::FileFacts facts;
  const std::string extension = qelt_io::LowerExtension(path);
  if (extension == "gltf" || extension == "glb") {
    facts = {QELT_UNIT_METER, true, true, true};
  } else if (extension == "x3d" || extension == "x3db") {
    facts = {QELT_UNIT_METER, true, false, false};
  } else if (extension == "dae" || extension == "zae") {
    // Assimp applies the file's <unit> and <up_axis> to the root node: the
    // scene arrives in metres with +Y up.
    facts = {QELT_UNIT_METER, true, false, false};
  } else if (extension == "fbx") {
    double centimetres = 0, upAxis = 1;
    if (MetadataNumber(scene, "UnitScaleFactor", centimetres)) {
      facts.unit = UnitOfCentimetres(centimetres);
    }
    MetadataNumber(scene, "UpAxis", upAxis);
    facts.yUp = upAxis == 1;
  }
  return facts;
}

// The byte order of text in UTF-16: its byte order mark, or ASCII characters
// with a zero byte beside each; kNone for anything else.
enum class Utf16 { kNone, kLittle, kBig };

Utf16 Utf16Order(const unsigned char* bytes, size_t size) {
  if (size >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE) return Utf16::kLittle;
  if (size >= 2 && bytes[0] == 0xFE && bytes[1] == 0xFF) return Utf16::kBig;
  if (size >= 4 && bytes[0] >= 0x09 && bytes[0] < 0x80 && bytes[1] == 0 && bytes[2] >= 0x09 && bytes[2] < 0x80 &&
      bytes[3] == 0) {
    return Utf16::kLittle;
  }
  if (size >= 4 && bytes[0] == 0 && bytes[1] >= 0x09 && bytes[1] < 0x80 && bytes[2] == 0 && bytes[3] >= 0x09 &&
      bytes[3] < 0x80) {
    return Utf16::kBig;
  }
  return Utf16::kNone;
}

// UTF-16 text as UTF-8 without its byte order mark; a lone surrogate becomes U+FFFD.
std::string Utf16ToUtf8(const unsigned char* bytes, size_t size, Utf16 order) {
  std::string out;
  out.reserve(size / 2);
  auto unit = [&](size_t i) -> unsigned long {
    return order == Utf16::kLittle ? bytes[i] | bytes[i + 1] << 8 : bytes[i] << 8 | bytes[i + 1];
  };
  size_t i = size >= 2 && unit(0) == 0xFEFF ? 2 : 0;
  for (; i + 1 < size; i += 2) {
    unsigned long code = unit(i);
    if (qelt_io::text_detail::IsHighSurrogate(code) && i + 3 < size &&
        qelt_io::text_detail::IsLowSurrogate(unit(i + 2))) {
      code = 0x10000 + ((code - 0xD800) << 10) + (unit(i + 2) - 0xDC00);
      i += 2;
    } else if (qelt_io::text_detail::IsHighSurrogate(code) || qelt_io::text_detail::IsLowSurrogate(code)) {
      code = qelt_io::text_detail::kReplacement;
    }
    qelt_io::AppendUtf8(code, out);
  }
  return out;
}

// Assimp's text importers (OBJ and its MTL files) read UTF-8 only: this file
// system hands them every file in UTF-16 converted to UTF-8, and every other
// file as it is.
class Utf8FileSystem : public Assimp::DefaultIOSystem {
 public:
  Assimp::IOStream* Open(const char* path, const char* mode) override {
    Assimp::IOStream* stream = Assimp::DefaultIOSystem::Open(path, mode);
    if (stream == nullptr || std::strchr(mode, 'w') != nullptr) return stream;
    unsigned char start[4] = {};
    const size_t got = stream->Read(start, 1, sizeof start);
    if (Utf16Order(start, got) == Utf16::kNone) {
      stream->Seek(0, aiOrigin_SET);
      return stream;
    }
    std::string bytes(stream->FileSize(), '\0');
    stream->Seek(0, aiOrigin_SET);
    const size_t read = stream->Read(&bytes[0], 1, bytes.size());
    Close(stream);
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::string text = Utf16ToUtf8(data, read, Utf16Order(data, read));
    auto* copy = new uint8_t[text.size() + 1];
    std::memcpy(copy, text.data(), text.size() + 1);
    return new Assimp::MemoryIOStream(copy, text.size(), true);
  }
};

// The post-processing a format needs. PLY arrives indexed; OBJ arrives with a
// vertex per face corner and is joined by JoinIdenticalVertices below, whose
// exact comparison is linear where Assimp's joining sorts.
struct FormatSteps {
  unsigned assimpFlags = 0;
  bool exactJoin = false;
  bool utf16 = false;
};

FormatSteps StepsFor(const std::string& extension, const QELTMeshReaderOptions& options) {
  FormatSteps steps;
  steps.assimpFlags = aiProcess_Triangulate | aiProcess_RemoveComponent;
  if (extension == "obj") {
    steps.exactJoin = options.joinIdenticalVertices;
    steps.utf16 = true;
  } else if (extension != "ply" && options.joinIdenticalVertices) {
    steps.assimpFlags |= aiProcess_JoinIdenticalVertices;
  }
  return steps;
}

}  // namespace

std::vector<std::string> QELTMeshReader::Extensions() {
  std::vector<std::string> extensions;
  try {
    Assimp::Importer importer;
    std::string list;
    importer.GetExtensionList(list);  // "*.3ds;*.obj;..."
    size_t start = 0;
    while (start < list.size()) {
      size_t end = list.find(';', start);
      if (end == std::string::npos) {
        end = list.size();
      }
      std::string item = list.substr(start, end - start);
      start = end + 1;
      if (item.rfind("*.", 0) == 0) {
        item = item.substr(2);
      }
      item = qelt_io::LowerExtension("x." + item);
      if (!item.empty() && item != "stp" && item != "step") {
        extensions.push_back(item);
      }
    }
  } catch (...) {
    extensions.clear();
  }
  return extensions;
}

QELTResult QELTMeshReader::Read(const char* path, const QELTMeshReaderOptions& options, QELTImportedModel& model,
                                std::string& message) {
  message.clear();
  if (path == nullptr || *path == '\0') {
    message = "no file name given";
    return QELT_E_INVALID_ARGUMENT;
  }
  std::FILE* file = std::fopen(path, "rb");
  if (file == nullptr) {
    message = std::string(path) + ": cannot open: " + std::strerror(errno);
    return QELT_E_NOT_FOUND;
  }
  std::fclose(file);
  if (qelt_io::LowerExtension(path) == "stl") {
    return qelt_mesh::ReadStl(path, options, model, message);
  }
  try {
    Assimp::Importer importer;
    // What the model has no place for goes before the points are joined, so
    // points that differ only in it become one.
    importer.SetPropertyInteger(AI_CONFIG_PP_RVC_FLAGS, aiComponent_TEXCOORDS | aiComponent_TANGENTS_AND_BITANGENTS |
                                                            aiComponent_BONEWEIGHTS | aiComponent_ANIMATIONS |
                                                            aiComponent_TEXTURES | aiComponent_LIGHTS);
    const FormatSteps steps = StepsFor(qelt_io::LowerExtension(path), options);
    if (steps.utf16) {
      importer.SetIOHandler(new Utf8FileSystem);
    }
    options.progress.Report("reading");
    const aiScene* scene = importer.ReadFile(path, steps.assimpFlags);
    if (scene == nullptr) {
      const char* reason = importer.GetErrorString();
      message = std::string(path) + ": Assimp cannot import it: " + (reason && *reason ? reason : "no reason given");
      return QELT_E_FAIL;
    }
    for (unsigned m = 0; steps.exactJoin && scene->mMeshes != nullptr && m < scene->mNumMeshes; ++m) {
      if (scene->mMeshes[m] != nullptr) qelt_mesh::JoinIdenticalVertices(*scene->mMeshes[m]);
    }
    options.progress.Report("filling the model");
    qelt_mesh::FileFacts facts = LearnFacts(path, *scene);
    if (options.up != QELTMeshReaderOptions::kUpFromFile) {
      facts.yUp = options.up == QELTMeshReaderOptions::kUpY;
    }
    qelt_mesh::BuildModel(*scene, options, facts, model);
    return QELT_S_OK;
  } catch (const qelt_mesh::BuildFailure& failure) {
    message = std::string(path) + ": " + failure.what();
  } catch (const std::bad_alloc&) {
    message = std::string(path) + ": out of memory while reading";
  } catch (const std::exception& failure) {
    message = std::string(path) + ": " + failure.what();
  } catch (...) {
    message = std::string(path) + ": the import failed with an unknown exception";
  }
  return QELT_E_FAIL;
}

namespace {

QELTResult ReadDescribed(const char* path, const QELTReadRequest& request, QELTImportedModel& model,
                         std::string& message) {
  QELTMeshReaderOptions options;
  options.progress = request.progress;
  const auto up = request.options.find("up");
  if (up != request.options.end()) {
    if (up->second != "y" && up->second != "z") {
      message = "--up takes y or z, not \"" + up->second + "\"";
      return QELT_E_INVALID_ARGUMENT;
    }
    options.up = up->second == "y" ? QELTMeshReaderOptions::kUpY : QELTMeshReaderOptions::kUpZ;
  }
  return QELTMeshReader::Read(path, options, model, message);
}

}  // namespace

QELTReaderDescription QELTMeshReader::Description() {
  QELTReaderDescription description;
  description.name = "mesh";
  description.library = "Assimp " + std::to_string(aiGetVersionMajor()) + "." + std::to_string(aiGetVersionMinor()) +
                        "." + std::to_string(aiGetVersionPatch());
  for (std::string& extension : Extensions()) {
    description.extensions.push_back({std::move(extension), kQELTReaderPriorityGeneric});
  }
  description.options.push_back(
      {"up", "y|z", "the file's up axis (default: +Y where the format states it, as glTF does, else +Z)"});
  description.read = &ReadDescribed;
  return description;
}
