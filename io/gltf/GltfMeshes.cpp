#include "GltfMeshes.h"

#include "GltfFeatureEdges.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <list>
#include <unordered_map>
#include <utility>

#include "QELTIoConventions.h"
#include "QELTIoText.h"
#include "QELTFaceReader.h"
#include "QELTIoVisualization.h"
#include "QELTSceneWalk.h"
#include "QELTVisualizationColor.h"
#include "QELTVisualizationEntityID.h"
#include "QELTVisualizationLineDefinitionArray.h"
#include "QELTVisualizationMesh.h"
#include "QELTVisualizationMeshBody.h"
#include "QELTVisualizationNormalsArray.h"
#include "QELTVisualizationPMIBody.h"
#include "QELTVisualizationPointBody.h"
#include "QELTVisualizationPoints.h"
#include "QELTVisualizationPointsArray.h"
#include "QELTVisualizationTessellationArray.h"
#include "QELTVisualizationWire.h"
#include "QELTVisualizationWireBody.h"

namespace qelt_gltf {

namespace {

// Indices of one primitive stay below 65535 so that they fit 16 bits (65535
// itself is the restart value and may not be used).
constexpr std::size_t kMaxVerticesFor16Bit = 0xFFFF;

const Rgba kDefaultFace{{204, 204, 204, 255}};
const Rgba kDefaultEdge{{26, 26, 26, 255}};
const Rgba kDefaultPmi{{0, 0, 0, 255}};

bool IsFinite(const float* p) { return std::isfinite(p[0]) && std::isfinite(p[1]) && std::isfinite(p[2]); }

using qelt_io::IsShowablePoint;

using qelt_io::PointNumber;

Rgba Pick(const std::optional<Rgba>& own, const std::optional<Rgba>& inherited, const Rgba& fallback) {
  return own ? *own : (inherited ? *inherited : fallback);
}

std::string BodyName(const QELTVisualizationBody* body) {
  QELTString name;
  const_cast<QELTVisualizationBody*>(body)->GetDisplayName(name);
  return qelt_io::ToUtf8(name);
}

void Normalize(float* n) {
  const double length = std::sqrt(double(n[0]) * n[0] + double(n[1]) * n[1] + double(n[2]) * n[2]);
  for (int i = 0; i < 3; ++i) {
    n[i] = static_cast<float>(n[i] / length);
  }
}

bool IsUsableNormal(const float* n) {
  if (!IsFinite(n)) {
    return false;
  }
  const double length = std::sqrt(double(n[0]) * n[0] + double(n[1]) * n[1] + double(n[2]) * n[2]);
  return length > 1e-12 && std::isfinite(length);
}

// The vertex of each (block, point) that segments used: open addressing over
// one block of slots, as a node per point would cost an allocation for each
// point of every line.
class SharedVertices {
 public:
  // The vertex of `point` of `block`, which becomes `next` when it has none
  // yet; second: whether it was added.
  std::pair<std::uint32_t, bool> Find(const float* block, int point, std::uint32_t next) {
    if (2 * (m_used + 1) > m_slots.size()) Grow();
    const std::size_t mask = m_slots.size() - 1;
    for (std::size_t at = Spread(block, point) & mask;; at = (at + 1) & mask) {
      Slot& slot = m_slots[at];
      if (slot.block == nullptr) {
        slot = {block, point, next};
        ++m_used;
        return {next, true};
      }
      if (slot.block == block && slot.point == point) return {slot.vertex, false};
    }
  }
  void Clear() {
    std::fill(m_slots.begin(), m_slots.end(), Slot{});
    m_used = 0;
  }

