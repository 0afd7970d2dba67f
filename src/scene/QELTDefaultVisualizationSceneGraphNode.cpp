#include "QELTDefaultVisualizationSceneGraphNode.h"

#include <cstddef>

#include "model/QELTCountedList.h"
#include "model/QELTHeldObject.h"
#include "QELTVisualizationBoundingVolume.h"
#include "QELTVisualizationTransform.h"

QELT_VIS_DEFINE_HANDLE(QELTDefaultVisualizationSceneGraphNodeHandle);

namespace {
// A node with children takes no body, not even null.
template <class Handle, class Body>
QELTResult SetBody(bool hasChildren, Handle& slot, Body* body) {
  if (hasChildren) return QELT_E_FAIL;
  slot = Handle(body);
  return QELT_S_OK;
}

// A child list whose entries are being released. `owner` is the node that holds the list and whose
// count already reached 0: it is deleted once the last entry is released. It is null for the list
// the release started from, whose node lives on.
struct PendingList {
  QELTVisualizationSceneGraphNode* owner;
  QELTDynamicArray<QELTVisualizationSceneGraphNode*>* children;
  int next;
};

// Releasing a large scene waits on memory more than it computes: each child's count, child list
// and handles are read once, far from the previous child. Fetching a few children ahead overlaps
// those reads.
constexpr int kReleaseLookAhead = 8;

// Always inlined: GCC finds a helper that only prefetches free of side effects and drops its calls.
__attribute__((always_inline)) inline void PrefetchNode(const QELTVisualizationSceneGraphNode* node) {
  if (node == nullptr) return;
  const char* const bytes = reinterpret_cast<const char*>(node);
  for (std::size_t offset = 0; offset < sizeof(QELTDefaultVisualizationSceneGraphNode); offset += 64)
    __builtin_prefetch(bytes + offset);
}

__attribute__((always_inline)) inline void PrefetchFirstChildren(
    const QELTDynamicArray<QELTVisualizationSceneGraphNode*>& children) {
  const int count = children.Count() < kReleaseLookAhead ? children.Count() : kReleaseLookAhead;
  for (int i = 0; i < count; ++i) PrefetchNode(children[i]);
}

// A stack over a dynamic array: entries above `depth` are reused, never freed, until the end.
class PendingStack {
 public:
  bool Push(const PendingList& list) {
    if (m_depth < m_lists.Count())
      m_lists[m_depth] = list;
    else if (!m_lists.Add(list))
      return false;
    ++m_depth;
    return true;
  }
  void Pop() { --m_depth; }
  bool Empty() const { return m_depth == 0; }
  PendingList& Top() { return m_lists[m_depth - 1]; }

 private:
  QELTDynamicArray<PendingList> m_lists;
  int m_depth = 0;
};
}  // namespace

QELTDefaultVisualizationSceneGraphNode::QELTDefaultVisualizationSceneGraphNode()
    : m_transform(nullptr), m_boundingVolume(nullptr) {}

QELTDefaultVisualizationSceneGraphNode::~QELTDefaultVisualizationSceneGraphNode() {
  // Most nodes of a large scene are leaves: they skip the call.
  if (m_children.Count() > 0) CleanUpChildren(m_children);
  delete m_transform;
  delete m_boundingVolume;
}

QELTResult QELTDefaultVisualizationSceneGraphNode::GetChildCount(int& count) const {
  count = m_children.Count();
  return QELT_S_OK;
}

QELTResult QELTDefaultVisualizationSceneGraphNode::GetChildAt(int index,
                                                              QELTVisualizationSceneGraphNode*& child) const {
  return qelt_model::GetCountedAt(m_children, index, child);
}

QELTResult QELTDefaultVisualizationSceneGraphNode::IsLeaf(bool& isLeaf) const {
  isLeaf = m_children.Count() == 0;
  return QELT_S_OK;
}

QELTResult QELTDefaultVisualizationSceneGraphNode::GetAttributes(QELTVisualizationAttributes*& attributes) const {
  return qelt_model::GetHeld(m_attributes, attributes);
}

QELTResult QELTDefaultVisualizationSceneGraphNode::GetVisualizationPointBody(QELTVisualizationPointBody*& body) const {
  return qelt_model::GetHeld(m_pointBody, body);
}

QELTResult QELTDefaultVisualizationSceneGraphNode::GetVisualizationWireBody(QELTVisualizationWireBody*& body) const {
  return qelt_model::GetHeld(m_wireBody, body);
}

QELTResult QELTDefaultVisualizationSceneGraphNode::GetVisualizationMeshBody(QELTVisualizationMeshBody*& body) const {
  return qelt_model::GetHeld(m_meshBody, body);
}

QELTResult QELTDefaultVisualizationSceneGraphNode::GetVisualizationPMIBody(QELTVisualizationPMIBody*& body) const {
  return qelt_model::GetHeld(m_pmiBody, body);
}

