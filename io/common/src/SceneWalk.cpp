#include "QELTSceneWalk.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "QELTIoText.h"
#include "QELTVisualizationAttributes.h"
#include "QELTVisualizationColor.h"
#include "QELTVisualizationHidden.h"
#include "QELTVisualizationSceneGraphNode.h"
#include "QELTVisualizationTransform.h"

namespace qelt_io {

Matrix4 Multiply(const Matrix4& a, const Matrix4& b) {
  Matrix4 out{};
  for (int c = 0; c < 4; ++c) {
    for (int r = 0; r < 4; ++r) {
      double sum = 0.0;
      for (int k = 0; k < 4; ++k) sum += a[k * 4 + r] * b[c * 4 + k];
      out[c * 4 + r] = sum;
    }
  }
  return out;
}

std::optional<Rgba> ReadColour(const QELTVisualizationColor* colour) {
  if (colour == nullptr) {
    return std::nullopt;
  }
  unsigned short rgb[3] = {0, 0, 0};
  if (!colour->GetRGBColor(rgb).IsSuccess()) {
    return std::nullopt;
  }
  unsigned short alpha = 255;
  if (!colour->GetAlpha(alpha).IsSuccess()) {
    alpha = 255;
  }
  auto component = [](unsigned short value) { return std::min<int>(value, 255); };
  return Rgba{{component(rgb[0]), component(rgb[1]), component(rgb[2]), component(alpha)}};
}

namespace {

constexpr std::size_t kShownLevels = 16;

std::string PathOf(const std::vector<SceneNode>& open, const std::string& name) {
  const std::size_t first = open.size() + 1 > kShownLevels ? open.size() + 1 - kShownLevels : 0;
  std::string path = first > 0 ? ".../" : "";
  for (std::size_t i = first; i < open.size(); ++i) {
    path += open[i].name + "/";
  }
  return path + name;
}

void ReadAttributes(QELTVisualizationSceneGraphNode* node, SceneNode& entered) {
  QELTVisualizationAttributes* attributes = nullptr;
  if (!node->GetAttributes(attributes).IsSuccess() || attributes == nullptr) {
    return;
  }
  QELTVisualizationColorHandle colour;
  if (attributes->GetColor(colour).IsSuccess()) {
    if (std::optional<Rgba> own = ReadColour(colour)) {
      entered.colour = own;
    }
  }
  QELTVisualizationHiddenHandle hidden;
  if (attributes->GetHidden(hidden).IsSuccess()) {
    hidden->GetHidden(entered.ownHidden);
  }
}

void ReadPlacement(QELTVisualizationSceneGraphNode* node, SceneNode& entered) {
  QELTVisualizationTransform* transform = nullptr;
  entered.hasTransform = node->GetTransform(transform).IsSuccess() && transform != nullptr &&
                         transform->GetTransform(entered.matrix, entered.translation).IsSuccess();
  if (!entered.hasTransform) {
    return;
  }
  Matrix4 local = kIdentity4;
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) local[c * 4 + r] = entered.matrix[r][c];
    local[12 + r] = entered.translation[r];
  }
  entered.world = Multiply(entered.world, local);
}

// What the walk knows of `node` below the open nodes.
SceneNode Describe(QELTVisualizationSceneGraphNode* node, const std::vector<SceneNode>& open) {
  SceneNode entered;
  entered.node = node;
  QELTString name;
  node->GetName(name);
  entered.name = ToUtf8(name);
  entered.path = PathOf(open, entered.name);
  entered.depth = static_cast<int>(open.size());
  if (!open.empty()) {
    entered.world = open.back().world;
    entered.colour = open.back().colour;
    entered.hidden = open.back().hidden;
  }
  ReadAttributes(node, entered);
  entered.hidden = entered.hidden || entered.ownHidden;
  ReadPlacement(node, entered);
  return entered;
}

// Counts the appearances the walk would visit without making them: each
// node's count (itself plus its children's) once, depth first with an
// explicit stack, so a graph whose sharing runs away is refused before any
// visitor has done work for it, in time linear in its distinct nodes. A child
// met again while it is still open closes a cycle; `path` names the open
// nodes then (names only for the levels shown).
class Expansion {
 public:
  explicit Expansion(std::size_t limit) : m_limit(limit) {}

  WalkEnd Check(QELTVisualizationSceneGraphNode* root, std::string& error) {
    Push(root);
    while (!m_stack.empty()) {
      Frame& top = m_stack.back();
      QELTVisualizationSceneGraphNode* child = nullptr;
      if (top.next >= top.children) {
        Finish();
        continue;
      }
      const int index = top.next++;
      if (!top.node->GetChildAt(index, child).IsSuccess() || child == nullptr) {
        continue;  // the walk reports it
      }
      auto known = m_counts.find(child);
      if (known == m_counts.end()) {
        Push(child);
      } else if (known->second == kOpen) {
        error = "the scene graph has a cycle through " + OpenPath();
        return WalkEnd::kCycle;
      } else {
        top.count = Add(top.count, known->second);
      }
      if (m_stack.front().count > m_limit) {
        break;
      }
    }
    if (m_counts[root] > m_limit || (!m_stack.empty() && m_stack.front().count > m_limit)) {
      error = "the scene expands to more than " + std::to_string(m_limit) + " nodes";
      return WalkEnd::kTooLarge;
    }
    return WalkEnd::kDone;
  }