 private:
  struct Slot {
    const float* block = nullptr;  // nullptr: free
    int point = 0;
    std::uint32_t vertex = 0;
  };
  static std::size_t Spread(const float* block, int point) {
    std::uint64_t h = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(block)) ^
                      (static_cast<std::uint64_t>(static_cast<std::uint32_t>(point)) * 0x9E3779B97F4A7C15ull);
    h *= 0xBF58476D1CE4E5B9ull;
    return static_cast<std::size_t>(h ^ (h >> 31));
  }
  void Grow() {
    std::vector<Slot> old(std::max<std::size_t>(64, 2 * m_slots.size()));
    old.swap(m_slots);
    m_used = 0;
    for (const Slot& slot : old) {
      if (slot.block != nullptr) Find(slot.block, slot.point, slot.vertex);
    }
  }
  std::vector<Slot> m_slots;
  std::size_t m_used = 0;
};

}  // namespace

// The primitives of one mesh while it is filled: one open primitive per mode
// and material, closed when the next piece would push it past 16-bit indices.
namespace {

// The number of the source entity a face came from, 0 when it has none.
long FaceEntity(QELTVisualizationMesh& face) {
  QELTVisualizationEntityID* id = nullptr;
  long number = 0;
  if (face.GetEntityID(id).IsSuccess() && id != nullptr && id->GetLongEntityID(number).IsSuccess() && number > 0 &&
      number <= 2147483647L) {
    return number;
  }
  return 0;
}

}  // namespace

class GltfMeshes::Builder {
 public:
  explicit Builder(GltfBuffers& buffers) : m_buffers(buffers) {}

  // A face: its kept points (compacted), their normals, and triangles over
  // them; `entity` (positive) is the number of the source entity it came from.
  void AddFace(int material, const std::vector<float>& positions, const std::vector<float>& normals,
               const std::vector<std::uint32_t>& triangles, long entity) {
    ++m_pieces;
    Open& open = Reserve(TINYGLTF_MODE_TRIANGLES, material, positions.size() / 3);
    const auto base = static_cast<std::uint32_t>(open.positions.size() / 3);
    if (entity > 0) {
      open.faces.push_back({entity, -1, open.indices.size() / 3, triangles.size() / 3});
    }
    open.positions.insert(open.positions.end(), positions.begin(), positions.end());
    open.normals.insert(open.normals.end(), normals.begin(), normals.end());
    for (std::uint32_t index : triangles) {
      open.indices.push_back(base + index);
    }
    for (std::size_t i = 0; i < positions.size(); i += 3) {
      m_bounds.Add(&positions[i]);
    }
  }

  // Segments between points of one block; a point used by several segments
  // (or several polylines on the same block) is written once.
  void AddSegments(int material, const float* block, const std::vector<std::pair<int, int>>& segments) {
    ++m_pieces;
    Open& open = Reserve(TINYGLTF_MODE_LINE, material, 2 * segments.size());
    for (const auto& segment : segments) {
      open.indices.push_back(Vertex(open, block, segment.first));
      open.indices.push_back(Vertex(open, block, segment.second));
    }
  }

  // Keeps a block of points alive as long as the builder, for segments over
  // points made here (AddSegments tells blocks apart by their address).
  const float* Own(std::vector<float> block) {
    m_owned.push_back(std::move(block));
    return m_owned.back().data();
  }
  // The size of the block Own kept last.
  std::size_t OwnedSize() const { return m_owned.empty() ? 0 : m_owned.back().size(); }

  void AddPoints(int material, const std::vector<float>& positions) {
    ++m_pieces;
    Open& open = Reserve(TINYGLTF_MODE_POINTS, material, positions.size() / 3);
    open.positions.insert(open.positions.end(), positions.begin(), positions.end());
    for (std::size_t i = 0; i < positions.size(); i += 3) {
      m_bounds.Add(&positions[i]);
    }
  }

  // Closes every open primitive; the primitives in the order they were opened.
  std::vector<tinygltf::Primitive> Primitives() {
    for (auto& entry : m_open) {
      Close(entry.second);
    }
    m_open.clear();
    return std::move(m_done);
  }

  // Where each face with a source entity landed: (entity, primitive, first
  // triangle, triangles), for the primitives Primitives() gave.
  const std::vector<FaceRange>& Faces() const { return m_faces; }

  const Box& Bounds() const { return m_bounds; }
  // How many faces, segment sets and point sets were added so far.
  int Pieces() const { return m_pieces; }