QELTResult QELTDefaultVisualizationSceneGraphNode::GetTransform(QELTVisualizationTransform*& transform) const {
  return qelt_model::GetHeld(m_transform, transform);
}

QELTResult QELTDefaultVisualizationSceneGraphNode::GetBoundingVolume(QELTVisualizationBoundingVolume*& volume) const {
  return qelt_model::GetHeld(m_boundingVolume, volume);
}

QELTResult QELTDefaultVisualizationSceneGraphNode::GetName(QELTString& name) const {
  name = m_name;
  return QELT_S_OK;
}

QELTResult QELTDefaultVisualizationSceneGraphNode::AddChild(QELTVisualizationSceneGraphNode* child) {
  if (child == nullptr) return QELT_E_INVALID_ARGUMENT;
  if (HoldsBody()) return QELT_E_FAIL;
  return qelt_model::AddCounted(m_children, child);
}

QELTResult QELTDefaultVisualizationSceneGraphNode::DetachChildren() {
  CleanUpChildren(m_children);
  return QELT_S_OK;
}

QELTResult QELTDefaultVisualizationSceneGraphNode::SetAttributes(QELTVisualizationAttributes* attributes) {
  m_attributes = QELTVisualizationAttributesHandle(attributes);
  return QELT_S_OK;
}

QELTResult QELTDefaultVisualizationSceneGraphNode::SetVisualizationPointBody(QELTVisualizationPointBody* body) {
  return SetBody(m_children.Count() > 0, m_pointBody, body);
}

QELTResult QELTDefaultVisualizationSceneGraphNode::SetVisualizationWireBody(QELTVisualizationWireBody* body) {
  return SetBody(m_children.Count() > 0, m_wireBody, body);
}

QELTResult QELTDefaultVisualizationSceneGraphNode::SetVisualizationMeshBody(QELTVisualizationMeshBody* body) {
  return SetBody(m_children.Count() > 0, m_meshBody, body);
}

QELTResult QELTDefaultVisualizationSceneGraphNode::SetVisualizationPMIBody(QELTVisualizationPMIBody* body) {
  return SetBody(m_children.Count() > 0, m_pmiBody, body);
}

QELTResult QELTDefaultVisualizationSceneGraphNode::SetTransform(QELTVisualizationTransform* transform) {
  m_transform = transform;
  return QELT_S_OK;
}

QELTResult QELTDefaultVisualizationSceneGraphNode::SetBoundingVolume(QELTVisualizationBoundingVolume* volume) {
  m_boundingVolume = volume;
  return QELT_S_OK;
}

QELTResult QELTDefaultVisualizationSceneGraphNode::SetName(const QELTString& name) {
  m_name = name;
  return QELT_S_OK;
}

// Releases the entries in order. When a default node's count reaches 0, its own children are
// released next (before the following sibling, as a recursive release would) and the node is
// deleted once its list is empty. The pending lists live on the heap, so a deep chain of nodes
// never deepens the call stack.
void QELTDefaultVisualizationSceneGraphNode::CleanUpChildren(
    QELTDynamicArray<QELTVisualizationSceneGraphNode*>& children) {
  if (children.Count() == 0) return;
  PendingStack pending;
  PrefetchFirstChildren(children);
  if (!pending.Push(PendingList{nullptr, &children, 0})) {
    qelt_model::ReleaseAllCounted(children);
    return;
  }
  while (!pending.Empty()) {
    PendingList& top = pending.Top();
    if (top.next == top.children->Count()) {
      top.children->Clear();
      QELTVisualizationSceneGraphNode* const finished = top.owner;
      pending.Pop();
      delete finished;
      continue;
    }
    if (top.next + kReleaseLookAhead < top.children->Count())
      PrefetchNode((*top.children)[top.next + kReleaseLookAhead]);
    QELTVisualizationSceneGraphNode* const child = (*top.children)[top.next++];
    if (child == nullptr) continue;
    if (child->LowerReference() != 0) continue;
    // A node without children releases nothing deep: delete it without the type test,
    // which would cost more than the release itself on the leaves of a large scene.
    int grandchildren = 0;
    if (child->GetChildCount(grandchildren) == QELT_S_OK && grandchildren == 0) {
      delete child;
      continue;
    }
    auto* const node = dynamic_cast<QELTDefaultVisualizationSceneGraphNode*>(child);
    // A node of another implementation releases its own children; so does ours when memory
    // for the pending list runs out, which is the only case that recurses.
    if (node == nullptr || node->m_children.Count() == 0 || !pending.Push(PendingList{node, &node->m_children, 0})) {
      delete child;
      continue;
    }
    PrefetchFirstChildren(node->m_children);
  }
}

// Reads the handles' pointers inline: every AddChild asks, and four calls into the base
// library per added child showed in the cost of building large scenes.
bool QELTDefaultVisualizationSceneGraphNode::HoldsBody() const {
  return m_pointBody != nullptr || m_wireBody != nullptr || m_meshBody != nullptr || m_pmiBody != nullptr;
}
