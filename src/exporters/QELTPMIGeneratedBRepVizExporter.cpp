#include "QELTPMIGeneratedBRepVizExporter.h"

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

// The node that carries sourceRoot's attributes down to a matching child that has
// none of its own; null when it cannot be created.
QELTDefaultVisualizationSceneGraphNode* PushDownAttributes(QELTVisualizationAttributes* attributes,
                                                           QELTVisualizationSceneGraphNode* child,
                                                           const QELTString& name) {
  QELTDefaultVisualizationSceneGraphNode* node = new (std::nothrow) QELTDefaultVisualizationSceneGraphNode();
  if (node == nullptr) return nullptr;
  node->SetName(name);
  node->SetAttributes(attributes);
  AddChildrenOf(child, node);
  ShareBodiesOf(child, node);
  CopyTransformOf(child, node);
  CopyBoundingVolumeOf(child, node);
  return node;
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

QELTResult QELTPMIGeneratedBRepVizExporter::DoPreProcess() {
  QELTDefaultVisualizationSceneGraphNode* mergedRoot = new (std::nothrow) QELTDefaultVisualizationSceneGraphNode();
  if (mergedRoot == nullptr) return QELT_E_FAIL;
  mergedRoot->SetName(QELTVisualizationSceneGraphNode::QELT_VIS_NODE_ROOT);
  if (QELTVisualizationSceneGraphNode* geometryRoot = SceneRootOf(m_geometrySource))
    TransferSceneNode(geometryRoot, mergedRoot, QELTVisualizationSceneGraphNode::QELT_VIS_NODE_GEOMETRY);
  if (QELTVisualizationSceneGraphNode* pmiRoot = SceneRootOf(m_pmiSource))
    TransferSceneNode(pmiRoot, mergedRoot, QELTVisualizationSceneGraphNode::QELT_VIS_NODE_PMI);
  QELTDefaultVisualizationExporter::SetSceneRoot(mergedRoot);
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
