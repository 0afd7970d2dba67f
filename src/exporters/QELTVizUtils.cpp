#include "QELTVizUtils.h"

#include <cstdint>
#include <memory>
#include <new>

#include "QELTExporterRepTypes.h"
#include "QELTVisualizationExporter.h"
#include "QELTVisualizationSceneGraphNode.h"

namespace {
QELTExporterRepTypes repTypes;

const char* const xcad3DRepVariable = "QELT_XCAD_3DREP";

// The inner nodes a search has already queued, in an open-addressed table of
// pointers that doubles at half load. Insert reports false when memory runs out.
class SearchedNodes {
 public:
  // True when `node` was not in the table; it is now.
  bool Insert(const void* node, bool& outOfMemory) {
    if (2 * (m_count + 1) > m_capacity && !Grow()) {
      outOfMemory = true;
      return false;
    }
    const void** slot = Find(m_slots.get(), m_capacity, node);
    if (*slot == node) return false;
    *slot = node;
    ++m_count;
    return true;
  }

 private:
  static const void** Find(const void** slots, size_t capacity, const void* node) {
    // Fibonacci hashing spreads the aligned pointer values over the table.
    size_t at = static_cast<size_t>((reinterpret_cast<uintptr_t>(node) >> 4) * 0x9E3779B97F4A7C15ull) & (capacity - 1);
    while (slots[at] != nullptr && slots[at] != node) at = (at + 1) & (capacity - 1);
    return &slots[at];
  }

  bool Grow() {
    const size_t capacity = m_capacity == 0 ? 64 : 2 * m_capacity;
    std::unique_ptr<const void*[]> slots(new (std::nothrow) const void*[capacity]());
    if (!slots) return false;
    for (size_t i = 0; i < m_capacity; ++i)
      if (m_slots[i] != nullptr) *Find(slots.get(), capacity, m_slots[i]) = m_slots[i];
    m_slots = std::move(slots);
    m_capacity = capacity;
    return true;
  }

  std::unique_ptr<const void*[]> m_slots;
  size_t m_capacity = 0;
  size_t m_count = 0;
};

// Depth-first search for a node name: a node before its children, children in index
// order, stopping at the first match. The nodes whose children are still being
// visited sit on an explicit work list, so the depth of the tree never reaches the
// call stack. A node under several parents is searched below once: a second visit
// would find nothing the first did not (the first visit found no match, or the
// search would have stopped), so skipping it keeps the first match and the order
// while the walk stays linear in the number of child links.
class NameSearch {
 public:
  explicit NameSearch(const QELTString& name) : m_name(name) {}

  bool Run(QELTVisualizationSceneGraphNode* root) {
    if (Visit(root)) return true;
    while (m_depth > 0 && !m_outOfMemory) {
      Frame& top = m_frames[m_depth - 1];
      if (top.nextChild >= top.childCount) {
        --m_depth;
        continue;
      }
      QELTVisualizationSceneGraphNode* parent = top.node;
      const int index = top.nextChild++;
      QELTVisualizationSceneGraphNode* child = nullptr;
      // A child whose lookup fails is skipped; its siblings are still searched.
      if (parent->GetChildAt(index, child) == QELT_S_OK && child != nullptr && Visit(child)) return true;
    }
    return false;
  }

 private:
  struct Frame {
    QELTVisualizationSceneGraphNode* node;
    int nextChild;
    int childCount;
  };

  // True when node carries the name. Otherwise its children are queued unless it is
  // a leaf or its IsLeaf or GetChildCount fails.
  bool Visit(QELTVisualizationSceneGraphNode* node) {
    QELTString nodeName;
    if (node->GetName(nodeName) == QELT_S_OK && nodeName.equals(m_name)) return true;
    bool isLeaf = true;
    if (node->IsLeaf(isLeaf) != QELT_S_OK || isLeaf) return false;
    int count = 0;
    if (node->GetChildCount(count) != QELT_S_OK) return false;
    if (!m_searched.Insert(node, m_outOfMemory)) return false;
    Push(Frame{node, 0, count});
    return false;
  }