 private:
  static constexpr std::size_t kOpen = static_cast<std::size_t>(-1);

  struct Frame {
    QELTVisualizationSceneGraphNode* node;
    int children;
    int next;
    std::size_t count;  // the node and what is counted below it so far
  };

  // Sums that stop just past the limit, so nothing overflows.
  std::size_t Add(std::size_t a, std::size_t b) const { return std::min(a + b, m_limit + 1); }

  void Push(QELTVisualizationSceneGraphNode* node) {
    int count = 0;
    node->GetChildCount(count);
    m_counts[node] = kOpen;
    m_stack.push_back({node, count, 0, 1});
  }

  void Finish() {
    const Frame done = m_stack.back();
    m_stack.pop_back();
    m_counts[done.node] = done.count;
    if (!m_stack.empty()) {
      m_stack.back().count = Add(m_stack.back().count, done.count);
    }
  }

  std::string OpenPath() const {
    std::vector<SceneNode> shown;
    const std::size_t first = m_stack.size() > kShownLevels ? m_stack.size() - kShownLevels : 0;
    for (std::size_t i = first; i < m_stack.size(); ++i) {
      QELTString name;
      m_stack[i].node->GetName(name);
      shown.emplace_back();
      shown.back().name = ToUtf8(name);
    }
    std::string path = first > 0 ? ".../" : "";
    for (std::size_t i = 0; i < shown.size(); ++i) {
      path += (i == 0 ? "" : "/") + shown[i].name;
    }
    return path;
  }

  std::size_t m_limit;
  std::vector<Frame> m_stack;
  std::unordered_map<const QELTVisualizationSceneGraphNode*, std::size_t> m_counts;
};

struct Pending {
  QELTVisualizationSceneGraphNode* node;
  std::size_t depth;
};

class Walk {
 public:
  Walk(SceneVisitor& visitor, std::string& error, std::size_t maxNodes)
      : m_visitor(visitor), m_error(error), m_maxNodes(maxNodes) {}

  WalkEnd Run(QELTVisualizationSceneGraphNode* root) {
    m_pending.push_back({root, 0});
    while (!m_pending.empty()) {
      const Pending next = m_pending.back();
      m_pending.pop_back();
      CloseTo(next.depth);
      const WalkEnd end = Visit(next.node);
      if (end != WalkEnd::kDone) {
        return end;
      }
    }
    CloseTo(0);
    return WalkEnd::kDone;
  }

 private:
  void CloseTo(std::size_t depth) {
    while (m_open.size() > depth) {
      m_visitor.Leave(m_open.back());
      m_onPath.erase(m_open.back().node);
      m_open.pop_back();
    }
  }

  WalkEnd Visit(QELTVisualizationSceneGraphNode* node) {
    if (m_onPath.count(node) != 0) {
      m_error = "the scene graph has a cycle through " + m_open.back().path;
      return WalkEnd::kCycle;
    }
    if (++m_entered > m_maxNodes) {
      m_error = "the scene expands to more than " + std::to_string(m_maxNodes) + " nodes";
      return WalkEnd::kTooLarge;
    }
    SceneNode entered = Describe(node, m_open);
    const SceneVisitor::Next next = m_visitor.Enter(entered);
    if (next == SceneVisitor::Next::kStop) {
      return WalkEnd::kStopped;
    }
    if (next == SceneVisitor::Next::kChildren) {
      Open(std::move(entered));
    }
    return WalkEnd::kDone;
  }

  // Children go on the stack last to first so that they come off in order.
  void Open(SceneNode&& entered) {
    QELTVisualizationSceneGraphNode* node = entered.node;
    m_onPath.insert(node);
    m_open.push_back(std::move(entered));
    int count = 0;
    node->GetChildCount(count);
    for (int i = count - 1; i >= 0; --i) {
      QELTVisualizationSceneGraphNode* child = nullptr;
      if (node->GetChildAt(i, child).IsSuccess() && child != nullptr) {
        m_pending.push_back({child, m_open.size()});
      } else {
        m_visitor.ChildUnreadable(m_open.back(), i);
      }
    }
  }

  SceneVisitor& m_visitor;
  std::string& m_error;
  std::size_t m_maxNodes;
  std::size_t m_entered = 0;
  std::vector<Pending> m_pending;
  std::vector<SceneNode> m_open;
  std::unordered_set<const QELTVisualizationSceneGraphNode*> m_onPath;
};

}  // namespace

WalkEnd WalkScene(QELTVisualizationSceneGraphNode* root, SceneVisitor& visitor, std::string& error,
                  std::size_t maxNodes) {
  if (root == nullptr) {
    error = "the visualization has no scene root";
    return WalkEnd::kNoRoot;
  }
  const WalkEnd checked = Expansion(maxNodes).Check(root, error);
  if (checked != WalkEnd::kDone) {
    return checked;
  }
  return Walk(visitor, error, maxNodes).Run(root);
}

}  // namespace qelt_io
