/*
 * Starts a new node's reference count at 0; a parent's child list raises it when the node is
 * added.
 */
#include "QELTVisualizationSceneGraphNode.h"

QELTVisualizationSceneGraphNode::QELTVisualizationSceneGraphNode() : QELTReferenceCount(0) {}
QELTVisualizationSceneGraphNode::~QELTVisualizationSceneGraphNode() = default;
QELT_VIS_DEFINE_HANDLE(QELTVisualizationSceneGraphNodeHandle);
