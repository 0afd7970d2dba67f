#include "QELTMeshReader.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <exception>
#include <new>

#include <assimp/Importer.hpp>
#include <assimp/config.h>
#include <assimp/postprocess.h>
#include <assimp/scene.h>

#include "QELTImportedModel.h"
#include "QELTIoText.h"
#include "QELTMeshInternal.h"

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
  try {
    Assimp::Importer importer;
    // What the model has no place for goes before the points are joined, so
    // points that differ only in it become one.
    importer.SetPropertyInteger(AI_CONFIG_PP_RVC_FLAGS, aiComponent_TEXCOORDS | aiComponent_TANGENTS_AND_BITANGENTS |
                                                            aiComponent_BONEWEIGHTS | aiComponent_ANIMATIONS |
                                                            aiComponent_TEXTURES | aiComponent_LIGHTS);
    unsigned flags = aiProcess_Triangulate | aiProcess_RemoveComponent;
    if (options.joinIdenticalVertices) {
      flags |= aiProcess_JoinIdenticalVertices;
    }
    options.progress.Report("reading");
    const aiScene* scene = importer.ReadFile(path, flags);
    if (scene == nullptr) {
      const char* reason = importer.GetErrorString();
      message = std::string(path) + ": Assimp cannot import it: " + (reason && *reason ? reason : "no reason given");
      return QELT_E_FAIL;
    }
    options.progress.Report("filling the model");
    qelt_mesh::BuildModel(*scene, options, LearnFacts(path, *scene), model);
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
