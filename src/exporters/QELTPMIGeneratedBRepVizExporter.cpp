#include "QELTPMIGeneratedBRepVizExporter.h"

#include <cstring>
#include <new>

#include "QELTDefaultVisualizationBoundingVolume.h"
#include "QELTDefaultVisualizationSceneGraphNode.h"
#include "QELTDefaultVisualizationTransform.h"
#include "QELTExporterRepTypes.h"
#include "QELTVisualizationAttributes.h"
#include "QELTVisualizationBoundingVolume.h"
#include "QELTVisualizationMeshBody.h"
#include "QELTVisualizationPMIBody.h"
#include "QELTVisualizationPointBody.h"
#include "QELTVisualizationSceneGraphNode.h"
#include "QELTVisualizationTransform.h"
#include "QELTVisualizationWireBody.h"

namespace {
QELTExporterRepTypes repTypes;

// The unit reported when the PMI source gives none.
const QELTUnit fallbackUnit = QELT_UNIT_MILLIMETER;

QELTVisualizationAttributes* AttributesOf(QELTVisualizationSceneGraphNode* node) {
  QELTVisualizationAttributes* attributes = nullptr;
  node->GetAttributes(attributes);
  return attributes;
}

void AddChildrenOf(QELTVisualizationSceneGraphNode* source, QELTDefaultVisualizationSceneGraphNode* target) {
  int count = 0;
  source->GetChildCount(count);
  for (int index = 0; index < count; ++index) {
    QELTVisualizationSceneGraphNode* child = nullptr;
    source->GetChildAt(index, child);
    if (child != nullptr) target->AddChild(child);
  }
}

// The bodies are shared: the target's handles take their own references. A target
// that already has children refuses them, as every node does.
void ShareBodiesOf(QELTVisualizationSceneGraphNode* source, QELTDefaultVisualizationSceneGraphNode* target) {
  QELTVisualizationPointBody* pointBody = nullptr;
  if (source->GetVisualizationPointBody(pointBody) == QELT_S_OK) target->SetVisualizationPointBody(pointBody);
  QELTVisualizationWireBody* wireBody = nullptr;
  if (source->GetVisualizationWireBody(wireBody) == QELT_S_OK) target->SetVisualizationWireBody(wireBody);
  QELTVisualizationMeshBody* meshBody = nullptr;
  if (source->GetVisualizationMeshBody(meshBody) == QELT_S_OK) target->SetVisualizationMeshBody(meshBody);
  QELTVisualizationPMIBody* pmiBody = nullptr;
  if (source->GetVisualizationPMIBody(pmiBody) == QELT_S_OK) target->SetVisualizationPMIBody(pmiBody);
}

// A node owns its transform and bounding volume outright, so the target gets copies
// with the same values, never the source's objects.
void CopyTransformOf(QELTVisualizationSceneGraphNode* source, QELTDefaultVisualizationSceneGraphNode* target) {
  QELTVisualizationTransform* transform = nullptr;
  if (source->GetTransform(transform) != QELT_S_OK || transform == nullptr) return;
  QELTDefaultVisualizationTransform* copy = new (std::nothrow) QELTDefaultVisualizationTransform();
  if (copy == nullptr) return;
  float matrix[3][3];
  float translation[3];
  copy->GetTransform(matrix, translation);
  transform->GetTransform(matrix, translation);
  copy->SetTransform(matrix, translation);
  target->SetTransform(copy);
}

// Unset parts are copied as their unset marks, so the copy is set exactly where the
// source is.
void CopyBoundingVolumeOf(QELTVisualizationSceneGraphNode* source, QELTDefaultVisualizationSceneGraphNode* target) {
  QELTVisualizationBoundingVolume* volume = nullptr;
  if (source->GetBoundingVolume(volume) != QELT_S_OK || volume == nullptr) return;
  QELTDefaultVisualizationBoundingVolume* copy = new (std::nothrow) QELTDefaultVisualizationBoundingVolume();
  if (copy == nullptr) return;
  float lower[3];
  float upper[3];
  copy->GetBoundingBox(lower, upper);
  volume->GetBoundingBox(lower, upper);
  copy->SetBoundingBox(lower, upper);
  float centre[3];
  float radius = 0.0f;
  copy->GetBoundingSphere(centre, radius);
  volume->GetBoundingSphere(centre, radius);
  copy->SetBoundingSphere(centre, radius);
  target->SetBoundingVolume(copy);
}

// The root DoPreProcess builds. Its type tells it apart from a root given through
// SetSceneRoot, which preprocessing replaces but never refills.
class MergedRootNode final : public QELTDefaultVisualizationSceneGraphNode {};

// A node made to carry a source root's attributes down to a matching child.
class PushedDownNode final : public QELTDefaultVisualizationSceneGraphNode {};

// The node that carries sourceRoot's attributes down to a matching child that has
// none of its own; null when it cannot be created.
QELTDefaultVisualizationSceneGraphNode* PushDownAttributes(QELTVisualizationAttributes* attributes,
                                                           QELTVisualizationSceneGraphNode* child,
                                                           const QELTString& name) {
  QELTDefaultVisualizationSceneGraphNode* node = new (std::nothrow) PushedDownNode();
  if (node == nullptr) return nullptr;
  node->SetName(name);
  node->SetAttributes(attributes);
  AddChildrenOf(child, node);
  ShareBodiesOf(child, node);
  CopyTransformOf(child, node);
  CopyBoundingVolumeOf(child, node);
  return node;
}

// Counted references on the nodes the merged root is to hold, in order; released
// with the list.
class NodeList {
 public:
  NodeList() = default;
  NodeList(const NodeList&) = delete;
  NodeList& operator=(const NodeList&) = delete;
  ~NodeList() {
    for (int index = 0; index < m_nodes.Count(); ++index) qeltReleaseReference(m_nodes[index]);
  }