 private:
  struct Open {
    int mode = 0;
    int material = -1;
    std::vector<float> positions;
    std::vector<float> normals;
    std::vector<std::uint32_t> indices;
    SharedVertices shared;
    std::vector<FaceRange> faces;
  };

  Open& Reserve(int mode, int material, std::size_t newVertices) {
    Open& open = m_open[{mode, material}];
    open.mode = mode;
    open.material = material;
    if (!open.positions.empty() && open.positions.size() / 3 + newVertices > kMaxVerticesFor16Bit) {
      Close(open);
    }
    return open;
  }

  std::uint32_t Vertex(Open& open, const float* block, int point) {
    const auto found = open.shared.Find(block, point, static_cast<std::uint32_t>(open.positions.size() / 3));
    if (found.second) {
      const float* p = block + 3 * point;
      open.positions.insert(open.positions.end(), p, p + 3);
      m_bounds.Add(p);
    }
    return found.first;
  }

  void Close(Open& open) {
    if (open.positions.empty()) {
      return;
    }
    tinygltf::Primitive primitive;
    primitive.mode = open.mode;
    primitive.material = open.material;
    primitive.attributes["POSITION"] = m_buffers.AddVec3(open.positions, true);
    if (!open.normals.empty()) {
      primitive.attributes["NORMAL"] = m_buffers.AddVec3(open.normals, false);
    }
    if (!open.indices.empty()) {
      primitive.indices = m_buffers.AddIndices(open.indices);
    }
    for (FaceRange& face : open.faces) {
      face.primitive = static_cast<int>(m_done.size());
      m_faces.push_back(face);
    }
    open.faces.clear();
    m_done.push_back(std::move(primitive));
    open.positions.clear();
    open.normals.clear();
    open.indices.clear();
    open.shared.Clear();
  }

  GltfBuffers& m_buffers;
  std::map<std::pair<int, int>, Open> m_open;
  std::vector<tinygltf::Primitive> m_done;
  std::vector<FaceRange> m_faces;
  std::list<std::vector<float>> m_owned;
  Box m_bounds;
  int m_pieces = 0;
};

namespace {

// Point number in the block -> number among the points a face keeps.
class PointRemap {
 public:
  PointRemap(int pointCount, std::size_t uses) {
    if (static_cast<std::size_t>(pointCount) <= 4 * uses + 64) {
      m_table.assign(static_cast<std::size_t>(pointCount), -1);
    }
  }

  // The kept number of `point`, appending it to `kept` on first use.
  std::uint32_t Index(int point, std::vector<int>& kept) {
    std::int32_t& slot =
        m_table.empty() ? m_map.emplace(point, -1).first->second : m_table[static_cast<std::size_t>(point)];
    if (slot < 0) {
      slot = static_cast<std::int32_t>(kept.size());
      kept.push_back(point);
    }
    return static_cast<std::uint32_t>(slot);
  }

