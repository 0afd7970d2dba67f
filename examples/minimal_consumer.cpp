// Minimal consumer: a writer reaches the document's visualization exporter,
// preprocesses it and walks the scene through the interfaces only.
#include <cstdio>
#include <vector>

#include "QELTDefaultVisualizationExporter.h"
#include "QELTMivor.h"
#include "QELTVisualizationRep.h"
#include "QELTVizUtils.h"

namespace {

// Prints every node with its mesh body's face count; an explicit stack keeps
// deep trees off the call stack.
void Walk(QELTVisualizationSceneGraphNode* root) {
  std::vector<std::pair<QELTVisualizationSceneGraphNode*, int>> stack{{root, 0}};
  while (!stack.empty()) {
    auto [node, depth] = stack.back();
    stack.pop_back();
    QELTString name;
    node->GetName(name);
    char16_t buffer[64];
    name.convertToWideCharacter(buffer, 64);
    std::printf("%*s", 2 * depth, "");
    for (const char16_t* c = buffer; *c != 0; ++c) std::putchar(*c < 128 ? static_cast<char>(*c) : '?');
    QELTVisualizationMeshBody* body = nullptr;
    int faces = 0;
    if (node->GetVisualizationMeshBody(body).IsSuccess() && body->GetFaceCount(faces).IsSuccess()) {
      std::printf(": mesh body with %d face(s)", faces);
    }
    std::printf("\n");
    int count = 0;
    node->GetChildCount(count);
    for (int i = count - 1; i >= 0; --i) {
      QELTVisualizationSceneGraphNode* child = nullptr;
      if (node->GetChildAt(i, child).IsSuccess()) stack.push_back({child, depth + 1});
    }
  }
}

int Consume(QELTDocument& document) {
  QELTRepType type("Visualization");
  QELTExportRepresentation* representation = nullptr;
  if (!document.GetExportRep(type, representation).IsSuccess()) {
    std::fprintf(stderr, "consumer: the document has no visualization\n");
    return 1;
  }
  auto* exporter = static_cast<QELTVisualizationExporter*>(representation);
  QELTVizUtils::PreProcess(exporter);  // options are optional; the scene is ready after this
  QELTVisualizationSceneGraphNode* root = nullptr;
  if (!exporter->GetSceneRoot(root).IsSuccess()) {
    std::fprintf(stderr, "consumer: the exporter has no scene\n");
    return 1;
  }
  Walk(root);  // borrowed: the exporter keeps the scene alive
  std::printf("BRep visualization: %s\n", QELTVizUtils::HasNoBRepViz(&document) ? "no" : "yes");
  return 0;
}

}  // namespace

int main() {
  // Stand-in for a reader: a root with an empty "Geometry" node.
  QELTDocument document;
  QELTDefaultVisualizationExporter exporter(&document);
  QELTDefaultVisualizationSceneGraphNodeHandle root(new QELTDefaultVisualizationSceneGraphNode);
  auto* geometry = new QELTDefaultVisualizationSceneGraphNode;
  root->SetName(QELTVisualizationSceneGraphNode::QELT_VIS_NODE_ROOT);
  geometry->SetName(QELTVisualizationSceneGraphNode::QELT_VIS_NODE_GEOMETRY);
  root->AddChild(geometry);
  exporter.SetSceneRoot(root);
  document.SetExportRep(&exporter);

  return Consume(document);
}
