// Assimp's scene into the model: nodes, shared bodies, faces, lines, points,
// colours and cameras.

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <assimp/material.h>
#include <assimp/scene.h>

#include "QELTImportedModel.h"
#include "QELTIoConventions.h"
#include "QELTIoText.h"
#include "QELTMeshInternal.h"
#include "QELTMeshReader.h"
#include "QELTVisualizationRep.h"

namespace qelt_mesh {

namespace {

void Check(QELTResult result, const char* what) { qelt_io::Require(result, what); }

QELTString Name(const aiString& name) { return qelt_io::FromUtf8(std::string(name.C_Str(), name.length)); }

const auto kTriangleList =
    QELTVisualizationTessellationArray::QELTVisualizationTessellationFormat(qelt_io::kTessellationTriangleList);
const auto kOpenPolyline =
    QELTVisualizationLineDefinitionArray::QELTVisualizationLineFormat(qelt_io::kLineOpenPolyline);

// ---------------------------------------------------------------------------
// Colours

struct Rgba8 {
  unsigned short r = 204, g = 204, b = 204, a = 255;
  bool operator<(const Rgba8& o) const {
    return r != o.r ? r < o.r : g != o.g ? g < o.g : b != o.b ? b < o.b : a < o.a;
  }
};

unsigned short Channel(double value, bool linear) {
  if (!std::isfinite(value)) {
    return 0;
  }
  const double clamped = std::min(1.0, std::max(0.0, value));
  return static_cast<unsigned short>(linear ? qelt_io::LinearToSrgb8(clamped) : std::lround(clamped * 255.0));
}

// One colour object per distinct colour, shared by every face, line and point set of that colour.
class ColourTable {
 public:
  explicit ColourTable(bool linear) : m_linear(linear) {}

  Rgba8 FromFloats(double r, double g, double b, double a) const {
    Rgba8 c;
    c.r = Channel(r, m_linear);
    c.g = Channel(g, m_linear);
    c.b = Channel(b, m_linear);
    c.a = Channel(a, false);
    return c;
  }

  QELTDefaultVisualizationColor* Get(const Rgba8& rgba) {
    auto found = m_colours.find(rgba);
    if (found != m_colours.end()) {
      return found->second;
    }
    QELTDefaultVisualizationColorHandle colour(new QELTDefaultVisualizationColor);
    const unsigned short rgb[3] = {rgba.r, rgba.g, rgba.b};
    Check(colour->SetRGBColor(rgb), "a colour");
    Check(colour->SetAlpha(rgba.a), "an alpha value");
    m_colours.emplace(rgba, colour);
    return colour;
  }

