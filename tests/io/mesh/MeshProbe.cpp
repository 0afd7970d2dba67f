// Imports one file with Assimp and prints what the round-trip test compares,
// as one JSON object on stdout:
//   {"triangleMeshVertices", "triangles", "lines", "points", "geometryNodes",
//    "colours": [[r, g, b], ...] (sRGB 0..255, one per material in use on a
//    triangle mesh without vertex colours, sorted), "vertexColours": bool,
//    "unitScaleFactor": number | null, "format": "..."}
// after triangulation, joining identical vertices and sorting meshes by
// primitive type. Exits 2 with Assimp's message when it cannot import.
//
// Usage: MeshProbe FILE

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include <assimp/Importer.hpp>
#include <assimp/commonMetaData.h>
#include <assimp/material.h>
#include <assimp/postprocess.h>
#include <assimp/scene.h>

namespace {

double LinearToSrgb(double c) { return c <= 0.0031308 ? c * 12.92 : 1.055 * std::pow(c, 1.0 / 2.4) - 0.055; }

bool IsGltf(const std::string& path) {
  std::string lower = path;
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  return lower.size() > 4 &&
         (lower.compare(lower.size() - 5, 5, ".gltf") == 0 || lower.compare(lower.size() - 4, 4, ".glb") == 0);
}

bool MaterialColour(const aiMaterial* material, aiColor4D& colour) {
  return material->Get(AI_MATKEY_COLOR_DIFFUSE, colour) == aiReturn_SUCCESS ||
         material->Get(AI_MATKEY_BASE_COLOR, colour) == aiReturn_SUCCESS;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: MeshProbe FILE\n");
    return 1;
  }
  const std::string path = argv[1];
  Assimp::Importer importer;
  const aiScene* scene =
      importer.ReadFile(path, aiProcess_Triangulate | aiProcess_JoinIdenticalVertices | aiProcess_SortByPType);
  if (scene == nullptr) {
    std::fprintf(stderr, "MeshProbe: %s: %s\n", path.c_str(), importer.GetErrorString());
    return 2;
  }
  long long vertices = 0, triangles = 0, lines = 0, points = 0;
  bool vertexColours = false;
  std::set<std::array<long, 3>> colours;
  const bool linear = IsGltf(path);
  for (unsigned m = 0; m < scene->mNumMeshes; ++m) {
    const aiMesh* mesh = scene->mMeshes[m];
    long long meshTriangles = 0;
    for (unsigned f = 0; f < mesh->mNumFaces; ++f) {
      switch (mesh->mFaces[f].mNumIndices) {
        case 1: ++points; break;
        case 2: ++lines; break;
        case 3: ++meshTriangles; break;
        default: break;
      }
    }
    triangles += meshTriangles;
    if (meshTriangles == 0) continue;
    vertices += mesh->mNumVertices;
    if (mesh->HasVertexColors(0)) {
      vertexColours = true;
      continue;
    }
    aiColor4D colour;
    if (mesh->mMaterialIndex < scene->mNumMaterials &&
        MaterialColour(scene->mMaterials[mesh->mMaterialIndex], colour)) {
      std::array<long, 3> rgb;
      const float channels[3] = {colour.r, colour.g, colour.b};
      for (int i = 0; i < 3; ++i) {
        const double c = std::min(1.0, std::max(0.0, static_cast<double>(channels[i])));
        rgb[i] = std::lround((linear ? LinearToSrgb(c) : c) * 255.0 * 16.0);  // 1/16 steps
      }
      colours.insert(rgb);
    }
  }
  long long geometryNodes = 0;
  std::vector<const aiNode*> stack{scene->mRootNode};
  while (!stack.empty()) {
    const aiNode* node = stack.back();
    stack.pop_back();
    if (node == nullptr) continue;
    if (node->mNumMeshes > 0) ++geometryNodes;
    for (unsigned c = 0; c < node->mNumChildren; ++c) stack.push_back(node->mChildren[c]);
  }
  std::printf(
      "{\"triangleMeshVertices\":%lld,\"triangles\":%lld,\"lines\":%lld,\"points\":%lld,\"geometryNodes\":%lld,",
      vertices, triangles, lines, points, geometryNodes);
  std::printf("\"vertexColours\":%s,\"colours\":[", vertexColours ? "true" : "false");
  bool first = true;
  for (const auto& rgb : colours) {
    std::printf("%s[%g,%g,%g]", first ? "" : ",", rgb[0] / 16.0, rgb[1] / 16.0, rgb[2] / 16.0);
    first = false;
  }
  std::printf("],\"cameras\":%u", scene->mNumCameras);
  double unitScale = 0;
  aiString format;
  if (scene->mMetaData != nullptr && scene->mMetaData->Get("UnitScaleFactor", unitScale)) {
    std::printf(",\"unitScaleFactor\":%g", unitScale);
  }
  if (scene->mMetaData != nullptr && scene->mMetaData->Get(AI_METADATA_SOURCE_FORMAT, format)) {
    std::printf(",\"format\":\"%s\"", format.C_Str());
  }
  std::printf("}\n");
  return 0;
}
