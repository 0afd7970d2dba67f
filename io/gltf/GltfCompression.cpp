#include "GltfCompression.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <map>
#include <set>
#include <stdexcept>
#include <unordered_map>
#include <vector>

#include <meshoptimizer.h>
#include <nlohmann/json.hpp>

namespace qelt_gltf {

namespace {

using Json = nlohmann::json;

constexpr std::uint32_t kGlbMagic = 0x46546C67;  // "glTF"
constexpr std::uint32_t kJsonChunk = 0x4E4F534A;
constexpr std::uint32_t kBinChunk = 0x004E4942;
constexpr int kFloat = 5126, kByte = 5120, kUnsignedShort = 5123, kUnsignedInt = 5125;
constexpr int kArrayBuffer = 34962, kElementArrayBuffer = 34963;
constexpr int kTriangles = 4;
constexpr int kPositionBits = 14;
constexpr double kPositionSteps = (1 << kPositionBits) - 1;
const char* const kMeshopt = "EXT_meshopt_compression";
const char* const kQuantization = "KHR_mesh_quantization";

// What is wrong with the input; CompressGlb turns it into its error.
class BadGlb : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

std::uint32_t Read32(const std::string& bytes, std::size_t at) {
  std::uint32_t value = 0;
  std::memcpy(&value, bytes.data() + at, sizeof value);
  return value;
}

void Append32(std::string& bytes, std::uint32_t value) { bytes.append(reinterpret_cast<const char*>(&value), 4); }

void Pad(std::string& bytes, char with) {
  while (bytes.size() % 4 != 0) bytes += with;
}

struct Glb {
  Json json;
  std::string bin;
};

Glb ParseGlb(const std::string& glb) {
  if (glb.size() < 20 || Read32(glb, 0) != kGlbMagic || Read32(glb, 4) != 2 || Read32(glb, 8) > glb.size()) {
    throw BadGlb("not a glTF 2.0 binary");
  }
  const std::uint32_t jsonLength = Read32(glb, 12);
  if (Read32(glb, 16) != kJsonChunk || 20ull + jsonLength > glb.size()) throw BadGlb("no JSON chunk");
  Glb parsed;
  parsed.json = Json::parse(glb.begin() + 20, glb.begin() + 20 + jsonLength);
  const std::size_t bin = 20 + jsonLength;
  if (bin + 8 <= glb.size() && Read32(glb, bin + 4) == kBinChunk) {
    const std::uint32_t binLength = Read32(glb, bin);
    if (bin + 8 + binLength > glb.size()) throw BadGlb("the BIN chunk runs past the file");
    parsed.bin = glb.substr(bin + 8, binLength);
  }
  return parsed;
}

std::string WriteGlb(const Json& json, std::string bin) {
  std::string text = json.dump();
  Pad(text, ' ');
  Pad(bin, '\0');
  std::string out;
  Append32(out, kGlbMagic);
  Append32(out, 2);
  Append32(out, static_cast<std::uint32_t>(12 + 8 + text.size() + (bin.empty() ? 0 : 8 + bin.size())));
  Append32(out, static_cast<std::uint32_t>(text.size()));
  Append32(out, kJsonChunk);
  out += text;
  if (!bin.empty()) {
    Append32(out, static_cast<std::uint32_t>(bin.size()));
    Append32(out, kBinChunk);
    out += bin;
  }
  return out;
}

// The streams of one kind (positions, normals, triangle indices, other
// indices of one size), concatenated into one buffer view and encoded as one.
struct Group {
  std::string decoded;
  std::size_t stride = 0;
  const char* mode = "";
  std::vector<int> accessors;  // the accessors that read from it
};

// Reads accessors out of the BIN chunk and keeps the new bytes of each view.
class Compressor {
 public:
  explicit Compressor(Glb& glb) : m_json(glb.json), m_bin(glb.bin) {}

