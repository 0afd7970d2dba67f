#ifndef QELT_GLTF_FEATURE_EDGES_H
#define QELT_GLTF_FEATURE_EDGES_H

// Edges for a mesh body that brings none (a mesh file, a tessellated STEP
// part): where its triangles fold by more than an angle, and where the
// surface ends.

#include <array>
#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace qelt_gltf {

// The fold angle above which an edge between two triangles is drawn.
constexpr double kFeatureEdgeDegrees = 30.0;

// Collects the triangles of a body, face by face, and gives its feature
// edges. Points at the same coordinates are one point, so faces that meet
// along an edge share it.
class FeatureEdges {
 public:
  // `positions` (xyz per point) and `triangles` (three point numbers each)
  // of one face.
  void AddFace(const std::vector<float>& positions, const std::vector<std::uint32_t>& triangles);

  // The edges as segments, two points (six floats) each: every edge used by
  // one triangle only, by more than two, or by two whose planes meet at more
  // than `degrees`. Degenerate triangles neither fold nor end anything.
  // Linear in the number of triangles.
  std::vector<float> Segments(double degrees = kFeatureEdgeDegrees) const;

 private:
  struct PointKey {  // a point's coordinates, bit for bit
    std::array<std::uint32_t, 3> bits;
    bool operator==(const PointKey& o) const { return bits == o.bits; }
  };
  struct PointHash {
    std::size_t operator()(const PointKey& k) const;
  };

  std::unordered_map<PointKey, std::uint32_t, PointHash> m_table;  // point -> welded number
  std::vector<float> m_points;          // welded points, xyz
  std::vector<std::uint32_t> m_corners;  // three welded point numbers per triangle
  std::vector<std::uint32_t> m_weld;     // per face while adding: its point number -> welded
};

}  // namespace qelt_gltf

#endif  // QELT_GLTF_FEATURE_EDGES_H
