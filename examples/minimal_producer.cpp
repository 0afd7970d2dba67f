// Minimal producer: a reader of a CAD format fills the model bottom-up and
// hands it to a default exporter registered with its document.
#include <cstdio>

#include "QELTDefaultVisualizationExporter.h"
#include "QELTMivor.h"
#include "QELTVisualizationRep.h"

int main() {
  // Arrays: one triangle. Tessellation indices are coordinate offsets (3 per point).
  const float corners[] = {0, 0, 0, 10, 0, 0, 0, 10, 0};
  const float normals[] = {0, 0, 1, 0, 0, 1, 0, 0, 1};
  int triangle[] = {0, 3, 6};
  auto* points = new QELTDefaultVisualizationPointsArray;
  auto* normalArray = new QELTDefaultVisualizationNormalsArray;
  auto* groups = new QELTDefaultVisualizationTessellationArray;
  points->SetPoints(corners, 3);
  normalArray->SetNormals(normals, 3);
  groups->AddTessellationData(QELTVisualizationTessellationArray::QELTVisualizationTessellationFormat(1), triangle, 3);

  // Primitive, body, leaf node, root. Each holder takes one reference on
  // what it is handed; new objects start at 0, so nothing is released here.
  auto* face = new QELTDefaultVisualizationMesh;
  auto* body = new QELTDefaultVisualizationMeshBody;
  auto* leaf = new QELTDefaultVisualizationSceneGraphNode;
  auto* geometry = new QELTDefaultVisualizationSceneGraphNode;
  QELTResult result = face->SetMeshData(points, normalArray, groups, nullptr, nullptr);
  result &= body->AddFace(face);
  result &= leaf->SetName(QELTString(u"Triangle"));
  result &= leaf->SetVisualizationMeshBody(body);
  result &= geometry->SetName(QELTVisualizationSceneGraphNode::QELT_VIS_NODE_GEOMETRY);
  result &= geometry->AddChild(leaf);
  QELTDefaultVisualizationSceneGraphNodeHandle root(new QELTDefaultVisualizationSceneGraphNode);
  result &= root->SetName(QELTVisualizationSceneGraphNode::QELT_VIS_NODE_ROOT);
  result &= root->AddChild(geometry);

  // The exporter holds the root; the document finds the exporter under
  // "Visualization" and does not own it.
  QELTDocument document;
  document.SetUnit(QELT_UNIT_MILLIMETER);
  QELTDefaultVisualizationExporter exporter(&document);
  result &= exporter.SetSceneRoot(root);
  document.SetExportRep(&exporter);

  if (!result.IsSuccess()) {
    std::fprintf(stderr, "producer: a step failed with 0x%lx\n", static_cast<long>(result));
    return 1;
  }
  std::printf("producer: one triangle under Root/Geometry, registered in millimetres\n");
  return 0;
}