  // Takes a reference on `node`; when the list cannot grow, gives it back (a
  // node nobody else holds is destroyed) and returns false.
  bool Add(QELTVisualizationSceneGraphNode* node) {
    node->RaiseReference();
    if (m_nodes.Add(node)) return true;
    qeltReleaseReference(node);
    return false;
  }
  int Count() const { return m_nodes.Count(); }
  QELTVisualizationSceneGraphNode* At(int index) const { return m_nodes[index]; }

 private:
  QELTDynamicArray<QELTVisualizationSceneGraphNode*> m_nodes;
};

// What a node's transform answers, compared bit for bit (an unset mark included).
struct TransformAnswer {
  explicit TransformAnswer(QELTVisualizationSceneGraphNode* node) {
    QELTVisualizationTransform* transform = nullptr;
    node->GetTransform(transform);
    present = transform != nullptr;
    if (present) result = transform->GetTransform(matrix, translation);
  }
  bool operator==(const TransformAnswer& other) const {
    return present == other.present && static_cast<long>(result) == static_cast<long>(other.result) &&
           std::memcmp(matrix, other.matrix, sizeof matrix) == 0 &&
           std::memcmp(translation, other.translation, sizeof translation) == 0;
  }
  bool present = false;
  QELTResult result;
  float matrix[3][3] = {};
  float translation[3] = {};
};

struct BoundingVolumeAnswer {
  explicit BoundingVolumeAnswer(QELTVisualizationSceneGraphNode* node) {
    QELTVisualizationBoundingVolume* volume = nullptr;
    node->GetBoundingVolume(volume);
    present = volume != nullptr;
    if (!present) return;
    boxResult = volume->GetBoundingBox(box[0], box[1]);
    sphereResult = volume->GetBoundingSphere(centre, radius);
  }
  bool operator==(const BoundingVolumeAnswer& other) const {
    return present == other.present && static_cast<long>(boxResult) == static_cast<long>(other.boxResult) &&
           static_cast<long>(sphereResult) == static_cast<long>(other.sphereResult) &&
           std::memcmp(box, other.box, sizeof box) == 0 && std::memcmp(centre, other.centre, sizeof centre) == 0 &&
           std::memcmp(&radius, &other.radius, sizeof radius) == 0;
  }
  bool present = false;
  QELTResult boxResult;
  QELTResult sphereResult;
  float box[2][3] = {};
  float centre[3] = {};
  float radius = 0.0f;
};

bool SameChildren(QELTVisualizationSceneGraphNode* a, QELTVisualizationSceneGraphNode* b) {
  int count = 0;
  int otherCount = 0;
  a->GetChildCount(count);
  b->GetChildCount(otherCount);
  if (count != otherCount) return false;
  for (int index = 0; index < count; ++index) {
    QELTVisualizationSceneGraphNode* child = nullptr;
    QELTVisualizationSceneGraphNode* otherChild = nullptr;
    a->GetChildAt(index, child);
    b->GetChildAt(index, otherChild);
    if (child != otherChild) return false;
  }
  return true;
}

bool SameBodies(QELTVisualizationSceneGraphNode* a, QELTVisualizationSceneGraphNode* b) {
  QELTVisualizationPointBody* points[2] = {};
  QELTVisualizationWireBody* wires[2] = {};
  QELTVisualizationMeshBody* meshes[2] = {};
  QELTVisualizationPMIBody* pmis[2] = {};
  QELTVisualizationSceneGraphNode* nodes[2] = {a, b};
  for (int i = 0; i < 2; ++i) {
    nodes[i]->GetVisualizationPointBody(points[i]);
    nodes[i]->GetVisualizationWireBody(wires[i]);
    nodes[i]->GetVisualizationMeshBody(meshes[i]);
    nodes[i]->GetVisualizationPMIBody(pmis[i]);
  }
  return points[0] == points[1] && wires[0] == wires[1] && meshes[0] == meshes[1] && pmis[0] == pmis[1];
}

// True when `served` may stay in place of the pushed-down node `wanted`: both were
// pushed down and every query gives the same answer on both (name, attributes,
// children and bodies as the same objects, transform and bounding volume values).
bool ServedAnswersAsWanted(QELTVisualizationSceneGraphNode* served, QELTVisualizationSceneGraphNode* wanted) {
  if (!dynamic_cast<PushedDownNode*>(served) || !dynamic_cast<PushedDownNode*>(wanted)) return false;
  QELTVisualizationSceneGraphNode* const a = served;
  QELTVisualizationSceneGraphNode* const b = wanted;
  QELTString name;
  QELTString otherName;
  a->GetName(name);
  b->GetName(otherName);
  return name.equals(otherName) && AttributesOf(a) == AttributesOf(b) && SameChildren(a, b) && SameBodies(a, b) &&
         TransformAnswer(a) == TransformAnswer(b) && BoundingVolumeAnswer(a) == BoundingVolumeAnswer(b);
}

bool HoldsExactly(QELTVisualizationSceneGraphNode* root, const NodeList& nodes) {
  int count = 0;
  root->GetChildCount(count);
  if (count != nodes.Count()) return false;
  for (int index = 0; index < count; ++index) {
    QELTVisualizationSceneGraphNode* child = nullptr;
    root->GetChildAt(index, child);
    if (child != nodes.At(index)) return false;
  }
  return true;
}

QELTVisualizationSceneGraphNode* SceneRootOf(QELTVisualizationExporter* source) {
  QELTVisualizationSceneGraphNode* root = nullptr;
  if (source != nullptr) source->GetSceneRoot(root);
  return root;
}
}  // namespace