 private:
  std::vector<std::int32_t> m_table;
  std::unordered_map<int, std::int32_t> m_map;
};

// What one face contributes, or an empty result with the reason counted.
struct FaceParts {
  std::vector<float> positions;
  std::vector<float> normals;
  std::vector<std::uint32_t> triangles;
};

// What reading a face needs, kept from face to face of a body so that its
// blocks are allocated once per body rather than once per face.
struct FaceScratch {
  FaceParts parts;
  std::vector<std::array<int, 3>> triangles;
  std::vector<int> kept;  // the face's point numbers, in first-use order
};

struct FaceProblems {
  qelt_io::FaceTriangleCounts read;  // what the face reader left out
  long long nonFinite = 0;           // triangles touching a point that is not IsShowablePoint
};

// Keeps the triangles that draw something (showable, three distinct points),
// their points compacted in first-use order into `kept` (point numbers).
void KeepDrawnTriangles(const qelt_io::FaceBlocks& blocks, const std::vector<std::array<int, 3>>& triangles,
                        FaceProblems& problems, FaceParts& parts, std::vector<int>& kept) {
  // Faces may share one large points array, so the lookup is a table only
  // when the face uses a good part of the array, else a hash map: the work
  // stays in proportion to the face, not to the array.
  PointRemap remap(blocks.pointCount, 3 * triangles.size());
  const float* points = blocks.points;
  parts.triangles.reserve(3 * triangles.size());
  for (const auto& p : triangles) {
    if (!IsShowablePoint(points + 3 * p[0]) || !IsShowablePoint(points + 3 * p[1]) ||
        !IsShowablePoint(points + 3 * p[2])) {
      ++problems.nonFinite;
      continue;
    }
    if (p[0] == p[1] || p[1] == p[2] || p[0] == p[2]) {
      continue;  // strips restart through repeated points; nothing to draw
    }
    for (int k = 0; k < 3; ++k) {
      parts.triangles.push_back(remap.Index(p[k], kept));
    }
  }
  parts.positions.reserve(3 * kept.size());
  for (int point : kept) {
    parts.positions.insert(parts.positions.end(), points + 3 * point, points + 3 * point + 3);
  }
}

// The area-weighted normal of the triangles around each kept point, for the
// points whose normal is not `given`.
void AddComputedNormals(const std::vector<bool>& given, FaceParts& parts) {
  std::vector<double> sums(parts.positions.size(), 0.0);
  for (std::size_t t = 0; t < parts.triangles.size(); t += 3) {
    const float* a = &parts.positions[3 * parts.triangles[t]];
    const float* b = &parts.positions[3 * parts.triangles[t + 1]];
    const float* c = &parts.positions[3 * parts.triangles[t + 2]];
    const double u[3] = {double(b[0]) - a[0], double(b[1]) - a[1], double(b[2]) - a[2]};
    const double w[3] = {double(c[0]) - a[0], double(c[1]) - a[1], double(c[2]) - a[2]};
    const double n[3] = {u[1] * w[2] - u[2] * w[1], u[2] * w[0] - u[0] * w[2], u[0] * w[1] - u[1] * w[0]};
    for (int k = 0; k < 3; ++k) {
      for (int j = 0; j < 3; ++j) {
        sums[3 * parts.triangles[t + k] + j] += n[j];
      }
    }
  }
  for (std::size_t v = 0; v < given.size(); ++v) {
    if (given[v]) {
      continue;
    }
    float n[3] = {static_cast<float>(sums[3 * v]), static_cast<float>(sums[3 * v + 1]),
                  static_cast<float>(sums[3 * v + 2])};
    if (!IsUsableNormal(n)) {
      n[0] = 0.0f, n[1] = 0.0f, n[2] = 1.0f;  // a point of zero-area triangles only
    }
    Normalize(n);
    std::copy(n, n + 3, &parts.normals[3 * v]);
  }
}

// Normals as given where they are usable, else computed.
void AddNormals(const qelt_io::FaceBlocks& blocks, const std::vector<int>& kept, FaceParts& parts) {
  parts.normals.assign(parts.positions.size(), 0.0f);
  std::vector<bool> given(kept.size(), false);
  bool missing = false;
  for (std::size_t v = 0; v < kept.size(); ++v) {
    const float* normal = blocks.normals != nullptr ? blocks.normals + 3 * kept[v] : nullptr;
    if (normal != nullptr && IsUsableNormal(normal)) {
      std::copy(normal, normal + 3, &parts.normals[3 * v]);
      Normalize(&parts.normals[3 * v]);
      given[v] = true;
    } else {
      missing = true;
    }
  }
  if (missing) {
    AddComputedNormals(given, parts);
  }
}

// The face's parts, in `scratch` (what it held before is dropped).
const FaceParts& ReadFace(const QELTVisualizationMesh* face, FaceProblems& problems, FaceScratch& scratch) {
  FaceParts& parts = scratch.parts;
  parts.positions.clear();
  parts.normals.clear();
  parts.triangles.clear();
  scratch.triangles.clear();
  scratch.kept.clear();
  qelt_io::FaceBlocks blocks;
  if (!qelt_io::ReadFaceBlocks(*face, blocks)) {
    return parts;
  }
  qelt_io::ReadFaceTriangles(blocks, scratch.triangles, problems.read);
  KeepDrawnTriangles(blocks, scratch.triangles, problems, parts, scratch.kept);
  AddNormals(blocks, scratch.kept, parts);
  return parts;
}

void Report(Warnings& warnings, const std::string& nodePath, long long count, const std::string& what) {
  if (count > 0) {
    warnings.Add(nodePath, std::to_string(count) + " " + what);
  }
}

// The segments of one polyline as point numbers, by the line formats of
// io/common (closed formats join the last point to the first).
struct LineProblems {
  int badIndices = 0;
  int nonFinite = 0;
  int empty = 0;
};

struct Polyline {
  const float* block = nullptr;
  std::vector<std::pair<int, int>> segments;
  std::optional<Rgba> colour;
};

Polyline ReadPolyline(QELTVisualizationWire* wire, LineProblems& problems) {
  Polyline line;
  qelt_io::WireBlocks blocks;
  if (wire == nullptr || !qelt_io::ReadWireBlocks(*wire, blocks)) {
    ++problems.empty;
    return line;
  }
  line.block = blocks.points;
  line.colour = ReadColour(blocks.color);
  std::vector<int> points;
  points.reserve(static_cast<std::size_t>(blocks.indexCount));
  for (int i = 0; i < blocks.indexCount; ++i) {
    const int p = PointNumber(blocks.indices[i], blocks.pointCount);
    if (p < 0) {
      ++problems.badIndices;
      points.push_back(-1);
    } else if (!IsShowablePoint(line.block + 3 * p)) {
      ++problems.nonFinite;
      points.push_back(-1);
    } else {
      points.push_back(p);
    }
  }
  auto add = [&](int a, int b) {
    if (a >= 0 && b >= 0 && a != b) {
      line.segments.emplace_back(a, b);
    }
  };
  for (std::size_t i = 0; i + 1 < points.size(); ++i) {
    add(points[i], points[i + 1]);
  }
  if (qelt_io::IsClosedLineFormat(blocks.format) && points.size() > 2) {
    add(points.back(), points.front());
  }
  if (line.segments.empty()) {
    ++problems.empty;
  }
  return line;
}

void ReportLines(Warnings& warnings, const std::string& nodePath, const LineProblems& problems, const char* what) {
  Report(warnings, nodePath, problems.badIndices, std::string(what) + " indices outside the points block skipped");
  Report(warnings, nodePath, problems.nonFinite, std::string(what) + " indices of non-finite points or points beyond 1e15 skipped");
  Report(warnings, nodePath, problems.empty, std::string(what) + "s without a segment to draw skipped");
}

}  // namespace