 private:
  bool m_linear;
  std::map<Rgba8, QELTDefaultVisualizationColorHandle> m_colours;
};

Rgba8 MaterialColour(const aiScene& scene, unsigned materialIndex, const ColourTable& table) {
  Rgba8 fallback;
  if (materialIndex >= scene.mNumMaterials || scene.mMaterials == nullptr || !scene.mMaterials[materialIndex]) {
    return fallback;
  }
  const aiMaterial* material = scene.mMaterials[materialIndex];
  aiColor4D colour(0.8f, 0.8f, 0.8f, 1.0f);
  if (material->Get(AI_MATKEY_COLOR_DIFFUSE, colour) != aiReturn_SUCCESS &&
      material->Get(AI_MATKEY_BASE_COLOR, colour) != aiReturn_SUCCESS) {
    return fallback;
  }
  float opacity = 1.0f;
  if (material->Get(AI_MATKEY_OPACITY, opacity) != aiReturn_SUCCESS) {
    opacity = colour.a;
  }
  return table.FromFloats(colour.r, colour.g, colour.b, opacity);
}

// ---------------------------------------------------------------------------
// One Assimp mesh in the model's terms

struct MeshParts {
  std::vector<QELTDefaultVisualizationMeshHandle> faces;
  std::vector<QELTDefaultVisualizationPolylineHandle> lines;
  QELTDefaultVisualizationPointsHandle pointSet;
  QELTString name;
};

struct Primitives {
  std::vector<int> triangles;  // coordinate offsets, three per triangle
  std::vector<std::pair<int, int>> lines;
  std::vector<int> points;
};

// Area-weighted normals of the triangles around each point; points on no
// triangle (or only degenerate ones) get +Z so every normal is a unit vector.
std::vector<float> ComputeNormals(const std::vector<float>& xyz, const std::vector<int>& triangles) {
  std::vector<float> normals(xyz.size(), 0.0f);
  for (size_t t = 0; t + 2 < triangles.size(); t += 3) {
    const float* a = &xyz[static_cast<size_t>(triangles[t])];
    const float* b = &xyz[static_cast<size_t>(triangles[t + 1])];
    const float* c = &xyz[static_cast<size_t>(triangles[t + 2])];
    const float u[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
    const float v[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
    const float n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
    for (int k = 0; k < 3; ++k) {
      float* target = &normals[static_cast<size_t>(triangles[t + k])];
      target[0] += n[0];
      target[1] += n[1];
      target[2] += n[2];
    }
  }
  return normals;
}

// Scales each normal to unit length; one that cannot be (zero, not finite)
// takes the computed one, or +Z.
void NormalizeNormals(std::vector<float>& normals, const std::vector<float>* fallback) {
  for (size_t i = 0; i + 2 < normals.size(); i += 3) {
    float* n = &normals[i];
    const double length = std::sqrt(double(n[0]) * n[0] + double(n[1]) * n[1] + double(n[2]) * n[2]);
    if (std::isfinite(length) && length > 1e-30) {
      for (int k = 0; k < 3; ++k) n[k] = static_cast<float>(n[k] / length);
      continue;
    }
    if (fallback != nullptr) {
      std::copy(&(*fallback)[i], &(*fallback)[i] + 3, n);
      const double l = std::sqrt(double(n[0]) * n[0] + double(n[1]) * n[1] + double(n[2]) * n[2]);
      if (std::isfinite(l) && l > 1e-30) {
        for (int k = 0; k < 3; ++k) n[k] = static_cast<float>(n[k] / l);
        continue;
      }
    }
    n[0] = 0.0f, n[1] = 0.0f, n[2] = 1.0f;
  }
}

// One face: a triangle-list group of `indices` over the shared points and normals.
QELTDefaultVisualizationMeshHandle MakeFace(QELTVisualizationPointsArray* points, QELTVisualizationNormalsArray* normals,
                                            const std::vector<int>& indices, QELTVisualizationColor* colour) {
  QELTDefaultVisualizationTessellationArrayHandle tessellation(new QELTDefaultVisualizationTessellationArray);
  auto* block = new QELTDynamicArray<int>;
  if (!block->Append(indices.data(), static_cast<int>(indices.size())) ||
      !tessellation->AddTessellationData(kTriangleList, block).IsSuccess()) {
    delete block;
    throw BuildFailure("the model refused a triangle group");
  }
  QELTDefaultVisualizationMeshHandle face(new QELTDefaultVisualizationMesh);
  Check(face->SetMeshData(points, normals, tessellation, colour, nullptr), "a face");
  return face;
}

QELTDefaultVisualizationSceneGraphNodeHandle NewNode(const QELTString& name) {
  QELTDefaultVisualizationSceneGraphNodeHandle node(new QELTDefaultVisualizationSceneGraphNode);
  Check(node->SetName(name), "a node name");
  return node;
}

template <typename BodyHandle>
void NameBody(BodyHandle& body, const QELTString& name, int number) {
  Check(body->SetDisplayName(name), "a body name");
  Check(body->SetPID(qelt_io::FromUtf8("MESH-" + std::to_string(number))), "a body PID");
  Check(body->SetGeometryType(QELTVisualizationBody::VIZ_GEOMETRY_PART), "a body type");
}

class SceneBuilder {
 public:
  SceneBuilder(const aiScene& scene, const QELTMeshReaderOptions& options, const FileFacts& facts,
               QELTImportedModel& model)
      : m_scene(scene), m_options(options), m_facts(facts), m_model(model), m_colours(facts.linearColours) {}

  void Build() {
    QELTDefaultVisualizationSceneGraphNodeHandle root = NewNode(QELTVisualizationSceneGraphNode::QELT_VIS_NODE_ROOT);
    QELTDefaultVisualizationSceneGraphNodeHandle geometry =
        NewNode(QELTVisualizationSceneGraphNode::QELT_VIS_NODE_GEOMETRY);
    aiMatrix4x4 upAxis;  // identity
    if (m_facts.yUp) {
      // +90 degrees about X: the scene's +Y becomes the model's +Z.
      upAxis = aiMatrix4x4(1, 0, 0, 0, 0, 0, -1, 0, 0, 1, 0, 0, 0, 0, 0, 1);
      SetTransform(geometry, upAxis);
    }
    BuildTree(geometry, upAxis);
    if (m_scene.mRootNode != nullptr && m_bodyCount == 0) {
      m_model.AddWarning(kNoGeometryWarning);
    }
    Check(root->AddChild(geometry), "the geometry node");
    QELTDefaultVisualizationViewArrayHandle views(new QELTDefaultVisualizationViewArray);
    QELTDefaultVisualizationCaptureArrayHandle captures(new QELTDefaultVisualizationCaptureArray);
    if (m_options.readCameras) {
      AddCameras(views, captures);
    }
    if (m_facts.unit != QELT_UNIT_NONE) {
      m_model.GetDocument().SetUnit(m_facts.unit);
    }
    QELTDefaultVisualizationExporter& exporter = m_model.GetExporter();
    Check(exporter.SetSceneRoot(root), "the scene root");
    Check(exporter.SetViews(views), "the views");
    Check(exporter.SetCaptures(captures), "the captures");
    ReportSkipped();
  }

 private:
  struct Bodies {
    QELTDefaultVisualizationMeshBodyHandle mesh;
    QELTDefaultVisualizationWireBodyHandle wire;
    QELTDefaultVisualizationPointBodyHandle point;
  };

  void SetTransform(QELTDefaultVisualizationSceneGraphNode* node, const aiMatrix4x4& m) {
    if (m.IsIdentity()) {
      return;
    }
    if (m.d1 != 0 || m.d2 != 0 || m.d3 != 0 || m.d4 != 1) {
      ++m_projectiveTransforms;
    }
    const float matrix[3][3] = {{m.a1, m.a2, m.a3}, {m.b1, m.b2, m.b3}, {m.c1, m.c2, m.c3}};
    const float translation[3] = {m.a4, m.b4, m.c4};
    for (const float* row : {matrix[0], matrix[1], matrix[2], translation}) {
      for (int k = 0; k < 3; ++k) {
        if (!std::isfinite(row[k])) {
          ++m_badTransforms;
          return;
        }
      }
    }
    auto* transform = new QELTDefaultVisualizationTransform;
    if (!transform->SetTransform(matrix, translation).IsSuccess() || !node->SetTransform(transform).IsSuccess()) {
      delete transform;
      throw BuildFailure("the model refused a node transform");
    }
  }

  // Depth first with an explicit stack, so a deep node tree needs no deep
  // call stack. Children are added in Assimp's order.
  void BuildTree(QELTDefaultVisualizationSceneGraphNode* geometry, const aiMatrix4x4& upAxis) {
    if (m_scene.mRootNode == nullptr) {
      m_model.AddWarning("the file has no node tree: nothing to show");
      return;
    }
    struct Pending {
      const aiNode* node;
      QELTDefaultVisualizationSceneGraphNodeHandle parent;
      aiMatrix4x4 parentWorld;
    };
    std::vector<Pending> stack{{m_scene.mRootNode, geometry, upAxis}};
    std::set<const aiNode*> visited;
    while (!stack.empty()) {
      Pending pending = stack.back();
      stack.pop_back();
      const aiNode* source = pending.node;
      if (source == nullptr || !visited.insert(source).second) {
        ++m_skippedNodes;  // a node Assimp lists twice would make a cycle
        continue;
      }
      const aiMatrix4x4 world = pending.parentWorld * source->mTransformation;
      m_worlds.emplace(std::string(source->mName.C_Str()), world);
      QELTDefaultVisualizationSceneGraphNodeHandle node = NewNode(Name(source->mName));
      SetTransform(node, source->mTransformation);
      const bool hasChildren = source->mNumChildren > 0 && source->mChildren != nullptr;
      if (source->mNumMeshes > 0 && source->mMeshes != nullptr) {
        if (hasChildren) {
          QELTDefaultVisualizationSceneGraphNodeHandle leaf = NewNode(Name(source->mName));
          AttachBodies(leaf, *source);
          Check(node->AddChild(leaf), "a child node");
        } else {
          AttachBodies(node, *source);
        }
      }
      Check(pending.parent->AddChild(node), "a child node");
      if (hasChildren) {
        for (unsigned i = source->mNumChildren; i-- > 0;) {
          stack.push_back({source->mChildren[i], node, world});
        }
      }
    }
  }

  void AttachBodies(QELTDefaultVisualizationSceneGraphNode* node, const aiNode& source) {
    std::vector<unsigned> meshes;
    for (unsigned i = 0; i < source.mNumMeshes; ++i) {
      if (source.mMeshes[i] < m_scene.mNumMeshes && m_scene.mMeshes != nullptr &&
          m_scene.mMeshes[source.mMeshes[i]] != nullptr) {
        meshes.push_back(source.mMeshes[i]);
      } else {
        ++m_skippedMeshReferences;
      }
    }
    std::sort(meshes.begin(), meshes.end());
    meshes.erase(std::unique(meshes.begin(), meshes.end()), meshes.end());
    if (meshes.empty()) {
      return;
    }
    const Bodies& bodies = BodiesFor(meshes, source);
    if (bodies.mesh) {
      Check(node->SetVisualizationMeshBody(bodies.mesh), "a mesh body");
    }
    if (bodies.wire) {
      Check(node->SetVisualizationWireBody(bodies.wire), "a wire body");
    }
    if (bodies.point) {
      Check(node->SetVisualizationPointBody(bodies.point), "a point body");
    }
  }

  template <typename BodyHandle>
  void NameBody(BodyHandle& body, const QELTString& name) {
    qelt_mesh::NameBody(body, name, ++m_bodyCount);
  }

  // The bodies of one set of Assimp meshes, built once and shared by every
  // node that references the same set.
  const Bodies& BodiesFor(const std::vector<unsigned>& meshes, const aiNode& source) {
    auto found = m_bodies.find(meshes);
    if (found != m_bodies.end()) {
      return found->second;
    }
    Bodies bodies;
    std::vector<const MeshParts*> parts;
    bool anyFace = false, anyLine = false, anyPoint = false;
    for (unsigned index : meshes) {
      parts.push_back(&Parts(index));
      anyFace = anyFace || !parts.back()->faces.empty();
      anyLine = anyLine || !parts.back()->lines.empty();
      anyPoint = anyPoint || parts.back()->pointSet;
    }
    const QELTString name = parts.front()->name.length() > 0 ? parts.front()->name : Name(source.mName);
    if (anyFace) {
      bodies.mesh = new QELTDefaultVisualizationMeshBody;
      for (const MeshParts* part : parts) {
        for (const auto& face : part->faces) Check(bodies.mesh->AddFace(face), "a face");
        for (const auto& line : part->lines) Check(bodies.mesh->AddEdge(line), "an edge");
      }
      NameBody(bodies.mesh, name);
    } else if (anyLine) {
      bodies.wire = new QELTDefaultVisualizationWireBody;
      for (const MeshParts* part : parts) {
        for (const auto& line : part->lines) Check(bodies.wire->AddWire(line), "a wire");
      }
      NameBody(bodies.wire, name);
    }
    if (anyPoint) {
      bodies.point = new QELTDefaultVisualizationPointBody;
      for (const MeshParts* part : parts) {
        if (part->pointSet) Check(bodies.point->AddPointSet(part->pointSet), "a point set");
      }
      NameBody(bodies.point, name);
    }
    return m_bodies.emplace(meshes, std::move(bodies)).first->second;
  }

  const MeshParts& Parts(unsigned index) {
    auto found = m_parts.find(index);
    if (found != m_parts.end()) {
      return found->second;
    }
    return m_parts.emplace(index, BuildParts(*m_scene.mMeshes[index])).first->second;
  }

  // The mesh's coordinates; a point with a coordinate that is not finite is
  // stored as the origin and marked, so that nothing refers to it.
  std::vector<float> Coordinates(const aiMesh& mesh, std::vector<bool>& unusable) {
    std::vector<float> xyz(3 * static_cast<size_t>(mesh.mNumVertices));
    unusable.assign(mesh.mNumVertices, false);
    for (unsigned v = 0; v < mesh.mNumVertices; ++v) {
      const aiVector3D& p = mesh.mVertices[v];
      if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) {
        unusable[v] = true;
        continue;
      }
      xyz[3 * static_cast<size_t>(v)] = p.x;
      xyz[3 * static_cast<size_t>(v) + 1] = p.y;
      xyz[3 * static_cast<size_t>(v) + 2] = p.z;
    }
    return xyz;
  }

  Primitives SortPrimitives(const aiMesh& mesh, const std::vector<bool>& unusable) {
    Primitives primitives;
    if (mesh.mFaces == nullptr || mesh.mNumFaces == 0) {
      // A mesh without faces is a point cloud: every point is drawn.
      for (unsigned v = 0; v < mesh.mNumVertices; ++v) {
        if (!unusable[v]) primitives.points.push_back(3 * static_cast<int>(v));
      }
      return primitives;
    }
    primitives.triangles.reserve(3 * static_cast<size_t>(mesh.mNumFaces));
    for (unsigned f = 0; f < mesh.mNumFaces; ++f) {
      const aiFace& face = mesh.mFaces[f];
      bool valid = face.mIndices != nullptr && face.mNumIndices >= 1 && face.mNumIndices <= 3;
      for (unsigned k = 0; valid && k < face.mNumIndices; ++k) {
        valid = face.mIndices[k] < mesh.mNumVertices;
      }
      if (!valid) {
        ++m_skippedFaces;
        continue;
      }
      bool finite = true;
      for (unsigned k = 0; k < face.mNumIndices; ++k) {
        finite = finite && !unusable[face.mIndices[k]];
      }
      if (!finite) {
        ++m_nonFiniteFaces;
        continue;
      }
      const int a = 3 * static_cast<int>(face.mIndices[0]);
      if (face.mNumIndices == 3) {
        primitives.triangles.insert(primitives.triangles.end(), {a, 3 * static_cast<int>(face.mIndices[1]),
                                                                 3 * static_cast<int>(face.mIndices[2])});
      } else if (face.mNumIndices == 2) {
        primitives.lines.emplace_back(a, 3 * static_cast<int>(face.mIndices[1]));
      } else {
        primitives.points.push_back(a);
      }
    }
    return primitives;
  }

  QELTDefaultVisualizationNormalsArrayHandle Normals(const aiMesh& mesh, const std::vector<float>& xyz,
                                                     const std::vector<int>& triangles) {
    std::vector<float> computed = ComputeNormals(xyz, triangles);
    std::vector<float> normals;
    if (mesh.mNormals != nullptr) {
      normals.resize(xyz.size());
      for (unsigned v = 0; v < mesh.mNumVertices; ++v) {
        normals[3 * static_cast<size_t>(v)] = mesh.mNormals[v].x;
        normals[3 * static_cast<size_t>(v) + 1] = mesh.mNormals[v].y;
        normals[3 * static_cast<size_t>(v) + 2] = mesh.mNormals[v].z;
      }
      NormalizeNormals(normals, &computed);
    } else {
      normals = std::move(computed);
      NormalizeNormals(normals, nullptr);
    }
    QELTDefaultVisualizationNormalsArrayHandle array(new QELTDefaultVisualizationNormalsArray);
    Check(array->SetNormals(normals.data(), static_cast<int>(mesh.mNumVertices)), "the normals");
    return array;
  }

  // The mean of a triangle's three vertex colours.
  Rgba8 TriangleColour(const aiMesh& mesh, const int* corners) const {
    double sum[4] = {0, 0, 0, 0};
    for (int k = 0; k < 3; ++k) {
      const aiColor4D& c = mesh.mColors[0][corners[k] / 3];
      sum[0] += c.r, sum[1] += c.g, sum[2] += c.b, sum[3] += c.a;
    }
    return m_colours.FromFloats(sum[0] / 3, sum[1] / 3, sum[2] / 3, sum[3] / 3);
  }

  // Triangles grouped by colour: one group of every triangle in the material
  // colour, or one group per vertex colour.
  std::map<Rgba8, std::vector<int>> ColourGroups(const aiMesh& mesh, std::vector<int>& triangles) {
    std::map<Rgba8, std::vector<int>> groups;
    if (mesh.mColors[0] != nullptr) {
      for (size_t t = 0; t + 2 < triangles.size(); t += 3) {
        std::vector<int>& group = groups[TriangleColour(mesh, &triangles[t])];
        group.insert(group.end(), &triangles[t], &triangles[t] + 3);
      }
      if (groups.size() <= static_cast<size_t>(QELTMeshReader::kMaxVertexColourFaces)) {
        return groups;
      }
      groups.clear();
      ++m_tooManyVertexColours;
    }
    groups.emplace(MaterialColour(m_scene, mesh.mMaterialIndex, m_colours), std::move(triangles));
    return groups;
  }

  void AddFaces(const aiMesh& mesh, QELTVisualizationPointsArray* points, const std::vector<float>& xyz,
                std::vector<int>& triangles, MeshParts& parts) {
    QELTDefaultVisualizationNormalsArrayHandle normals = Normals(mesh, xyz, triangles);
    for (auto& [colour, indices] : ColourGroups(mesh, triangles)) {
      parts.faces.push_back(MakeFace(points, normals, indices, m_colours.Get(colour)));
    }
  }

  // Segments that continue one another form one polyline.
  void AddLines(const std::vector<std::pair<int, int>>& segments, QELTVisualizationPointsArray* points,
                QELTVisualizationColor* colour, MeshParts& parts) {
    std::vector<int> run;
    auto flush = [&]() {
      if (run.size() < 2) return;
      QELTDefaultVisualizationLineDefinitionArrayHandle line(new QELTDefaultVisualizationLineDefinitionArray);
      Check(line->SetLineDefinitionData(kOpenPolyline, run.data(), static_cast<int>(run.size())), "a line");
      QELTDefaultVisualizationPolylineHandle polyline(new QELTDefaultVisualizationPolyline);
      Check(polyline->SetPolylineData(points, line, colour, nullptr), "a polyline");
      parts.lines.push_back(polyline);
    };
    for (const auto& [from, to] : segments) {
      if (run.empty() || run.back() != from) {
        flush();
        run.assign({from, to});
      } else {
        run.push_back(to);
      }
    }
    flush();
  }

  MeshParts BuildParts(const aiMesh& mesh) {
    MeshParts parts;
    parts.name = Name(mesh.mName);
    if (mesh.mVertices == nullptr || mesh.mNumVertices == 0) {
      return parts;
    }
    if (mesh.mNumVertices > static_cast<unsigned>(INT_MAX / 3)) {
      throw BuildFailure("a mesh has more points than the model can index");
    }
    std::vector<bool> unusable;
    const std::vector<float> xyz = Coordinates(mesh, unusable);
    Primitives primitives = SortPrimitives(mesh, unusable);
    if (primitives.triangles.empty() && primitives.lines.empty() && primitives.points.empty()) {
      return parts;
    }
    QELTDefaultVisualizationPointsArrayHandle points(new QELTDefaultVisualizationPointsArray);
    Check(points->SetPoints(xyz.data(), static_cast<int>(mesh.mNumVertices)), "the points");
    QELTDefaultVisualizationColor* colour = m_colours.Get(MaterialColour(m_scene, mesh.mMaterialIndex, m_colours));
    if (!primitives.triangles.empty()) {
      AddFaces(mesh, points, xyz, primitives.triangles, parts);
    }
    if (!primitives.lines.empty()) {
      AddLines(primitives.lines, points, colour, parts);
    }
    if (!primitives.points.empty()) {
      parts.pointSet = new QELTDefaultVisualizationPoints;
      Check(parts.pointSet->SetPoints(points, primitives.points.data(), static_cast<int>(primitives.points.size()),
                                      colour, nullptr),
            "a point set");
    }
    return parts;
  }

  // ---- cameras

  static aiVector3D Direction(const aiMatrix4x4& m, const aiVector3D& v) {
    return aiVector3D(m.a1 * v.x + m.a2 * v.y + m.a3 * v.z, m.b1 * v.x + m.b2 * v.y + m.b3 * v.z,
                      m.c1 * v.x + m.c2 * v.y + m.c3 * v.z);
  }

  static bool Finite(const aiVector3D& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

  void AddCameras(QELTDefaultVisualizationViewArray* views, QELTDefaultVisualizationCaptureArray* captures) {
    for (unsigned i = 0; i < m_scene.mNumCameras && m_scene.mCameras != nullptr; ++i) {
      const aiCamera* camera = m_scene.mCameras[i];
      if (camera == nullptr) continue;
      auto world = m_worlds.find(std::string(camera->mName.C_Str()));
      if (world == m_worlds.end()) {
        ++m_unplacedCameras;
        continue;
      }
      AddCamera(*camera, world->second, i, views, captures);
    }
  }

  void AddCamera(const aiCamera& source, const aiMatrix4x4& world, unsigned number,
                 QELTDefaultVisualizationViewArray* views, QELTDefaultVisualizationCaptureArray* captures) {
    const aiVector3D eye = world * (m_facts.gltfCameras ? aiVector3D(0, 0, 0) : source.mPosition);
    aiVector3D direction = Direction(world, source.mLookAt);
    aiVector3D up = Direction(world, source.mUp);
    // The frame's scale, for the orthographic window (a length).
    const double scale = std::cbrt(std::fabs(static_cast<double>(world.Determinant())));
    if (!Finite(eye) || !Finite(direction) || !Finite(up) || direction.Length() <= 0 || up.Length() <= 0 ||
        !(scale > 0)) {
      ++m_unplacedCameras;
      return;
    }
    direction.Normalize();
    up.Normalize();
    const aiVector3D target = eye + direction;
    aiVector3D right = direction ^ up;
    if (right.Length() > 0) right.Normalize();

    const QELTString name = Name(source.mName);
    const QELTString pid = qelt_io::FromUtf8("CAMERA-" + std::to_string(number + 1));
    QELTDefaultVisualizationCameraHandle camera(new QELTDefaultVisualizationCamera);
    Check(camera->SetCameraName(name), "a camera name");
    const double aspect = source.mAspect > 0 ? source.mAspect : 1.0;
    if (source.mOrthographicWidth > 0) {
      Check(camera->SetOrthographicCamera(static_cast<float>(2.0 * source.mOrthographicWidth / aspect * scale)),
            "an orthographic camera");
    } else {
      const double horizontal = source.mHorizontalFOV;
      const double vertical =
          m_facts.gltfCameras ? horizontal / aspect : 2.0 * std::atan(std::tan(horizontal / 2.0) / aspect);
      Check(camera->SetPerspectiveCamera(static_cast<float>(vertical * 180.0 / M_PI)), "a perspective camera");
    }
    const float eyeXyz[3] = {eye.x, eye.y, eye.z}, targetXyz[3] = {target.x, target.y, target.z},
                upXyz[3] = {up.x, up.y, up.z}, rightXyz[3] = {right.x, right.y, right.z};
    Check(camera->SetOrientation(eyeXyz, targetXyz, upXyz), "a camera orientation");

    QELTDefaultVisualizationCaptureHandle capture(new QELTDefaultVisualizationCapture);
    Check(capture->SetDisplayName(name), "a capture name");
    Check(capture->SetPID(pid), "a capture PID");
    Check(capture->SetIsActive(number == 0), "the active capture");
    Check(capture->SetCamera(camera), "a capture camera");
    Check(captures->AddCapture(capture), "a capture");

    QELTDefaultVisualizationViewHandle view(new QELTDefaultVisualizationView);
    Check(view->SetDisplayName(name), "a view name");
    Check(view->SetPID(pid), "a view PID");
    Check(view->SetViewAxis(eyeXyz, rightXyz, upXyz), "a view axis");
    Check(views->AddView(view), "a view");
  }

  void Warn(long long count, const std::string& what) {
    if (count > 0) {
      m_model.AddWarning(std::to_string(count) + " " + what);
    }
  }

  void ReportSkipped() {
    Warn(m_skippedFaces, "faces skipped: they refer to points their mesh does not have, or have no indices");
    Warn(m_nonFiniteFaces, "faces skipped: they use a point with a coordinate that is not finite");
    Warn(m_skippedMeshReferences, "references from nodes to meshes that do not exist were skipped");
    Warn(m_skippedNodes, "nodes listed twice in the node tree were skipped");
    Warn(m_badTransforms, "node transforms that are not finite were left out");
    Warn(m_projectiveTransforms, "node transforms with a projective part were kept without it");
    Warn(m_tooManyVertexColours, "meshes with more than " + std::to_string(QELTMeshReader::kMaxVertexColourFaces) +
                                     " vertex colours kept their material colour instead");
    Warn(m_unplacedCameras, "cameras without a node or with a degenerate frame were skipped");
  }

  const aiScene& m_scene;
  const QELTMeshReaderOptions& m_options;
  const FileFacts m_facts;
  QELTImportedModel& m_model;
  ColourTable m_colours;
  std::map<unsigned, MeshParts> m_parts;
  std::map<std::vector<unsigned>, Bodies> m_bodies;
  std::map<std::string, aiMatrix4x4> m_worlds;  // first node of each name
  int m_bodyCount = 0;
  long long m_skippedFaces = 0, m_nonFiniteFaces = 0, m_skippedMeshReferences = 0, m_skippedNodes = 0,
            m_badTransforms = 0, m_projectiveTransforms = 0, m_tooManyVertexColours = 0, m_unplacedCameras = 0;
};

// ---------------------------------------------------------------------------
// Meshes read without Assimp

Rgba8 Unpack(std::uint32_t rgba) {
  Rgba8 c;
  c.r = (rgba >> 24) & 0xFF, c.g = (rgba >> 16) & 0xFF, c.b = (rgba >> 8) & 0xFF, c.a = rgba & 0xFF;
  return c;
}

// Triangles grouped by colour, each triangle's three offsets in file order.
std::map<std::uint32_t, std::vector<int>> PlainColourGroups(PlainMesh& mesh) {
  std::map<std::uint32_t, std::vector<int>> groups;
  if (mesh.triangleColours.empty()) {
    groups.emplace(mesh.colour, std::move(mesh.triangles));
    return groups;
  }
  for (size_t t = 0; t < mesh.triangleColours.size(); ++t) {
    std::vector<int>& group = groups[mesh.triangleColours[t]];
    group.insert(group.end(), &mesh.triangles[3 * t], &mesh.triangles[3 * t] + 3);
  }
  return groups;
}

void AddPlainMesh(PlainMesh& mesh, int number, ColourTable& colours, QELTDefaultVisualizationSceneGraphNode* parent) {
  const int pointCount = static_cast<int>(mesh.xyz.size() / 3);
  QELTDefaultVisualizationPointsArrayHandle points(new QELTDefaultVisualizationPointsArray);
  Check(points->SetPoints(mesh.xyz.data(), pointCount), "the points");
  std::vector<float>().swap(mesh.xyz);
  QELTDefaultVisualizationNormalsArrayHandle normals(new QELTDefaultVisualizationNormalsArray);
  Check(normals->SetNormals(mesh.normals.data(), pointCount), "the normals");
  std::vector<float>().swap(mesh.normals);
  QELTDefaultVisualizationMeshBodyHandle body(new QELTDefaultVisualizationMeshBody);
  for (auto& group : PlainColourGroups(mesh)) {
    Check(body->AddFace(MakeFace(points, normals, group.second, colours.Get(Unpack(group.first)))), "a face");
    std::vector<int>().swap(group.second);
  }
  const QELTString name = qelt_io::FromUtf8(mesh.name);
  NameBody(body, name, number);
  QELTDefaultVisualizationSceneGraphNodeHandle node = NewNode(name);
  Check(node->SetVisualizationMeshBody(body), "a mesh body");
  Check(parent->AddChild(node), "a child node");
}

}  // namespace

const char* const kNoGeometryWarning = "the file holds no triangles, lines or points: the model is empty";

void BuildPlainModel(std::vector<PlainMesh>& meshes, bool yUp, QELTImportedModel& model) {
  QELTDefaultVisualizationSceneGraphNodeHandle root = NewNode(QELTVisualizationSceneGraphNode::QELT_VIS_NODE_ROOT);
  QELTDefaultVisualizationSceneGraphNodeHandle geometry =
      NewNode(QELTVisualizationSceneGraphNode::QELT_VIS_NODE_GEOMETRY);
  if (yUp) {
    // +90 degrees about X, as for a scene that states +Y up.
    const float matrix[3][3] = {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}};
    const float translation[3] = {0, 0, 0};
    std::unique_ptr<QELTDefaultVisualizationTransform> transform(new QELTDefaultVisualizationTransform);
    Check(transform->SetTransform(matrix, translation), "the up-axis transform");
    Check(geometry->SetTransform(transform.get()), "the up-axis transform");
    transform.release();  // the node owns it now
  }
  ColourTable colours(false);
  int bodies = 0;
  for (PlainMesh& mesh : meshes) {
    if (!mesh.triangles.empty()) AddPlainMesh(mesh, ++bodies, colours, geometry);
  }
  if (bodies == 0) model.AddWarning(kNoGeometryWarning);
  Check(root->AddChild(geometry), "the geometry node");
  QELTDefaultVisualizationExporter& exporter = model.GetExporter();
  Check(exporter.SetSceneRoot(root), "the scene root");
  QELTDefaultVisualizationViewArrayHandle views(new QELTDefaultVisualizationViewArray);
  QELTDefaultVisualizationCaptureArrayHandle captures(new QELTDefaultVisualizationCaptureArray);
  Check(exporter.SetViews(views), "the views");
  Check(exporter.SetCaptures(captures), "the captures");
}

void BuildModel(const aiScene& scene, const QELTMeshReaderOptions& options, const FileFacts& facts,
                QELTImportedModel& model) {
  SceneBuilder(scene, options, facts, model).Build();
}

}  // namespace qelt_mesh