  void Run() {
    CountViewUses();
    FindGrid();
    Json& meshes = Array("meshes");
    for (std::size_t m = 0; m < meshes.size(); ++m) {
      if (!Quantizable(meshes[m])) continue;
      Json& primitives = meshes[m]["primitives"];
      const std::vector<Segments> segments = TriangleSegments(meshes[m], primitives.size());
      for (std::size_t p = 0; p < primitives.size(); ++p) Primitive(primitives[p], segments[p]);
      m_gridMeshes.insert(static_cast<int>(m));
    }
    if (m_gridMeshes.empty()) return;
    MoveMeshesToGridNodes();
    WriteBuffers();
    for (const char* key : {"extensionsUsed", "extensionsRequired"}) {
      Json& list = m_json[key];
      if (!list.is_array()) list = Json::array();
      for (const char* name : {kMeshopt, kQuantization}) {
        if (std::find(list.begin(), list.end(), name) == list.end()) list.push_back(name);
      }
    }
  }

  // False when no mesh could be quantized: the file is best left as it was.
  bool Changed() const { return !m_gridMeshes.empty(); }
  std::string TakeBin() { return std::move(m_out); }

 private:
  Json& Array(const char* key) {
    Json& value = m_json[key];
    if (!value.is_array()) value = Json::array();
    return value;
  }

  // How many accessors use each buffer view: only a view of one accessor is rewritten.
  void CountViewUses() {
    for (const Json& accessor : Array("accessors")) {
      if (accessor.contains("bufferView")) ++m_viewUses[accessor["bufferView"].get<int>()];
      if (accessor.contains("sparse")) m_sparse = true;
    }
    for (const Json& buffer : Array("buffers")) {
      if (buffer.contains("uri")) throw BadGlb("a buffer outside the BIN chunk");
    }
    if (Array("buffers").size() > 1) throw BadGlb("more than one buffer");
  }

  struct Stream {
    const unsigned char* data = nullptr;
    std::size_t stride = 0, count = 0;
    int view = -1;
    int componentType = 0;
    bool exclusive = false;  // its view serves this accessor alone
  };

  Stream Accessor(int index, int componentSize, int components) {
    Json& accessors = Array("accessors");
    if (index < 0 || static_cast<std::size_t>(index) >= accessors.size()) throw BadGlb("an accessor index out of range");
    const Json& accessor = accessors[index];
    Stream stream;
    if (!accessor.contains("bufferView")) return stream;
    stream.view = accessor["bufferView"].get<int>();
    const Json& views = Array("bufferViews");
    if (stream.view < 0 || static_cast<std::size_t>(stream.view) >= views.size()) throw BadGlb("a view out of range");
    const Json& view = views[stream.view];
    stream.componentType = accessor.value("componentType", 0);
    stream.count = accessor.value("count", std::size_t(0));
    const std::size_t element = static_cast<std::size_t>(componentSize) * components;
    stream.stride = view.value("byteStride", element);
    const std::size_t start = view.value("byteOffset", std::size_t(0)) + accessor.value("byteOffset", std::size_t(0));
    const std::size_t end = view.value("byteOffset", std::size_t(0)) + view.value("byteLength", std::size_t(0));
    if (stream.count > 0 && (end > m_bin.size() || start + (stream.count - 1) * stream.stride + element > end)) {
      throw BadGlb("an accessor runs past its buffer view");
    }
    stream.data = reinterpret_cast<const unsigned char*>(m_bin.data()) + start;
    stream.exclusive = m_viewUses[stream.view] == 1 && !m_sparse;
    return stream;
  }

  static std::vector<float> Floats(const Stream& stream) {
    std::vector<float> values(3 * stream.count);
    for (std::size_t v = 0; v < stream.count; ++v) std::memcpy(&values[3 * v], stream.data + v * stream.stride, 12);
    return values;
  }

  std::vector<std::uint32_t> Indices(const Stream& stream) const {
    std::vector<std::uint32_t> values(stream.count);
    for (std::size_t i = 0; i < stream.count; ++i) {
      if (stream.componentType == kUnsignedInt) {
        std::memcpy(&values[i], stream.data + i * stream.stride, 4);
      } else if (stream.componentType == kUnsignedShort) {
        std::uint16_t value = 0;
        std::memcpy(&value, stream.data + i * stream.stride, 2);
        values[i] = value;
      } else {
        values[i] = stream.data[i * stream.stride];
      }
    }
    return values;
  }

  static bool IsFloatVec3(const Json& accessor) {
    return accessor.value("componentType", 0) == kFloat && accessor.value("type", std::string()) == "VEC3";
  }

