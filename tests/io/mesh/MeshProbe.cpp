// Imports one file with Assimp and prints what the round-trip test compares,
// as one JSON object on stdout:
//   {"vertices", "triangles", "lines", "points", "geometryNodes",
//    "colours": [[r, g, b], ...], "vertexColours": bool, "cameras", "format"}
// after triangulation, joining identical vertices and sorting meshes by
// primitive type. Only what can be drawn counts, as a viewer would draw it:
// the meshes the node tree references (each once); triangles whose three
// positions differ, lines whose two do, points, all with finite coordinates;
// a mesh without faces as the point cloud of its vertices. "vertices" is the
// number of distinct positions the counted triangles use, "geometryNodes" the
// nodes that reference something counted, "colours" the material colours
// (sRGB 0..255, sorted) of the meshes with counted triangles and without
// vertex colours. Exits 2 with Assimp's message when it cannot import.
//
// Usage: MeshProbe FILE
//        MeshProbe --extensions   (the extensions Assimp imports, one a line)

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <assimp/Importer.hpp>
#include <assimp/commonMetaData.h>
#include <assimp/material.h>
#include <assimp/postprocess.h>
#include <assimp/scene.h>

namespace {

using Position = std::array<float, 3>;

double LinearToSrgb(double c) { return c <= 0.0031308 ? c * 12.92 : 1.055 * std::pow(c, 1.0 / 2.4) - 0.055; }

bool IsGltf(const std::string& path) {
  std::string lower = path;
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  const auto endsWith = [&](const std::string& tail) {
    return lower.size() >= tail.size() && lower.compare(lower.size() - tail.size(), tail.size(), tail) == 0;
  };
  return endsWith(".gltf") || endsWith(".glb");
}

bool MaterialColour(const aiMaterial* material, aiColor4D& colour) {
  return material->Get(AI_MATKEY_COLOR_DIFFUSE, colour) == aiReturn_SUCCESS ||
         material->Get(AI_MATKEY_BASE_COLOR, colour) == aiReturn_SUCCESS;
}

struct Counts {
  long long triangles = 0, lines = 0, points = 0;
};

class Probe {
 public:
  Probe(const aiScene& scene, bool linearColours) : m_scene(scene), m_linear(linearColours) {}

  void Run() {
    std::vector<const aiNode*> stack{m_scene.mRootNode};
    std::set<const aiNode*> visited;
    while (!stack.empty()) {
      const aiNode* node = stack.back();
      stack.pop_back();
      if (node == nullptr || !visited.insert(node).second) continue;  // a node listed twice counts once
      bool drawsSomething = false;
      for (unsigned i = 0; i < node->mNumMeshes; ++i) {
        drawsSomething = MeshCounts(node->mMeshes[i]) || drawsSomething;
      }
      m_geometryNodes += drawsSomething;
      for (unsigned c = 0; c < node->mNumChildren; ++c) stack.push_back(node->mChildren[c]);
    }
  }

  void Print() const {
    std::printf("{\"vertices\":%zu,\"triangles\":%lld,\"lines\":%lld,\"points\":%lld,\"geometryNodes\":%lld,",
                m_positions.size(), m_total.triangles, m_total.lines, m_total.points, m_geometryNodes);
    std::printf("\"vertexColours\":%s,\"colours\":[", m_vertexColours ? "true" : "false");
    bool first = true;
    for (const auto& rgb : m_colours) {
      std::printf("%s[%g,%g,%g]", first ? "" : ",", rgb[0] / 16.0, rgb[1] / 16.0, rgb[2] / 16.0);
      first = false;
    }
    std::printf("],\"cameras\":%u", m_scene.mNumCameras);
    aiString format;
    if (m_scene.mMetaData != nullptr && m_scene.mMetaData->Get(AI_METADATA_SOURCE_FORMAT, format)) {
      std::printf(",\"format\":\"%s\"", format.C_Str());
    }
    std::printf("}\n");
  }

