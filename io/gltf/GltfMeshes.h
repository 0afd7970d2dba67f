#ifndef QELT_GLTF_MESHES_H
#define QELT_GLTF_MESHES_H

// Turns the bodies of the model into glTF meshes: faces as TRIANGLES, edges,
// wires and PMI wires as LINES, point sets as POINTS. Each body becomes one
// mesh, made once and shared by every node that holds it.

#include <algorithm>
#include <cstddef>
#include <vector>
#include <array>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include <tiny_gltf.h>

#include "GltfBuffers.h"

class QELTVisualizationColor;
class QELTVisualizationMeshBody;
class QELTVisualizationPMIBody;
class QELTVisualizationPointBody;
class QELTVisualizationWire;
class QELTVisualizationWireBody;

namespace qelt_gltf {

using qelt_io::ReadColour;

// Problems skipped past, one line each, naming the node.
class Warnings {
 public:
  void Add(const std::string& nodePath, const std::string& what) { m_lines.push_back(nodePath + ": " + what); }
  const std::vector<std::string>& Lines() const { return m_lines; }

 private:
  std::vector<std::string> m_lines;
};

// Axis-aligned box of what a mesh draws, in its node's frame.
struct Box {
  std::array<double, 3> lower{1e300, 1e300, 1e300};
  std::array<double, 3> upper{-1e300, -1e300, -1e300};
  bool IsEmpty() const { return lower[0] > upper[0]; }
  template <typename T>
  void Add(const T* p) {
    for (int i = 0; i < 3; ++i) {
      lower[i] = std::min(lower[i], static_cast<double>(p[i]));
      upper[i] = std::max(upper[i], static_cast<double>(p[i]));
    }
  }
};

// Where one face of a mesh body lands in a glTF mesh: the number of the
// source entity it came from, its primitive and its triangles there.
struct FaceRange {
  long entity;
  int primitive;
  std::size_t first;
  std::size_t count;
};

// The mesh's extras for its faces: {"qelt": "faces", "faces": [primitive,
// runs, entity step, triangles, ..., primitive, ...]}, runs over each
// primitive's triangles in order (docs/gltf.md).
tinygltf::Value FaceRangesExtras(const std::vector<FaceRange>& faces);

// The bodies one model node holds; any may be null.
struct NodeBodies {
  const QELTVisualizationMeshBody* mesh = nullptr;
  const QELTVisualizationWireBody* wire = nullptr;
  QELTVisualizationPointBody* points = nullptr;
  const QELTVisualizationPMIBody* pmi = nullptr;
};

class GltfMeshes {
 public:
  // With featureEdges, a mesh body without edges gets its feature edges.
  GltfMeshes(tinygltf::Model& model, GltfBuffers& buffers, Warnings& warnings, bool featureEdges = false);

  // The glTF mesh of everything a node's bodies draw (faces, edges, wires,
  // points, PMI wires), made once per set of bodies and shared by every node
  // that holds the same set; -1 when nothing can be drawn. A body that holds
  // something but draws nothing gives a warning naming nodePath. `inherited`
  // is the colour of the nearest ancestor's attribute set, used where the
  // bodies' own parts have none.
  int NodeMesh(const NodeBodies& bodies, const std::optional<Rgba>& inherited, const std::string& nodePath);

  // What mesh `index` (one NodeMesh made) draws, in the frame of the nodes that hold it.
  const Box& Bounds(int index) const { return m_bounds[static_cast<std::size_t>(index)]; }

 private:
  using CacheKey = std::tuple<const void*, const void*, const void*, const void*, std::optional<Rgba>>;
  class Builder;
  struct LineStyle {
    MaterialKind kind;
    Rgba fallback;
    const char* what;
  };

  void AddMeshBody(Builder& builder, const QELTVisualizationMeshBody* body, const std::optional<Rgba>& inherited,
                   const std::string& nodePath);
  void AddPointBody(Builder& builder, QELTVisualizationPointBody* body, const std::optional<Rgba>& inherited,
                    const std::string& nodePath);
  // `count` wires as LINES.
  void AddLines(Builder& builder, int count, const std::function<QELTVisualizationWire*(int)>& wireAt,
                const LineStyle& style, const std::optional<Rgba>& inherited, const std::string& nodePath);

  tinygltf::Model& m_model;
  GltfBuffers& m_buffers;
  Warnings& m_warnings;
  std::map<CacheKey, int> m_cache;
  std::vector<Box> m_bounds;
  bool m_featureEdges;
};

}  // namespace qelt_gltf

#endif  // QELT_GLTF_MESHES_H
