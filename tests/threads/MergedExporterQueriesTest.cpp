// The utilities' queries on a finished document whose "Visualization" exporter
// merges two sources: every query preprocesses, and a preprocess that finds its
// sources unchanged must write nothing, so that eight threads may ask at once
// as they may call plain getters. The ThreadSanitizer build reports any race;
// every build checks the answers and that the served scene stays the same
// objects.

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "QELTDefaultVisualizationAttributes.h"
#include "QELTDefaultVisualizationColor.h"
#include "QELTDefaultVisualizationExporter.h"
#include "QELTDefaultVisualizationSceneGraphNode.h"
#include "QELTDefaultVisualizationTransform.h"
#include "QELTMivor.h"
#include "QELTPMIGeneratedBRepVizExporter.h"
#include "QELTVizUtils.h"

namespace {

constexpr int kThreads = 8;
constexpr int kRounds = 200;

QELTDefaultVisualizationSceneGraphNode* NamedNode(const QELTString& name) {
  auto* node = new QELTDefaultVisualizationSceneGraphNode();
  node->SetName(name);
  return node;
}

QELTDefaultVisualizationAttributes* RedAttributes() {
  auto* color = new QELTDefaultVisualizationColor();
  const unsigned short red[3] = {255, 0, 0};
  color->SetRGBColor(red);
  auto* attributes = new QELTDefaultVisualizationAttributes();
  attributes->SetColor(color);
  return attributes;
}

// The geometry source's root has attributes: its "Geometry" child without any
// is served through a pushed-down node, the one with its own is shared as it
// is. The PMI source's "PMI" child is shared.
struct Sources {
  Sources() {
    QELTDefaultVisualizationSceneGraphNode* geometryRoot = NamedNode(u"Root");
    geometryRoot->SetAttributes(RedAttributes());
    QELTDefaultVisualizationSceneGraphNode* plain = NamedNode(QELTVisualizationSceneGraphNode::QELT_VIS_NODE_GEOMETRY);
    plain->AddChild(NamedNode(u"Part"));
    auto* placed = new QELTDefaultVisualizationTransform();
    const float matrix[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    const float translation[3] = {1, 2, 3};
    placed->SetTransform(matrix, translation);
    plain->SetTransform(placed);
    geometryRoot->AddChild(plain);
    QELTDefaultVisualizationSceneGraphNode* coloured =
        NamedNode(QELTVisualizationSceneGraphNode::QELT_VIS_NODE_GEOMETRY);
    coloured->SetAttributes(RedAttributes());
    geometryRoot->AddChild(coloured);
    geometry.SetSceneRoot(geometryRoot);

    QELTDefaultVisualizationSceneGraphNode* pmiRoot = NamedNode(u"Root");
    pmiRoot->AddChild(NamedNode(QELTVisualizationSceneGraphNode::QELT_VIS_NODE_PMI));
    pmi.SetSceneRoot(pmiRoot);
  }

  QELTDocument document;
  QELTDefaultVisualizationExporter geometry{document};
  QELTDefaultVisualizationExporter pmi{document};
};

// The served root and its children, in order.
std::vector<QELTVisualizationSceneGraphNode*> ServedScene(QELTVisualizationExporter& exporter) {
  QELTVisualizationSceneGraphNode* root = nullptr;
  exporter.GetSceneRoot(root);
  std::vector<QELTVisualizationSceneGraphNode*> scene{root};
  int count = 0;
  if (root) root->GetChildCount(count);
  for (int index = 0; index < count; ++index) {
    QELTVisualizationSceneGraphNode* child = nullptr;
    root->GetChildAt(index, child);
    scene.push_back(child);
  }
  return scene;
}

TEST(MergedExporterQueriesTest, QueriesOnAFinishedDocumentRunOnEightThreads) {
  Sources sources;
  QELTDocument document;
  QELTPMIGeneratedBRepVizExporter merged(&document, &sources.geometry, &sources.pmi);
  document.SetExportRep(&merged);
  // The first query finishes the document: it builds the merged scene.
  ASSERT_FALSE(QELTVizUtils::HasNoBRepViz(&document));
  const std::vector<QELTVisualizationSceneGraphNode*> before = ServedScene(merged);
  ASSERT_EQ(before.size(), 4u) << "the root, two Geometry nodes and the PMI node";

  std::atomic<int> wrongAnswers{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&] {
      for (int round = 0; round < kRounds; ++round) {
        const bool answers[] = {
            QELTVizUtils::HasNoBRepViz(&document),
            QELTVizUtils::HasPmiVizButNoBRepViz(&document),
            QELTVizUtils::HasNoBRepViz(&merged),
            QELTVizUtils::HasPmiVizButNoBRepViz(&merged),
        };
        for (bool answer : answers) wrongAnswers += answer ? 1 : 0;
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(wrongAnswers.load(), 0) << "the document has geometry and PMI: every query answers false";
  EXPECT_EQ(ServedScene(merged), before) << "unchanged sources keep the served scene as it was";
}

}  // namespace