  // Frames above the current depth are reused. When the list cannot grow the walk
  // ends and the name counts as not found.
  void Push(const Frame& frame) {
    if (m_depth < m_frames.Count()) {
      m_frames[m_depth] = frame;
    } else if (!m_frames.Add(frame)) {
      m_outOfMemory = true;
      return;
    }
    ++m_depth;
  }

  const QELTString& m_name;
  QELTDynamicArray<Frame> m_frames;
  SearchedNodes m_searched;
  int m_depth = 0;
  bool m_outOfMemory = false;
};

QELTVisualizationExporter* FindVisualizationExporter(QELTDocument* document) {
  if (document == nullptr) return nullptr;
  QELTExportRepresentation* rep = nullptr;
  if (document->GetExportRep(repTypes.visualization, rep) != QELT_S_OK) return nullptr;
  // A representation registered under the visualization type is a visualization
  // exporter by the framework's contract.
  return static_cast<QELTVisualizationExporter*>(rep);
}
}  // namespace

bool QELTVizUtils::HasNoBRepViz(QELTDocument* document) {
  QELTVisualizationExporter* exporter = FindVisualizationExporter(document);
  return exporter == nullptr || HasNoBRepViz(exporter);
}

bool QELTVizUtils::HasNoBRepViz(QELTVisualizationExporter* exporter) {
  QELTVisualizationSceneGraphNode* root = GetSceneRoot(exporter);
  return root == nullptr || !HasGeometry(root);
}

bool QELTVizUtils::HasPmiVizButNoBRepViz(QELTDocument* document) {
  QELTVisualizationExporter* exporter = FindVisualizationExporter(document);
  return exporter != nullptr && HasPmiVizButNoBRepViz(exporter);
}

bool QELTVizUtils::HasPmiVizButNoBRepViz(QELTVisualizationExporter* exporter) {
  QELTVisualizationSceneGraphNode* root = GetSceneRoot(exporter);
  if (root == nullptr) return false;
  // Both searches run, whatever the first one finds.
  bool hasPMI = HasPMI(root);
  bool hasGeometry = HasGeometry(root);
  return hasPMI && !hasGeometry;
}

bool QELTVizUtils::IsXCAD3DRepWriterON() {
  int value = 0;
  return QELTEnvironment::GetVariable(xcad3DRepVariable, value) == QELT_S_OK && value == 1;
}

QELTResult QELTVizUtils::PreProcess(QELTVisualizationExporter* exporter) {
  if (exporter == nullptr) return QELT_E_FAIL;
  QELTResult result = exporter->InitializeOptions();
  result &= exporter->ProcessUserOptions();
  result &= exporter->PreProcess();
  return result;
}

QELTVisualizationSceneGraphNode* QELTVizUtils::GetSceneRoot(QELTVisualizationExporter* exporter) {
  if (exporter == nullptr) return nullptr;
  // The preprocessing results decide nothing: the root, or null, does.
  PreProcess(exporter);
  QELTVisualizationSceneGraphNode* root = nullptr;
  exporter->GetSceneRoot(root);
  return root;
}

bool QELTVizUtils::HasNodeOfName(QELTVisualizationSceneGraphNode* node, const QELTString& name) {
  return node != nullptr && NameSearch(name).Run(node);
}

bool QELTVizUtils::HasGeometry(QELTVisualizationSceneGraphNode* node) {
  return HasNodeOfName(node, QELTVisualizationSceneGraphNode::QELT_VIS_NODE_GEOMETRY);
}

bool QELTVizUtils::HasPMI(QELTVisualizationSceneGraphNode* node) {
  return HasNodeOfName(node, QELTVisualizationSceneGraphNode::QELT_VIS_NODE_PMI);
}