GltfMeshes::GltfMeshes(tinygltf::Model& model, GltfBuffers& buffers, Warnings& warnings, bool featureEdges)
    : m_model(model), m_buffers(buffers), m_warnings(warnings), m_featureEdges(featureEdges) {}

int GltfMeshes::NodeMesh(const NodeBodies& bodies, const std::optional<Rgba>& inherited,
                         const std::string& nodePath) {
  const CacheKey key{bodies.mesh, bodies.wire, bodies.points, bodies.pmi, inherited};
  auto cached = m_cache.find(key);
  if (cached != m_cache.end()) {
    return cached->second;
  }
  Builder builder(m_buffers);
  std::string name;
  auto named = [&name](const QELTVisualizationBody* body) {
    const std::string own = BodyName(body);
    if (!own.empty()) {
      name += (name.empty() ? "" : " + ") + own;
    }
  };
  if (bodies.mesh != nullptr) {
    named(bodies.mesh);
    AddMeshBody(builder, bodies.mesh, inherited, nodePath);
  }
  if (const QELTVisualizationWireBody* wires = bodies.wire) {
    named(wires);
    int count = 0;
    wires->GetWireCount(count);
    AddLines(builder, count, [wires](int i) {
      QELTVisualizationWire* wire = nullptr;
      wires->GetWire(i, wire);
      return wire;
    }, {MaterialKind::Wire, kDefaultEdge, "wire body"}, inherited, nodePath);
  }
  if (bodies.points != nullptr) {
    named(bodies.points);
    AddPointBody(builder, bodies.points, inherited, nodePath);
  }
  int pmiWires = 0;
  if (const QELTVisualizationPMIBody* pmi = bodies.pmi; pmi != nullptr && pmi->GetWireCount(pmiWires).IsSuccess() &&
                                                        pmiWires > 0) {
    named(pmi);
    AddLines(builder, pmiWires, [pmi](int i) {
      QELTVisualizationWire* wire = nullptr;
      pmi->GetWire(i, wire);
      return wire;
    }, {MaterialKind::Pmi, kDefaultPmi, "PMI body"}, inherited, nodePath);
  }
  std::vector<tinygltf::Primitive> primitives = builder.Primitives();
  int index = -1;
  if (!primitives.empty()) {
    tinygltf::Mesh mesh;
    mesh.name = name;
    mesh.primitives = std::move(primitives);
    if (!builder.Faces().empty()) {
      mesh.extras = FaceRangesExtras(builder.Faces());
    }
    m_model.meshes.push_back(std::move(mesh));
    // By glTF mesh index: meshes made elsewhere (the text geometry) take slots too.
    m_bounds.resize(m_model.meshes.size());
    m_bounds.back() = builder.Bounds();
    index = static_cast<int>(m_model.meshes.size()) - 1;
  }
  m_cache.emplace(key, index);
  return index;
}