  // One grid for every position of the file, so that the model keeps its
  // precision relative to its own size.
  void FindGrid() {
    float low[3] = {std::numeric_limits<float>::max(), std::numeric_limits<float>::max(),
                    std::numeric_limits<float>::max()};
    float high[3] = {-low[0], -low[1], -low[2]};
    for (Json& mesh : Array("meshes")) {
      for (Json& primitive : mesh["primitives"]) {
        if (!primitive["attributes"].contains("POSITION")) continue;
        const int index = primitive["attributes"]["POSITION"].get<int>();
        if (!IsFloatVec3(Array("accessors")[index])) continue;
        const std::vector<float> xyz = Floats(Accessor(index, 4, 3));
        for (std::size_t k = 0; k < xyz.size(); ++k) {
          low[k % 3] = std::min(low[k % 3], xyz[k]);
          high[k % 3] = std::max(high[k % 3], xyz[k]);
        }
      }
    }
    double extent = 0;
    for (int k = 0; k < 3; ++k) extent = std::max(extent, double(high[k]) - double(low[k]));
    // The power of two at or above extent / (2^14 - 1): short to write, the
    // model spans at most 2^14 steps (within 16 bits with the origin rounded
    // down), and a point moves by at most extent / (2^14 - 1).
    m_step = extent > 0 && std::isfinite(extent) ? std::exp2(std::ceil(std::log2(extent / kPositionSteps))) : 1.0;
    for (int k = 0; k < 3; ++k) m_origin[k] = low[k] <= high[k] ? std::floor(low[k] / m_step) * m_step : 0.0;
  }

  // Where a primitive's triangles may be reordered: within each segment
  // (first triangle, triangles) only. A mesh's extras may name triangles by
  // position: the writer's face ranges ({"qelt": "faces", "faces":
  // [primitive, runs, entity step, triangles, ...]}) keep each run's
  // triangles in it, any other extras keep every triangle where it is (no
  // segment).
  using Segments = std::vector<std::pair<std::size_t, std::size_t>>;

  static std::vector<Segments> TriangleSegments(const Json& mesh, std::size_t primitives) {
    const Segments whole{{0, std::numeric_limits<std::size_t>::max()}};
    if (!mesh.contains("extras")) return std::vector<Segments>(primitives, whole);
    std::vector<Segments> segments(primitives);
    const Json& extras = mesh["extras"];
    if (!extras.is_object() || extras.size() != 2 || extras.value("qelt", std::string()) != "faces" ||
        !extras.contains("faces") || !extras["faces"].is_array()) {
      return segments;
    }
    const Json& list = extras["faces"];
    auto count = [&](std::size_t at) { return at < list.size() && list[at].is_number_unsigned(); };
    for (std::size_t at = 0; at < list.size();) {
      if (!count(at) || !count(at + 1)) return std::vector<Segments>(primitives);
      const std::size_t primitive = list[at].get<std::size_t>(), runs = list[at + 1].get<std::size_t>();
      at += 2;
      std::size_t first = 0;
      for (std::size_t r = 0; r < runs; ++r, at += 2) {
        if (!count(at + 1)) return std::vector<Segments>(primitives);
        const std::size_t triangles = list[at + 1].get<std::size_t>();
        if (primitive < primitives) segments[primitive].emplace_back(first, triangles);
        first += triangles;
      }
    }
    return segments;
  }

  // A mesh goes onto the grid when every primitive's positions are float
  // VEC3 in a view of their own (the grid node scales all of them).
  bool Quantizable(Json& mesh) {
    if (!mesh.contains("primitives") || !mesh["primitives"].is_array() || mesh["primitives"].empty()) return false;
    for (Json& primitive : mesh["primitives"]) {
      const Json& attributes = primitive["attributes"];
      if (!attributes.contains("POSITION") || primitive.contains("targets")) return false;
      const int index = attributes["POSITION"].get<int>();
      if (!IsFloatVec3(Array("accessors")[index])) return false;
      const Stream positions = Accessor(index, 4, 3);
      if (!positions.exclusive || positions.count == 0) return false;
    }
    return true;
  }