QELTPMIGeneratedBRepVizExporter::QELTPMIGeneratedBRepVizExporter(QELTDocument* document,
                                                                 QELTVisualizationExporter* geometryExporter,
                                                                 QELTVisualizationExporter* pmiExporter)
    : QELTDefaultVisualizationExporter(document), m_geometrySource(geometryExporter), m_pmiSource(pmiExporter) {}

QELTPMIGeneratedBRepVizExporter::~QELTPMIGeneratedBRepVizExporter() {
  m_geometrySource = nullptr;
  m_pmiSource = nullptr;
  QELTVisualizationSceneGraphNode* root = nullptr;
  // The held root is always a default node: SetSceneRoot takes nothing else.
  if (QELTDefaultVisualizationExporter::GetSceneRoot(root) == QELT_S_OK)
    static_cast<QELTDefaultVisualizationSceneGraphNode*>(root)->DetachChildren();
}

// Consumers borrow nodes from the served scene and the utilities preprocess on
// every query, so a run keeps what it built before: the merged root stays the same
// object and is refilled in place, and a pushed-down node is replaced only when the
// new one would answer differently. While the sources are unchanged a run frees
// nothing.
QELTResult QELTPMIGeneratedBRepVizExporter::DoPreProcess() {
  QELTVisualizationSceneGraphNode* held = nullptr;
  QELTDefaultVisualizationExporter::GetSceneRoot(held);
  QELTDefaultVisualizationSceneGraphNode* mergedRoot = dynamic_cast<MergedRootNode*>(held);
  const bool fresh = mergedRoot == nullptr;
  if (fresh) mergedRoot = new (std::nothrow) MergedRootNode();
  if (mergedRoot == nullptr) return QELT_E_FAIL;
  QELTDefaultVisualizationSceneGraphNodeHandle keep(mergedRoot);
  if (fresh) mergedRoot->SetName(QELTVisualizationSceneGraphNode::QELT_VIS_NODE_ROOT);

  // The nodes the run wants, built on a scratch root so that the transfer rules
  // stay in one place.
  QELTDefaultVisualizationSceneGraphNode* scratch = new (std::nothrow) QELTDefaultVisualizationSceneGraphNode();
  if (scratch == nullptr) return QELT_E_FAIL;
  QELTDefaultVisualizationSceneGraphNodeHandle scratchHolder(scratch);
  if (QELTVisualizationSceneGraphNode* geometryRoot = SceneRootOf(m_geometrySource))
    TransferSceneNode(geometryRoot, scratch, QELTVisualizationSceneGraphNode::QELT_VIS_NODE_GEOMETRY);
  if (QELTVisualizationSceneGraphNode* pmiRoot = SceneRootOf(m_pmiSource))
    TransferSceneNode(pmiRoot, scratch, QELTVisualizationSceneGraphNode::QELT_VIS_NODE_PMI);

  int wanted = 0;
  int current = 0;
  scratch->GetChildCount(wanted);
  mergedRoot->GetChildCount(current);
  NodeList nodes;
  for (int index = 0; index < wanted; ++index) {
    QELTVisualizationSceneGraphNode* node = nullptr;
    scratch->GetChildAt(index, node);
    QELTVisualizationSceneGraphNode* served = nullptr;
    if (index < current) mergedRoot->GetChildAt(index, served);
    if (served != nullptr && ServedAnswersAsWanted(served, node)) node = served;
    if (!nodes.Add(node)) return QELT_E_FAIL;
  }
  scratch->DetachChildren();

  if (!HoldsExactly(mergedRoot, nodes)) {
    mergedRoot->DetachChildren();
    for (int index = 0; index < nodes.Count(); ++index) mergedRoot->AddChild(nodes.At(index));
  }
  if (fresh) QELTDefaultVisualizationExporter::SetSceneRoot(mergedRoot);
  return QELT_S_OK;
}