 private:
  static bool Finite(const aiVector3D& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }
  static Position At(const aiVector3D& p) { return {p.x, p.y, p.z}; }

  // Counts the mesh the first time a node references it; true when it draws anything.
  bool MeshCounts(unsigned index) {
    if (index >= m_scene.mNumMeshes || m_scene.mMeshes[index] == nullptr) return false;
    auto known = m_counted.find(index);
    if (known != m_counted.end()) return known->second;
    const aiMesh& mesh = *m_scene.mMeshes[index];
    Counts counts;
    if (mesh.mNumFaces == 0) {
      for (unsigned v = 0; v < mesh.mNumVertices; ++v) counts.points += Finite(mesh.mVertices[v]);
    }
    for (unsigned f = 0; f < mesh.mNumFaces; ++f) {
      const aiFace& face = mesh.mFaces[f];
      std::vector<Position> corners;
      bool usable = face.mNumIndices >= 1 && face.mNumIndices <= 3;
      for (unsigned k = 0; usable && k < face.mNumIndices; ++k) {
        usable = face.mIndices[k] < mesh.mNumVertices && Finite(mesh.mVertices[face.mIndices[k]]);
        if (usable) corners.push_back(At(mesh.mVertices[face.mIndices[k]]));
      }
      if (!usable) continue;
      if (corners.size() == 1) {
        ++counts.points;
      } else if (corners.size() == 2) {
        counts.lines += corners[0] != corners[1];
      } else if (corners[0] != corners[1] && corners[1] != corners[2] && corners[0] != corners[2]) {
        ++counts.triangles;
        m_positions.insert(corners.begin(), corners.end());
      }
    }
    m_total.triangles += counts.triangles;
    m_total.lines += counts.lines;
    m_total.points += counts.points;
    if (counts.triangles > 0) AddColour(mesh);
    const bool draws = counts.triangles + counts.lines + counts.points > 0;
    m_counted.emplace(index, draws);
    return draws;
  }

  void AddColour(const aiMesh& mesh) {
    if (mesh.HasVertexColors(0)) {
      m_vertexColours = true;
      return;
    }
    aiColor4D colour;
    if (mesh.mMaterialIndex >= m_scene.mNumMaterials ||
        !MaterialColour(m_scene.mMaterials[mesh.mMaterialIndex], colour)) {
      return;
    }
    std::array<long, 3> rgb{};
    const float channels[3] = {colour.r, colour.g, colour.b};
    for (int i = 0; i < 3; ++i) {
      const double c = std::min(1.0, std::max(0.0, static_cast<double>(channels[i])));
      rgb[i] = std::lround((m_linear ? LinearToSrgb(c) : c) * 255.0 * 16.0);  // 1/16 steps
    }
    m_colours.insert(rgb);
  }

  const aiScene& m_scene;
  const bool m_linear;
  std::map<unsigned, bool> m_counted;
  std::set<Position> m_positions;
  std::set<std::array<long, 3>> m_colours;
  Counts m_total;
  long long m_geometryNodes = 0;
  bool m_vertexColours = false;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: MeshProbe FILE | --extensions\n");
    return 1;
  }
  const std::string path = argv[1];
  Assimp::Importer importer;
  if (path == "--extensions") {
    std::string list;
    importer.GetExtensionList(list);
    for (char& c : list) c = c == ';' ? '\n' : c;
    std::printf("%s\n", list.c_str());
    return 0;
  }
  const aiScene* scene =
      importer.ReadFile(path, aiProcess_Triangulate | aiProcess_JoinIdenticalVertices | aiProcess_SortByPType);
  if (scene == nullptr) {
    std::fprintf(stderr, "MeshProbe: %s: %s\n", path.c_str(), importer.GetErrorString());
    return 2;
  }
  Probe probe(*scene, IsGltf(path));
  probe.Run();
  probe.Print();
  return 0;
}