  // Quantizes and encodes one primitive of a mesh that Quantizable accepted.
  void Primitive(Json& primitive, const Segments& segments) {
    Json& attributes = primitive["attributes"];
    const int positionIndex = attributes["POSITION"].get<int>();
    const Stream positions = Accessor(positionIndex, 4, 3);
    int normalIndex = -1;
    Stream normals;
    if (attributes.contains("NORMAL") && IsFloatVec3(Array("accessors")[attributes["NORMAL"].get<int>()])) {
      normalIndex = attributes["NORMAL"].get<int>();
      normals = Accessor(normalIndex, 4, 3);
      if (!normals.exclusive || normals.count != positions.count) normalIndex = -1;
    }
    std::vector<float> xyz = Floats(positions);
    std::vector<float> normal = normalIndex >= 0 ? Floats(normals) : std::vector<float>();
    int indexAccessor = primitive.contains("indices") ? primitive["indices"].get<int>() : -1;
    Stream indexStream;
    std::vector<std::uint32_t> indices;
    if (indexAccessor >= 0) {
      const int type = Array("accessors")[indexAccessor].value("componentType", 0);
      indexStream = Accessor(indexAccessor, type == kUnsignedInt ? 4 : type == kUnsignedShort ? 2 : 1, 1);
      indices = Indices(indexStream);
      for (std::uint32_t index : indices) {
        if (index >= positions.count) throw BadGlb("an index past its vertices");
      }
    }
    const bool onlyTheseAttributes = attributes.size() == (normalIndex >= 0 ? 2u : 1u);
    Vertices vertices{QuantizePositions(xyz), normalIndex >= 0 ? QuantizeNormals(normal) : std::vector<std::int8_t>()};
    if (indexStream.exclusive && onlyTheseAttributes) {
      Weld(indices, vertices);
      if (primitive.value("mode", kTriangles) == kTriangles && indices.size() % 3 == 0) {
        for (const auto& [first, count] : segments) OptimizeTriangles(indices, first, count);
      }
      OrderVerticesByFirstUse(indices, vertices);
    }
    WritePositions(positionIndex, vertices.positions);
    if (normalIndex >= 0) WriteNormals(normalIndex, vertices.normals);
    if (indexAccessor >= 0 && indexStream.exclusive) {
      EncodeIndices(indexAccessor, indices, vertices.Count(), primitive.value("mode", kTriangles));
    }
    // Triangles are the stated default: the mode says nothing a reader needs.
    if (primitive.value("mode", kTriangles) == kTriangles) primitive.erase("mode");
  }

  // A primitive's quantized vertices, four values each (the fourth pads the
  // stride to a multiple of four bytes).
  struct Vertices {
    std::vector<std::uint16_t> positions;
    std::vector<std::int8_t> normals;  // empty without normals
    std::size_t Count() const { return positions.size() / 4; }
  };

  // Moves vertex v to remap[v] (several may land on one) and renumbers the indices.
  static void Remap(const std::vector<std::uint32_t>& remap, std::size_t count, std::vector<std::uint32_t>& indices,
                    Vertices& vertices) {
    for (std::uint32_t& index : indices) index = remap[index];
    std::vector<std::uint16_t> positions(4 * count);
    std::vector<std::int8_t> normals(vertices.normals.empty() ? 0 : 4 * count);
    for (std::size_t v = 0; v < remap.size(); ++v) {
      std::memcpy(&positions[4 * remap[v]], &vertices.positions[4 * v], 8);
      if (!normals.empty()) std::memcpy(&normals[4 * remap[v]], &vertices.normals[4 * v], 4);
    }
    vertices.positions.swap(positions);
    vertices.normals.swap(normals);
  }

  // Vertices that quantization made equal become one.
  static void Weld(std::vector<std::uint32_t>& indices, Vertices& vertices) {
    // The key holds all 72 bits: 48 of position, 24 of normal.
    struct Key {
      std::uint64_t position;
      std::uint32_t normal;
      bool operator==(const Key& other) const { return position == other.position && normal == other.normal; }
    };
    struct KeyHash {
      std::size_t operator()(const Key& key) const {
        return std::hash<std::uint64_t>()(key.position * 0x9E3779B97F4A7C15ull ^ key.normal);
      }
    };
    std::unordered_map<Key, std::uint32_t, KeyHash> first(2 * vertices.Count());
    std::vector<std::uint32_t> remap(vertices.Count());
    for (std::size_t v = 0; v < remap.size(); ++v) {
      Key key{0, 0};
      std::memcpy(&key.position, &vertices.positions[4 * v], 6);
      if (!vertices.normals.empty()) std::memcpy(&key.normal, &vertices.normals[4 * v], 3);
      remap[v] = first.emplace(key, static_cast<std::uint32_t>(first.size())).first->second;
    }
    if (first.size() < remap.size()) Remap(remap, first.size(), indices, vertices);
  }

