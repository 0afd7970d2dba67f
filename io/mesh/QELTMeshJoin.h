#ifndef QELT_MESH_JOIN_H
#define QELT_MESH_JOIN_H

// Private to the mesh reader: joining vertices whose attributes are equal bit
// for bit, in time linear in the number of corners (one hash look-up each).

#include <cstddef>
#include <cstdint>
#include <vector>

struct aiMesh;

namespace qelt_mesh {

// Vertices of `width` floats each, every distinct one stored once. -0 and +0
// count as equal; any other two values are equal only when their bits are.
class VertexJoiner {
 public:
  // `expected`: vertices the caller expects to add, to size the table once.
  VertexJoiner(std::size_t width, std::size_t expected);

  // Sizes the table and the vertex store for `expected` vertices in all, so
  // that neither grows again before that many have been added.
  void Reserve(std::size_t expected);

  // The index of the vertex equal to `vertex` (`width` floats), added when new.
  std::uint32_t Add(const float* vertex);

  // Asks the processor for the table slot of `vertex` ahead of its Add: a
  // reader that knows its next vertices hides the table's cache misses.
  void Prefetch(const float* vertex) const;

  std::size_t Count() const { return m_vertices.size() / m_width; }
  // The distinct vertices in the order they were first added, `width` floats each.
  const std::vector<float>& Vertices() const { return m_vertices; }
  // Frees the hash table; Vertices() stays.
  void ReleaseTable();

 private:
  std::uint64_t Hash(const float* vertex) const;
  bool SameBits(const float* a, const float* b) const;
  void Rehash(std::size_t slots);

  std::size_t m_width;
  std::vector<float> m_vertices;
  std::vector<std::uint32_t> m_slots;  // vertex index + 1, 0 for an empty slot
};

// Joins the mesh's vertices that have the same position, normal and first
// colour, in place: every per-vertex array shrinks to the distinct vertices
// (keeping the first vertex's texture coordinates and other colours, so those
// must have been removed or be of no interest) and the faces refer to them.
// Bones are not renumbered: remove them first.
void JoinIdenticalVertices(aiMesh& mesh);

}  // namespace qelt_mesh

#endif  // QELT_MESH_JOIN_H