void GltfMeshes::AddMeshBody(Builder& builder, const QELTVisualizationMeshBody* body,
                             const std::optional<Rgba>& inherited, const std::string& nodePath) {
  const int piecesBefore = builder.Pieces();
  int faceCount = 0;
  body->GetFaceCount(faceCount);
  FaceProblems problems;
  int emptyFaces = 0;
  int edgeCount = 0;
  body->GetEdgeCount(edgeCount);
  // A body without edges gets the edges where its faces fold or end.
  const bool features = m_featureEdges && edgeCount == 0;
  FeatureEdges folds;
  FaceScratch scratch;
  for (int i = 0; i < faceCount; ++i) {
    QELTVisualizationMesh* face = nullptr;
    if (!body->GetFace(i, face).IsSuccess() || face == nullptr) {
      ++emptyFaces;
      continue;
    }
    const FaceParts& parts = ReadFace(face, problems, scratch);
    if (parts.triangles.empty()) {
      ++emptyFaces;
      continue;
    }
    QELTVisualizationTessellationArray* tessellation = nullptr;
    QELTVisualizationColor* colour = nullptr;
    face->GetMeshDefinition(tessellation, colour);
    bool solid = false;
    const bool doubleSided = !(face->GetSolid(solid).IsSuccess() && solid);
    const int material = m_buffers.Material(MaterialKind::Face, Pick(ReadColour(colour), inherited, kDefaultFace),
                                            doubleSided);
    builder.AddFace(material, parts.positions, parts.normals, parts.triangles, FaceEntity(*face));
    if (features) folds.AddFace(parts.positions, parts.triangles);
  }
  Report(m_warnings, nodePath, problems.read.badIndices, "triangles with indices outside the points block skipped");
  Report(m_warnings, nodePath, problems.nonFinite, "triangles with non-finite coordinates or coordinates beyond 1e15 skipped");
  Report(m_warnings, nodePath, problems.read.unknownFormats, "tessellation groups of an unknown format skipped");
  Report(m_warnings, nodePath, problems.read.unreadGroups, "tessellation groups that cannot be read skipped");
  Report(m_warnings, nodePath, emptyFaces, "faces without a triangle to draw skipped");

  if (features) {
    const float* block = builder.Own(folds.Segments());
    std::vector<std::pair<int, int>> pairs(builder.OwnedSize() / 6);
    for (std::size_t k = 0; k < pairs.size(); ++k) {
      pairs[k] = {static_cast<int>(2 * k), static_cast<int>(2 * k + 1)};
    }
    if (!pairs.empty()) {
      builder.AddSegments(m_buffers.Material(MaterialKind::Edge, kDefaultEdge, false), block, pairs);
    }
  }
  LineProblems lineProblems;
  for (int i = 0; i < edgeCount; ++i) {
    QELTVisualizationWire* edge = nullptr;
    body->GetEdge(i, edge);
    Polyline line = ReadPolyline(edge, lineProblems);
    if (!line.segments.empty()) {
      // Edges do not take the attribute colour: they would vanish in the faces.
      builder.AddSegments(m_buffers.Material(MaterialKind::Edge, Pick(line.colour, std::nullopt, kDefaultEdge), false),
                          line.block, line.segments);
    }
  }
  ReportLines(m_warnings, nodePath, lineProblems, "edge");
  if (builder.Pieces() == piecesBefore) {
    m_warnings.Add(nodePath, "mesh body has nothing glTF can draw; written without it");
  }
}