QELTResult QELTPMIGeneratedBRepVizExporter::GetVisualizationUnit(QELTUnit& unit) {
  unit = fallbackUnit;
  if (m_pmiSource == nullptr) return QELT_S_OK;
  QELTUnit pmiUnit = fallbackUnit;
  if (m_pmiSource->GetVisualizationUnit(pmiUnit) == QELT_S_OK && pmiUnit != QELT_UNIT_NONE) unit = pmiUnit;
  return QELT_S_OK;
}

QELTResult QELTPMIGeneratedBRepVizExporter::GetVisualizationDataSharing(QELTVisualizationDataSharing& sharing) {
  QELTVisualizationDataSharing geometrySharing = QELT_VIS_DATA_SHARING_NONE;
  QELTResult geometryResult = QELT_E_FAIL;
  if (m_geometrySource != nullptr) geometryResult = m_geometrySource->GetVisualizationDataSharing(geometrySharing);
  QELTVisualizationDataSharing pmiSharing = QELT_VIS_DATA_SHARING_NONE;
  QELTResult pmiResult = QELT_E_FAIL;
  if (m_pmiSource != nullptr) pmiResult = m_pmiSource->GetVisualizationDataSharing(pmiSharing);
  bool bothAnswered = geometryResult == QELT_S_OK && pmiResult == QELT_S_OK;
  sharing = bothAnswered ? geometrySharing : QELT_VIS_DATA_SHARING_NONE;
  return QELT_S_OK;
}

QELTResult QELTPMIGeneratedBRepVizExporter::TransferSceneNode(QELTVisualizationSceneGraphNode* sourceRoot,
                                                              QELTDefaultVisualizationSceneGraphNode* targetRoot,
                                                              const QELTString& name) {
  if (sourceRoot == nullptr || targetRoot == nullptr || name.length() == 0) return QELT_E_INVALID_ARGUMENT;
  QELTVisualizationAttributes* rootAttributes = AttributesOf(sourceRoot);
  int count = 0;
  sourceRoot->GetChildCount(count);
  for (int index = 0; index < count; ++index) {
    QELTVisualizationSceneGraphNode* child = nullptr;
    if (sourceRoot->GetChildAt(index, child) != QELT_S_OK || child == nullptr) continue;
    QELTString childName;
    child->GetName(childName);
    if (!childName.equals(name)) continue;
    if (rootAttributes == nullptr || AttributesOf(child) != nullptr) {
      targetRoot->AddChild(child);
      continue;
    }
    QELTDefaultVisualizationSceneGraphNode* pushedDown = PushDownAttributes(rootAttributes, child, name);
    if (pushedDown != nullptr && targetRoot->AddChild(pushedDown) != QELT_S_OK) delete pushedDown;
  }
  return QELT_S_OK;
}
