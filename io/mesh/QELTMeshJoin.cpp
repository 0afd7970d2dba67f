#include "QELTMeshJoin.h"

#include <algorithm>
#include <cstring>

#include <assimp/mesh.h>

namespace qelt_mesh {

VertexJoiner::VertexJoiner(std::size_t width, std::size_t expected) : m_width(width) {
  m_slots.assign(16, 0);
  Reserve(expected);
}

void VertexJoiner::Reserve(std::size_t expected) {
  std::size_t slots = m_slots.size();
  while (slots < 2 * expected) slots *= 2;
  if (slots > m_slots.size()) Rehash(slots);
  m_vertices.reserve(expected * m_width);
}

std::uint64_t VertexJoiner::Hash(const float* vertex) const {
  std::uint64_t hash = 0x9E3779B97F4A7C15ull;
  for (std::size_t k = 0; k < m_width; ++k) {
    std::uint32_t bits = 0;
    std::memcpy(&bits, &vertex[k], sizeof bits);
    hash = (hash ^ bits) * 0xFF51AFD7ED558CCDull;
    hash ^= hash >> 29;
  }
  return hash;
}

void VertexJoiner::Rehash(std::size_t size) {
  std::vector<std::uint32_t> slots(size, 0);
  const std::size_t mask = slots.size() - 1;
  for (std::size_t index = 0; index < Count(); ++index) {
    std::size_t slot = Hash(&m_vertices[index * m_width]) & mask;
    while (slots[slot] != 0) slot = (slot + 1) & mask;
    slots[slot] = static_cast<std::uint32_t>(index + 1);
  }
  m_slots.swap(slots);
}

bool VertexJoiner::SameBits(const float* a, const float* b) const {
  for (std::size_t k = 0; k < m_width; ++k) {
    std::uint32_t x = 0, y = 0;
    std::memcpy(&x, &a[k], sizeof x);
    std::memcpy(&y, &b[k], sizeof y);
    if (x != y) return false;
  }
  return true;
}

void VertexJoiner::Prefetch(const float* vertex) const {
  float key[16];
  for (std::size_t k = 0; k < m_width; ++k) key[k] = vertex[k] + 0.0f;
  __builtin_prefetch(&m_slots[Hash(key) & (m_slots.size() - 1)]);
}

std::uint32_t VertexJoiner::Add(const float* vertex) {
  float key[16];
  for (std::size_t k = 0; k < m_width; ++k) key[k] = vertex[k] + 0.0f;  // -0 becomes +0
  const std::size_t mask = m_slots.size() - 1;
  std::size_t slot = Hash(key) & mask;
  for (; m_slots[slot] != 0; slot = (slot + 1) & mask) {
    const float* stored = &m_vertices[(m_slots[slot] - 1) * m_width];
    if (SameBits(stored, key)) return m_slots[slot] - 1;
  }
  const auto index = static_cast<std::uint32_t>(Count());
  m_vertices.insert(m_vertices.end(), key, key + m_width);
  m_slots[slot] = index + 1;
  if (2 * Count() > m_slots.size()) Rehash(2 * m_slots.size());
  return index;
}

void VertexJoiner::ReleaseTable() { std::vector<std::uint32_t>().swap(m_slots); }

namespace {

// The floats that make one vertex of `mesh` what it is, in a fixed order.
std::size_t Gather(const aiMesh& mesh, unsigned v, float* out) {
  std::size_t n = 0;
  out[n++] = mesh.mVertices[v].x, out[n++] = mesh.mVertices[v].y, out[n++] = mesh.mVertices[v].z;
  if (mesh.mNormals != nullptr) {
    out[n++] = mesh.mNormals[v].x, out[n++] = mesh.mNormals[v].y, out[n++] = mesh.mNormals[v].z;
  }
  if (mesh.mColors[0] != nullptr) {
    const aiColor4D& c = mesh.mColors[0][v];
    out[n++] = c.r, out[n++] = c.g, out[n++] = c.b, out[n++] = c.a;
  }
  return n;
}

template <typename T>
void Compact(T* array, const std::vector<unsigned>& firstOf) {
  if (array == nullptr) return;
  for (std::size_t to = 0; to < firstOf.size(); ++to) array[to] = array[firstOf[to]];
}

}  // namespace

void JoinIdenticalVertices(aiMesh& mesh) {
  if (mesh.mVertices == nullptr || mesh.mNumVertices == 0) return;
  float vertex[16];
  const std::size_t width = Gather(mesh, 0, vertex);
  VertexJoiner joiner(width, mesh.mNumVertices / 2);
  std::vector<unsigned> joined(mesh.mNumVertices);
  std::vector<unsigned> firstOf;  // for each distinct vertex, the first old index
  for (unsigned v = 0; v < mesh.mNumVertices; ++v) {
    Gather(mesh, v, vertex);
    const std::size_t before = joiner.Count();
    joined[v] = joiner.Add(vertex);
    if (joiner.Count() > before) firstOf.push_back(v);
  }
  if (firstOf.size() == mesh.mNumVertices) return;
  joiner.ReleaseTable();
  Compact(mesh.mVertices, firstOf);
  Compact(mesh.mNormals, firstOf);
  Compact(mesh.mTangents, firstOf);
  Compact(mesh.mBitangents, firstOf);
  for (unsigned set = 0; set < AI_MAX_NUMBER_OF_COLOR_SETS; ++set) Compact(mesh.mColors[set], firstOf);
  for (unsigned set = 0; set < AI_MAX_NUMBER_OF_TEXTURECOORDS; ++set) Compact(mesh.mTextureCoords[set], firstOf);
  for (unsigned f = 0; f < mesh.mNumFaces && mesh.mFaces != nullptr; ++f) {
    aiFace& face = mesh.mFaces[f];
    for (unsigned k = 0; k < face.mNumIndices && face.mIndices != nullptr; ++k) {
      if (face.mIndices[k] < mesh.mNumVertices) face.mIndices[k] = joined[face.mIndices[k]];
    }
  }
  mesh.mNumVertices = static_cast<unsigned>(firstOf.size());
}

}  // namespace qelt_mesh
