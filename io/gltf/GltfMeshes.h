#ifndef QELT_GLTF_MESHES_H
#define QELT_GLTF_MESHES_H

// Turns the bodies of the model into glTF meshes: faces as TRIANGLES, edges,
// wires and PMI wires as LINES, point sets as POINTS. Each body becomes one
// mesh, made once and shared by every node that holds it.

#include <algorithm>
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

// The colour a model object gives, if any: rgb defined, alpha 255 when undefined.
std::optional<Rgba> ReadColour(const QELTVisualizationColor* colour);

class GltfMeshes {
 public:
  GltfMeshes(tinygltf::Model& model, GltfBuffers& buffers, Warnings& warnings);

  // Each returns the glTF mesh index, or -1 when the body holds nothing glTF
  // can draw (a warning names nodePath). `inherited` is the colour of the
  // nearest ancestor's attribute set, used where the body's own parts have
  // none.
  int MeshBody(const QELTVisualizationMeshBody* body, const std::optional<Rgba>& inherited, const std::string& nodePath);
  int WireBody(const QELTVisualizationWireBody* body, const std::optional<Rgba>& inherited, const std::string& nodePath);
  int PointBody(QELTVisualizationPointBody* body, const std::optional<Rgba>& inherited, const std::string& nodePath);
  int PmiWires(const QELTVisualizationPMIBody* body, const std::optional<Rgba>& inherited, const std::string& nodePath);

  // What mesh `index` draws, in the frame of the nodes that hold it.
  const Box& Bounds(int index) const { return m_bounds[static_cast<std::size_t>(index)]; }

 private:
  using CacheKey = std::tuple<const void*, std::optional<Rgba>>;
  class Builder;
  struct LineStyle {
    MaterialKind kind;
    Rgba fallback;
    std::string name;
    const char* what;
  };

  // A body of polylines: its `count` wires as LINES.
  int Lines(const CacheKey& key, int count, const std::function<QELTVisualizationWire*(int)>& wireAt,
            const LineStyle& style, const std::optional<Rgba>& inherited, const std::string& nodePath);

  int Finish(Builder& builder, const std::string& name, const std::string& nodePath, const char* what);

  tinygltf::Model& m_model;
  GltfBuffers& m_buffers;
  Warnings& m_warnings;
  std::map<CacheKey, int> m_cache;
  std::vector<Box> m_bounds;
};

}  // namespace qelt_gltf

#endif  // QELT_GLTF_MESHES_H