  // The `count` triangles from `first` on in vertex-cache order, numbered
  // locally so the work is that of the segment, not of the whole primitive.
  static void OptimizeTriangles(std::vector<std::uint32_t>& indices, std::size_t first, std::size_t count) {
    const std::size_t begin = std::min(indices.size(), 3 * first);
    const std::size_t end = std::min(indices.size(), count > indices.size() ? indices.size() : begin + 3 * count);
    if (end - begin < 6) return;
    std::unordered_map<std::uint32_t, std::uint32_t> local;
    std::vector<std::uint32_t> global, segment(indices.begin() + begin, indices.begin() + end);
    for (std::uint32_t& index : segment) {
      const auto inserted = local.emplace(index, static_cast<std::uint32_t>(global.size()));
      if (inserted.second) global.push_back(index);
      index = inserted.first->second;
    }
    meshopt_optimizeVertexCache(segment.data(), segment.data(), segment.size(), global.size());
    for (std::size_t i = 0; i < segment.size(); ++i) indices[begin + i] = global[segment[i]];
  }

  // Vertices in the order they are first used: consecutive vertices are
  // then close, and the encoded stream is smaller.
  static void OrderVerticesByFirstUse(std::vector<std::uint32_t>& indices, Vertices& vertices) {
    const std::size_t count = vertices.Count();
    std::vector<std::uint32_t> remap(count, ~0u);
    std::uint32_t kept = 0;
    for (std::uint32_t index : indices) {
      if (remap[index] == ~0u) remap[index] = kept++;
    }
    if (kept == count) Remap(remap, count, indices, vertices);  // else a vertex no primitive uses: keep the order
  }

  std::vector<std::uint16_t> QuantizePositions(const std::vector<float>& xyz) const {
    const std::size_t count = xyz.size() / 3;
    std::vector<std::uint16_t> quantized(4 * count, 0);
    for (std::size_t v = 0; v < count; ++v) {
      for (int k = 0; k < 3; ++k) {
        const double steps = std::round((double(xyz[3 * v + k]) - m_origin[k]) / m_step);
        quantized[4 * v + k] =
            static_cast<std::uint16_t>(std::min(65535.0, std::max(0.0, std::isfinite(steps) ? steps : 0.0)));
      }
    }
    return quantized;
  }

  static std::vector<std::int8_t> QuantizeNormals(const std::vector<float>& normal) {
    const std::size_t count = normal.size() / 3;
    std::vector<std::int8_t> quantized(4 * count, 0);
    for (std::size_t v = 0; v < count; ++v) {
      for (int k = 0; k < 3; ++k) {
        const float n = std::isfinite(normal[3 * v + k]) ? std::max(-1.0f, std::min(1.0f, normal[3 * v + k])) : 0.0f;
        quantized[4 * v + k] = static_cast<std::int8_t>(std::lround(n * 127.0f));
      }
    }
    return quantized;
  }

  void WritePositions(int accessorIndex, const std::vector<std::uint16_t>& quantized) {
    int low[3] = {65535, 65535, 65535}, high[3] = {0, 0, 0};
    for (std::size_t i = 0; i < quantized.size(); ++i) {
      if (i % 4 == 3) continue;
      low[i % 4] = std::min<int>(low[i % 4], quantized[i]);
      high[i % 4] = std::max<int>(high[i % 4], quantized[i]);
    }
    Json& accessor = Array("accessors")[accessorIndex];
    accessor["componentType"] = kUnsignedShort;
    accessor["count"] = quantized.size() / 4;
    accessor["min"] = {low[0], low[1], low[2]};
    accessor["max"] = {high[0], high[1], high[2]};
    accessor.erase("normalized");
    AddToGroup(accessorIndex, "ATTRIBUTES", 8, quantized.data(), 2 * quantized.size());
  }

  void WriteNormals(int accessorIndex, const std::vector<std::int8_t>& quantized) {
    Json& accessor = Array("accessors")[accessorIndex];
    accessor["componentType"] = kByte;
    accessor["normalized"] = true;
    accessor["count"] = quantized.size() / 4;
    accessor.erase("min");
    accessor.erase("max");
    AddToGroup(accessorIndex, "ATTRIBUTES", 4, quantized.data(), quantized.size());
  }

