#ifndef QELT_DEFAULT_VISUALIZATION_SCENE_GRAPH_NODE_H
#define QELT_DEFAULT_VISUALIZATION_SCENE_GRAPH_NODE_H

#include "QELTVisualizationAttributes.h"
#include "QELTVisualizationMeshBody.h"
#include "QELTVisualizationPMIBody.h"
#include "QELTVisualizationPointBody.h"
#include "QELTVisualizationSceneGraphNode.h"
#include "QELTVisualizationWireBody.h"

// A node holds one counted reference on each child entry, its attribute set and its bodies. It owns
// its transform and bounding volume outright: it never counts them and deletes the ones it holds when
// it is destroyed. A node never holds children and bodies at once.
class QELT_VIS_API QELTDefaultVisualizationSceneGraphNode : public QELTVisualizationSceneGraphNode {
 public:
  // An empty, unnamed leaf; reference count 0.
  QELTDefaultVisualizationSceneGraphNode();
  // Releases the children (destroying those whose count reaches 0, however deep the tree, without
  // recursion), deletes the transform and the bounding volume, then releases attributes and bodies.
  // A default child whose count reaches 0 has its own children released before it is destroyed.
  virtual ~QELTDefaultVisualizationSceneGraphNode();

  using QELTVisualizationSceneGraphNode::GetName;

  QELTResult GetChildCount(int& count) const override;
  QELTResult GetChildAt(int index, QELTVisualizationSceneGraphNode*& child) const override;
  QELTResult IsLeaf(bool& isLeaf) const override;
  QELTResult GetAttributes(QELTVisualizationAttributes*& attributes) const override;
  QELTResult GetVisualizationPointBody(QELTVisualizationPointBody*& body) const override;
  QELTResult GetVisualizationWireBody(QELTVisualizationWireBody*& body) const override;
  QELTResult GetVisualizationMeshBody(QELTVisualizationMeshBody*& body) const override;
  QELTResult GetVisualizationPMIBody(QELTVisualizationPMIBody*& body) const override;
  QELTResult GetTransform(QELTVisualizationTransform*& transform) const override;
  QELTResult GetBoundingVolume(QELTVisualizationBoundingVolume*& volume) const override;
  QELTResult GetName(QELTString& name) const override;

  // Appends the child and raises its count (repeats are allowed, each holds its own reference; the
  // caller must never create a cycle). QELT_E_INVALID_ARGUMENT for null; QELT_E_FAIL, with nothing
  // changed, when the node carries a body or the list cannot grow.
  virtual QELTResult AddChild(QELTVisualizationSceneGraphNode* child);
  // Empties the child list, releasing each entry (a child whose count reaches 0 is destroyed, one
  // held elsewhere lives on). Everything else stays. QELT_S_OK.
  virtual QELTResult DetachChildren();
  // Holds a reference on the attribute set and releases the previous one; null empties it. QELT_S_OK.
  virtual QELTResult SetAttributes(QELTVisualizationAttributes* attributes);
  // The body setters hold a reference on the body and release the previous one; null empties the
  // slot. QELT_E_FAIL, with nothing changed (also for null), when the node has a child.
  virtual QELTResult SetVisualizationPointBody(QELTVisualizationPointBody* body);
  virtual QELTResult SetVisualizationWireBody(QELTVisualizationWireBody* body);
  virtual QELTResult SetVisualizationMeshBody(QELTVisualizationMeshBody* body);
  virtual QELTResult SetVisualizationPMIBody(QELTVisualizationPMIBody* body);
  // Takes sole charge of the transform (null allowed): the caller gives it to no other node and does
  // not delete it while the node holds it. The replaced one is not destroyed: charge of it returns
  // to the caller. QELT_S_OK.
  virtual QELTResult SetTransform(QELTVisualizationTransform* transform);
  // Takes sole charge of the bounding volume (null allowed) without counting it: the caller must hold
  // no counted reference on it and give it to no other node. The replaced one is not destroyed:
  // charge of it returns to the caller. QELT_S_OK.
  virtual QELTResult SetBoundingVolume(QELTVisualizationBoundingVolume* volume);
  // Stores a copy of the name, the empty one included; QELT_S_OK.
  virtual QELTResult SetName(const QELTString& name);

 private:
  bool HoldsBody() const;
  static void CleanUpChildren(QELTDynamicArray<QELTVisualizationSceneGraphNode*>& children);

  QELTDynamicArray<QELTVisualizationSceneGraphNode*> m_children;
  QELTString m_name;
  QELTVisualizationAttributesHandle m_attributes;
  QELTVisualizationTransform* m_transform;
  QELTVisualizationBoundingVolume* m_boundingVolume;
  QELTVisualizationPointBodyHandle m_pointBody;
  QELTVisualizationWireBodyHandle m_wireBody;
  QELTVisualizationMeshBodyHandle m_meshBody;
  QELTVisualizationPMIBodyHandle m_pmiBody;
};

QELT_VIS_DECLARE_HANDLE(QELTDefaultVisualizationSceneGraphNodeHandle, QELTDefaultVisualizationSceneGraphNode);

#endif  // QELT_DEFAULT_VISUALIZATION_SCENE_GRAPH_NODE_H
