#ifndef QELT_SCENE_WALK_H
#define QELT_SCENE_WALK_H

// One walk of a model's scene graph for every consumer (writers, the tool),
// so that each meets the same nodes in the same order with the same
// placement, inherited colour and hidden flag, and refuses the same scenes:
// a node that is its own ancestor (the model's rules forbid it, but another
// producer's model may hold one) and a graph whose shared nodes expand past a
// size limit. Depth first with an explicit stack: the depth of the tree is the
// producer's choice and costs no call stack.

#include <array>
#include <cstddef>
#include <optional>
#include <string>

#include "QELTIoExport.h"

class QELTVisualizationColor;
class QELTVisualizationSceneGraphNode;

namespace qelt_io {

// A placement p' = M p + t as a 4 x 4 matrix, column-major (as glTF stores it).
using Matrix4 = std::array<double, 16>;
constexpr Matrix4 kIdentity4 = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// a x b: b's frame placed in a's.
QELT_IO_API Matrix4 Multiply(const Matrix4& a, const Matrix4& b);

// An sRGB colour with alpha, 0..255 each, as the model holds it.
struct Rgba {
  std::array<int, 4> value{};
  bool operator<(const Rgba& other) const { return value < other.value; }
  bool operator==(const Rgba& other) const { return value == other.value; }
};

// The colour a model object gives: none for a null colour or one whose rgb is
// undefined; alpha 255 when it has none; components above 255 (another
// producer's colour class may hand them out) read as 255.
QELT_IO_API std::optional<Rgba> ReadColour(const QELTVisualizationColor* colour);

// What the walk knows of the node it enters. Valid during the call only.
struct SceneNode {
  QELTVisualizationSceneGraphNode* node = nullptr;
  std::string name;  // UTF-8
  // "Root/Geometry/Part", for messages: the last 16 levels of a deep path
  // after ".../", so naming every node stays linear in the size of the tree.
  std::string path;
  int depth = 0;  // 0 for the root; the parent is the open node at depth - 1
  // The node's own transform (m[row][col], t), when it has one it can read.
  bool hasTransform = false;
  float matrix[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  float translation[3] = {0, 0, 0};
  // The node's frame in the model's world: its ancestors' transforms and its own.
  Matrix4 world = kIdentity4;
  // The colour of its own attribute set, else the nearest ancestor's.
  std::optional<Rgba> colour;
  bool ownHidden = false;  // its own attribute set says hidden
  bool hidden = false;     // it or an ancestor says so
};

class SceneVisitor {
 public:
  enum class Next { kChildren, kSkipChildren, kStop };

  virtual ~SceneVisitor() = default;
  // A node, before its children. kChildren enters them next and calls Leave
  // after them; kSkipChildren goes on with the node's next sibling, without a
  // Leave; kStop ends the walk at once.
  virtual Next Enter(const SceneNode& node) = 0;
  virtual void Leave(const SceneNode& node) { (void)node; }
  // Child `index` of `parent` could not be read (its query failed or gave
  // null); the walk goes on without it.
  virtual void ChildUnreadable(const SceneNode& parent, int index) {
    (void)parent;
    (void)index;
  }
};

enum class WalkEnd {
  kDone,      // every node was visited
  kStopped,   // the visitor asked to stop
  kNoRoot,    // root was null
  kCycle,     // a node below itself; `error` names the path it closes
  kTooLarge,  // more than maxNodes appearances
};

// Appearances of nodes (a node under several parents counts once under each)
// past which a scene is refused rather than walked without end.
constexpr std::size_t kDefaultMaxSceneNodes = 2000000;

// Walks the scene below `root`: each node before its children, children in
// index order, a node held by several parents once under each. Refusals set
// `error` to the message every consumer gives: "the scene graph has a cycle
// through PATH", "the scene expands to more than N nodes". Both are found
// before the first Enter, in time linear in the distinct nodes and their
// links (each node's count of appearances is summed once), so a consumer
// refuses such a scene without having written any of it.
QELT_IO_API WalkEnd WalkScene(QELTVisualizationSceneGraphNode* root, SceneVisitor& visitor, std::string& error,
                              std::size_t maxNodes = kDefaultMaxSceneNodes);

}  // namespace qelt_io

#endif  // QELT_SCENE_WALK_H