  // Appends the accessor's decoded bytes to the group of its kind; the
  // accessor reads them from that group's view at its offset.
  void AddToGroup(int accessorIndex, const char* mode, std::size_t stride, const void* data, std::size_t bytes) {
    Group& group = m_groups[{mode, stride}];
    group.mode = mode;
    group.stride = stride;
    Json& accessor = Array("accessors")[accessorIndex];
    accessor.erase("byteOffset");
    if (!group.decoded.empty()) accessor["byteOffset"] = group.decoded.size();
    group.decoded.append(static_cast<const char*>(data), bytes);
    group.accessors.push_back(accessorIndex);
  }

  void EncodeIndices(int accessorIndex, std::vector<std::uint32_t>& indices, std::size_t vertices, int mode) {
    Json& accessor = Array("accessors")[accessorIndex];
    if (accessor.value("componentType", 0) != kUnsignedInt) accessor["componentType"] = kUnsignedShort;
    const bool wide = accessor["componentType"].get<int>() == kUnsignedInt;
    if (!wide && vertices > 65536) throw BadGlb("16-bit indices past 65535");
    const char* kind = mode == kTriangles && indices.size() % 3 == 0 ? "TRIANGLES" : "INDICES";
    if (wide) {
      AddToGroup(accessorIndex, kind, 4, indices.data(), 4 * indices.size());
      return;
    }
    const std::vector<std::uint16_t> narrow(indices.begin(), indices.end());
    AddToGroup(accessorIndex, kind, 2, narrow.data(), 2 * narrow.size());
  }

  static std::string Encode(const Group& group) {
    std::string out;
    const std::size_t count = group.decoded.size() / group.stride;
    const auto* data = reinterpret_cast<const unsigned char*>(group.decoded.data());
    std::vector<std::uint32_t> indices;
    if (std::strcmp(group.mode, "ATTRIBUTES") == 0) {
      out.resize(meshopt_encodeVertexBufferBound(count, group.stride));
      out.resize(meshopt_encodeVertexBuffer(reinterpret_cast<unsigned char*>(&out[0]), out.size(), data, count,
                                            group.stride));
      return out;
    }
    indices.resize(count);
    std::uint32_t largest = 0;
    for (std::size_t i = 0; i < count; ++i) {
      if (group.stride == 4) {
        std::memcpy(&indices[i], data + 4 * i, 4);
      } else {
        std::uint16_t narrow = 0;
        std::memcpy(&narrow, data + 2 * i, 2);
        indices[i] = narrow;
      }
      largest = std::max(largest, indices[i]);
    }
    if (std::strcmp(group.mode, "TRIANGLES") == 0) {
      out.resize(meshopt_encodeIndexBufferBound(count, largest + 1));
      out.resize(meshopt_encodeIndexBuffer(reinterpret_cast<unsigned char*>(&out[0]), out.size(), indices.data(), count));
    } else {
      out.resize(meshopt_encodeIndexSequenceBound(count, largest + 1));
      out.resize(
          meshopt_encodeIndexSequence(reinterpret_cast<unsigned char*>(&out[0]), out.size(), indices.data(), count));
    }
    return out;
  }

  // Every node that carries a mesh hands it to a new child that scales the
  // grid's integers back to the model's lengths.
  void MoveMeshesToGridNodes() {
    Json& nodes = Array("nodes");
    const std::size_t existing = nodes.size();
    for (std::size_t n = 0; n < existing; ++n) {
      if (!nodes[n].contains("mesh") || m_gridMeshes.count(nodes[n]["mesh"].get<int>()) == 0) continue;
      Json grid = {{"mesh", nodes[n]["mesh"]},
                   {"translation", {m_origin[0], m_origin[1], m_origin[2]}},
                   {"scale", {m_step, m_step, m_step}}};
      nodes[n].erase("mesh");
      nodes.push_back(std::move(grid));
      if (!nodes[n].contains("children")) nodes[n]["children"] = Json::array();
      nodes[n]["children"].push_back(nodes.size() - 1);
    }
  }