void GltfMeshes::AddLines(Builder& builder, int count, const std::function<QELTVisualizationWire*(int)>& wireAt,
                          const LineStyle& style, const std::optional<Rgba>& inherited, const std::string& nodePath) {
  const int piecesBefore = builder.Pieces();
  LineProblems problems;
  for (int i = 0; i < count; ++i) {
    Polyline line = ReadPolyline(wireAt(i), problems);
    if (!line.segments.empty()) {
      builder.AddSegments(m_buffers.Material(style.kind, Pick(line.colour, inherited, style.fallback), false),
                          line.block, line.segments);
    }
  }
  ReportLines(m_warnings, nodePath, problems, style.kind == MaterialKind::Pmi ? "PMI wire" : "wire");
  if (builder.Pieces() == piecesBefore) {
    m_warnings.Add(nodePath, std::string(style.what) + " has nothing glTF can draw; written without it");
  }
}

void GltfMeshes::AddPointBody(Builder& builder, QELTVisualizationPointBody* body,
                              const std::optional<Rgba>& inherited, const std::string& nodePath) {
  const int piecesBefore = builder.Pieces();
  int count = 0;
  body->GetPointSetCount(count);
  int badIndices = 0, nonFinite = 0;
  for (int i = 0; i < count; ++i) {
    QELTVisualizationPoints* pointSet = nullptr;
    QELTVisualizationPointsArray* pointArray = nullptr;
    const float* block = nullptr;
    int pointCount = 0;
    const int* indices = nullptr;
    int indexCount = 0;
    QELTVisualizationColor* colour = nullptr;
    QELTVisualizationPoints::QELTVisualizationMarkerStyle style{};
    if (!body->GetPointSet(i, pointSet).IsSuccess() || pointSet == nullptr ||
        !pointSet->GetPoints(pointArray).IsSuccess() || !pointArray->GetPoints(block, pointCount).IsSuccess()) {
      continue;
    }
    // The answer also reports a missing colour; the indices are what count.
    pointSet->GetPointData(indices, indexCount, colour, style);
    if (indices == nullptr) {
      continue;
    }
    std::vector<float> positions;
    for (int k = 0; k < indexCount; ++k) {
      const int p = PointNumber(indices[k], pointCount);
      if (p < 0) {
        ++badIndices;
      } else if (!IsShowablePoint(block + 3 * p)) {
        ++nonFinite;
      } else {
        positions.insert(positions.end(), block + 3 * p, block + 3 * p + 3);
      }
    }
    if (!positions.empty()) {
      builder.AddPoints(
          m_buffers.Material(MaterialKind::Points, Pick(ReadColour(colour), inherited, kDefaultEdge), false),
          positions);
    }
  }
  Report(m_warnings, nodePath, badIndices, "point indices outside the points block skipped");
  Report(m_warnings, nodePath, nonFinite, "points with non-finite coordinates or coordinates beyond 1e15 skipped");
  if (builder.Pieces() == piecesBefore) {
    m_warnings.Add(nodePath, "point body has nothing glTF can draw; written without it");
  }
}

}  // namespace qelt_gltf