  // Buffer 0 (the BIN chunk) holds the views left as they were and one
  // encoded stream per group; buffer 1, without bytes, is the decoded layout
  // that the groups' views describe. Views no accessor reads any more go.
  void WriteBuffers() {
    Json& accessors = Array("accessors");
    std::set<int> regrouped;
    for (const auto& entry : m_groups) regrouped.insert(entry.second.accessors.begin(), entry.second.accessors.end());
    std::set<int> kept;
    for (std::size_t a = 0; a < accessors.size(); ++a) {
      if (!regrouped.count(static_cast<int>(a)) && accessors[a].contains("bufferView")) {
        kept.insert(accessors[a]["bufferView"].get<int>());
      }
    }
    for (const Json& image : Array("images")) {
      if (image.contains("bufferView")) kept.insert(image["bufferView"].get<int>());
    }
    const Json old = Array("bufferViews");
    Json views = Json::array();
    std::map<int, int> renumbered;
    for (int v : kept) {
      Json view = old[v];
      const std::size_t start = view.value("byteOffset", std::size_t(0));
      const std::size_t length = view.value("byteLength", std::size_t(0));
      if (start + length > m_bin.size()) throw BadGlb("a buffer view runs past the BIN chunk");
      Pad(m_out, '\0');
      view["buffer"] = 0;
      view["byteOffset"] = m_out.size();
      m_out.append(m_bin, start, length);
      renumbered[v] = static_cast<int>(views.size());
      views.push_back(std::move(view));
    }
    for (Json& accessor : accessors) {
      if (accessor.contains("bufferView") && renumbered.count(accessor["bufferView"].get<int>())) {
        accessor["bufferView"] = renumbered[accessor["bufferView"].get<int>()];
      }
    }
    for (Json& image : Array("images")) {
      if (image.contains("bufferView")) image["bufferView"] = renumbered[image["bufferView"].get<int>()];
    }
    std::size_t fallback = 0;
    for (const auto& entry : m_groups) {
      const Group& group = entry.second;
      Pad(m_out, '\0');
      const std::string encoded = Encode(group);
      Json view = {{"buffer", 1}, {"byteLength", group.decoded.size()}, {"target", kElementArrayBuffer}};
      if (fallback > 0) view["byteOffset"] = fallback;
      if (std::strcmp(group.mode, "ATTRIBUTES") == 0) {
        view["byteStride"] = group.stride;
        view["target"] = kArrayBuffer;
      }
      view["extensions"][kMeshopt] = {{"buffer", 0},
                                      {"byteOffset", m_out.size()},
                                      {"byteLength", encoded.size()},
                                      {"byteStride", group.stride},
                                      {"count", group.decoded.size() / group.stride},
                                      {"mode", group.mode}};
      m_out += encoded;
      for (int a : group.accessors) accessors[a]["bufferView"] = views.size();
      views.push_back(std::move(view));
      fallback += (group.decoded.size() + 3) / 4 * 4;
    }
    Pad(m_out, '\0');
    m_json["bufferViews"] = std::move(views);
    m_json["buffers"] = Json::array({{{"byteLength", m_out.size()}},
                                     {{"byteLength", fallback}, {"extensions", {{kMeshopt, {{"fallback", true}}}}}}});
    if (m_json["images"].empty()) m_json.erase("images");
  }

  Json& m_json;
  const std::string& m_bin;
  std::map<int, int> m_viewUses;
  std::set<int> m_gridMeshes;
  bool m_sparse = false;
  std::map<std::pair<std::string, std::size_t>, Group> m_groups;
  double m_origin[3] = {0, 0, 0};
  double m_step = 1;
  std::string m_out;
};

}  // namespace

bool CanCompress() { return true; }

bool CompressGlb(const std::string& glb, std::string& compressed, std::string& error) {
  try {
    Glb parsed = ParseGlb(glb);
    meshopt_encodeVertexVersion(0);
    meshopt_encodeIndexVersion(1);
    Compressor compressor(parsed);
    compressor.Run();
    compressed = compressor.Changed() ? WriteGlb(parsed.json, compressor.TakeBin()) : glb;
    return true;
  } catch (const BadGlb& bad) {
    error = std::string("cannot compress the glTF: ") + bad.what();
  } catch (const std::exception& failure) {
    error = std::string("cannot compress the glTF: ") + failure.what();
  }
  return false;
}

}  // namespace qelt_gltf
