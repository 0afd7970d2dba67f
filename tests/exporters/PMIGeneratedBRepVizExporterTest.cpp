/*
 * Tests the exporter that merges the scenes of a geometry source and a PMI source under one root.
 * PreProcess picks the "Geometry" children of the first source's root and the "PMI" children of
 * the second's; GetSceneRoot then serves the result. A matching child is normally shared, but if
 * it lacks attributes and its root has some, a new node takes its place and carries the root's
 * attributes. Most tests follow reference counts, since nodes and bodies belong to source and
 * merged scene at once. The rest cover repeated runs, changed sources, destruction order, and the
 * unit and data-sharing answers.
 */
#include <gtest/gtest.h>

#include <vector>

#include "ExporterTestSupport.h"
#include "QELTDefaultVisualizationAttributes.h"
#include "QELTDefaultVisualizationBoundingVolume.h"
#include "QELTDefaultVisualizationMeshBody.h"
#include "QELTDefaultVisualizationPMIBody.h"
#include "QELTDefaultVisualizationPointBody.h"
#include "QELTDefaultVisualizationSceneGraphNode.h"
#include "QELTDefaultVisualizationTransform.h"
#include "QELTDefaultVisualizationWireBody.h"
#include "QELTPMIGeneratedBRepVizExporter.h"
#include "QELTVizUtils.h"

namespace {

using exporter_test::CountOf;
using exporter_test::NamedNode;
using exporter_test::ScriptedExporter;
using exporter_test::Str;

using Sharing = QELTVisualizationExporter::QELTVisualizationDataSharing;

QELTString NameOf(QELTVisualizationSceneGraphNode* node) {
  QELTString name;
  node->GetName(name);
  return name;
}

int ChildCountOf(QELTVisualizationSceneGraphNode* node) {
  // Starts at -1, so a query that writes nothing is not mistaken for a node without children.
  int count = -1;
  node->GetChildCount(count);
  return count;
}

// Returns a borrowed pointer that stays valid only while the node keeps this child.
QELTVisualizationSceneGraphNode* ChildOf(QELTVisualizationSceneGraphNode* node, int index) {
  QELTVisualizationSceneGraphNode* child = nullptr;
  node->GetChildAt(index, child);
  return child;
}

// Does not preprocess: before PreProcess has run there is no merged root to serve. The pointer is
// borrowed from the exporter.
QELTVisualizationSceneGraphNode* MergedRoot(QELTPMIGeneratedBRepVizExporter& exporter) {
  QELTVisualizationSceneGraphNode* root = nullptr;
  exporter.GetSceneRoot(root);
  return root;
}

// A source exporter serving a root with the named children.
struct Source {
  // AddChild gives each child its first reference and SetSceneRoot does the same for the root.
  // Every child thus starts at a count of 1, and a count of 2 in the tests means that the merged
  // scene shares it.
  explicit Source(std::initializer_list<const char*> childNames) {
    root = NamedNode("Root");
    for (const char* name : childNames) {
      QELTDefaultVisualizationSceneGraphNode* child = NamedNode(name);
      root->AddChild(child);
      children.push_back(child);
    }
    exporter.SetSceneRoot(root);
  }

  ScriptedExporter exporter;
  // This pointer and those in children are plain and borrowed. They hold good while the exporter
  // above keeps the root, so a test that gives the exporter another root has to stop relying on
  // them.
  QELTDefaultVisualizationSceneGraphNode* root;
  std::vector<QELTDefaultVisualizationSceneGraphNode*> children;
};

TEST(PMIGeneratedBRepVizExporterTest, WithoutSourcesTheMergedRootIsAnEmptyRoot) {
  QELTPMIGeneratedBRepVizExporter exporter(nullptr, nullptr, nullptr);
  QELTVisualizationSceneGraphNode* root = nullptr;
  // Construction alone builds nothing; the root comes into being with PreProcess, even if there is
  // no source to read.
  EXPECT_EQ(exporter.GetSceneRoot(root), QELT_E_NOT_FOUND);

  EXPECT_EQ(exporter.PreProcess(), QELT_S_OK);
  ASSERT_EQ(exporter.GetSceneRoot(root), QELT_S_OK);
  EXPECT_TRUE(NameOf(root).equals(QELTVisualizationSceneGraphNode::QELT_VIS_NODE_ROOT));
  EXPECT_EQ(ChildCountOf(root), 0);
  EXPECT_EQ(CountOf(root), 1u);
}

TEST(PMIGeneratedBRepVizExporterTest, TopLevelMatchingChildrenAreSharedInOrder) {
  // The matches are at indices 0 and 2 in both sources. Each also holds a node with the other
  // source's name, which must be left alone.
  Source geometry({"Geometry", "Other", "Geometry", "PMI"});
  Source pmi({"PMI", "Geometry", "PMI"});
  QELTDefaultVisualizationSceneGraphNode* nestedPMI = NamedNode("PMI");
  geometry.children[1]->AddChild(nestedPMI);
  {
    // The exporter lives in its own block, so the counts checked after it show what its
    // destruction gave back.
    QELTPMIGeneratedBRepVizExporter exporter(nullptr, &geometry.exporter, &pmi.exporter);
    ASSERT_EQ(exporter.PreProcess(), QELT_S_OK);
    EXPECT_EQ(geometry.exporter.preProcessRuns, 0) << "the sources' own preprocessing is not run";
    QELTVisualizationSceneGraphNode* merged = MergedRoot(exporter);
    // Geometry matches come first, then PMI matches, each group in the order of its source.
    const QELTVisualizationSceneGraphNode* expected[] = {geometry.children[0], geometry.children[2], pmi.children[0],
                                                         pmi.children[2]};
    ASSERT_EQ(ChildCountOf(merged), 4);
    for (int index = 0; index < 4; ++index) {
      EXPECT_EQ(ChildOf(merged, index), expected[index]) << "child " << index;
      // One reference from the source's root and one from the merged root.
      EXPECT_EQ(CountOf(expected[index]), 2u) << "child " << index;
    }
    EXPECT_EQ(CountOf(geometry.children[1]), 1u);
    EXPECT_EQ(CountOf(geometry.children[3]), 1u) << "a PMI node of the geometry source is not taken";
    EXPECT_EQ(CountOf(pmi.children[1]), 1u) << "a Geometry node of the PMI source is not taken";
    EXPECT_EQ(CountOf(nestedPMI), 1u) << "only direct children of the source root are examined";
  }
  for (QELTDefaultVisualizationSceneGraphNode* child : geometry.children) EXPECT_EQ(CountOf(child), 1u);
  for (QELTDefaultVisualizationSceneGraphNode* child : pmi.children) EXPECT_EQ(CountOf(child), 1u);
  EXPECT_EQ(ChildCountOf(geometry.root), 4) << "the source scenes are not touched";
  EXPECT_EQ(ChildCountOf(pmi.root), 3);
}

// The merging exporter holds its own reference on every node it shares, and its
// destruction does not reach into the sources: the shared node goes exactly once,
// with whichever holder goes last.
TEST(PMIGeneratedBRepVizExporterTest, SharedNodeIsDestroyedOnceWhicheverHolderGoesLast) {
  // Both orders are needed: the node has to survive the loss of either holder, and the merging
  // exporter must be destructible after its source has gone.
  for (bool sourceGoesFirst : {false, true}) {
    int destroyed = 0;
    auto* geometry = new Counted<QELTDefaultVisualizationSceneGraphNode>(&destroyed);
    geometry->SetName(Str("Geometry"));
    QELTDefaultVisualizationSceneGraphNode* root = NamedNode("Root");
    root->AddChild(geometry);
    auto* source = new ScriptedExporter();
    source->SetSceneRoot(root);
    // The source is passed as a plain pointer and stays the caller's to delete, which is why both
    // exporters are deleted separately below.
    auto* merging = new QELTPMIGeneratedBRepVizExporter(nullptr, source, nullptr);
    merging->PreProcess();
    EXPECT_EQ(CountOf(geometry), 2u) << "source goes first: " << sourceGoesFirst;

    // The cast gives the two branches of the conditional a common type. Both exporters are then
    // deleted through this base class.
    QELTRepresentation* first = sourceGoesFirst ? static_cast<QELTRepresentation*>(source) : merging;
    QELTRepresentation* last = sourceGoesFirst ? static_cast<QELTRepresentation*>(merging) : source;
    delete first;
    // The first deletion takes the count from 2 to 1. A 1 here would mean that one exporter had
    // destroyed a node the other still holds.
    EXPECT_EQ(destroyed, 0) << "source goes first: " << sourceGoesFirst;
    EXPECT_EQ(CountOf(geometry), 1u) << "source goes first: " << sourceGoesFirst;
    delete last;
    EXPECT_EQ(destroyed, 1) << "source goes first: " << sourceGoesFirst;
  }
}

TEST(PMIGeneratedBRepVizExporterTest, ChildWithOwnAttributesIsSharedItself) {
  Source geometry({"Geometry"});
  geometry.root->SetAttributes(new QELTDefaultVisualizationAttributes());
  // The child's own attributes take precedence, so nothing has to be pushed down from the root and
  // no new node is made. Without this line the child would be replaced, as in PushDownTest.
  geometry.children[0]->SetAttributes(new QELTDefaultVisualizationAttributes());
  QELTPMIGeneratedBRepVizExporter exporter(nullptr, &geometry.exporter, nullptr);
  exporter.PreProcess();
  EXPECT_EQ(ChildOf(MergedRoot(exporter), 0), geometry.children[0]);
  EXPECT_EQ(CountOf(geometry.children[0]), 2u);
}

// The source root carries attributes, the matching "Geometry" child none: the merged
// scene gets a new "Geometry" node with the root's attributes and everything the
// child carries, shared or copied.
class PushDownTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The source root becomes the first holder, so a count of 2 later means that the new node
    // shares these attributes.
    rootAttributes = new QELTDefaultVisualizationAttributes();
    source.root->SetAttributes(rootAttributes);
  }

  // Preprocesses and returns the one node of the merged scene after checking that it is new, is
  // named "Geometry" and has the root's own attributes object. The node is borrowed from the
  // exporter and ends with it.
  QELTVisualizationSceneGraphNode* PushedDown(QELTPMIGeneratedBRepVizExporter& exporter) {
    exporter.PreProcess();
    QELTVisualizationSceneGraphNode* merged = MergedRoot(exporter);
    EXPECT_EQ(ChildCountOf(merged), 1);
    QELTVisualizationSceneGraphNode* node = ChildOf(merged, 0);
    EXPECT_NE(node, source.children[0]);
    EXPECT_TRUE(NameOf(node).equals(QELTVisualizationSceneGraphNode::QELT_VIS_NODE_GEOMETRY));
    QELTVisualizationAttributes* attributes = nullptr;
    node->GetAttributes(attributes);
    EXPECT_EQ(attributes, rootAttributes);
    return node;
  }

  Source source{"Geometry"};
  QELTDefaultVisualizationAttributes* rootAttributes = nullptr;
};

TEST_F(PushDownTest, NewNodeSharesTheChildsChildren) {
  QELTDefaultVisualizationSceneGraphNode* faces = NamedNode("Faces");
  QELTDefaultVisualizationSceneGraphNode* edges = NamedNode("Edges");
  source.children[0]->AddChild(faces);
  source.children[0]->AddChild(edges);
  {
    QELTPMIGeneratedBRepVizExporter exporter(nullptr, &source.exporter, nullptr);
    QELTVisualizationSceneGraphNode* node = PushedDown(exporter);
    ASSERT_EQ(ChildCountOf(node), 2);
    EXPECT_EQ(ChildOf(node, 0), faces);
    EXPECT_EQ(ChildOf(node, 1), edges);
    // The grandchildren are shared, not copied: one reference from the source child and one from
    // the new node.
    EXPECT_EQ(CountOf(faces), 2u);
    EXPECT_EQ(CountOf(edges), 2u);
    EXPECT_EQ(CountOf(rootAttributes), 2u);
    EXPECT_EQ(CountOf(source.children[0]), 1u) << "the matching child itself is not held";
  }
  EXPECT_EQ(CountOf(faces), 1u);
  EXPECT_EQ(CountOf(edges), 1u);
  EXPECT_EQ(CountOf(rootAttributes), 1u);
}

TEST_F(PushDownTest, NewNodeKeepsTheChildsBodiesTransformAndBoundingVolume) {
  QELTDefaultVisualizationSceneGraphNode* leaf = source.children[0];
  auto* meshBody = new QELTDefaultVisualizationMeshBody();
  auto* pmiBody = new QELTDefaultVisualizationPMIBody();
  leaf->SetVisualizationMeshBody(meshBody);
  leaf->SetVisualizationPMIBody(pmiBody);
  // The matrix is not symmetric (-1 and 1 across the diagonal), so a copy that swapped rows and
  // columns would be caught. The 2 in the last place does the same for a copy that kept only a
  // rotation.
  const float matrix[3][3] = {{0.0f, -1.0f, 0.0f}, {1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 2.0f}};
  const float translation[3] = {10.0f, 20.0f, -30.0f};
  auto* transform = new QELTDefaultVisualizationTransform();
  transform->SetTransform(matrix, translation);
  leaf->SetTransform(transform);
  float lower[3] = {-1.0f, -2.0f, -3.0f};
  float upper[3] = {1.0f, 2.0f, 3.0f};
  auto* volume = new QELTDefaultVisualizationBoundingVolume();
  volume->SetBoundingBox(lower, upper);
  leaf->SetBoundingVolume(volume);
  {
    QELTPMIGeneratedBRepVizExporter exporter(nullptr, &source.exporter, nullptr);
    QELTVisualizationSceneGraphNode* node = PushedDown(exporter);
    QELTVisualizationMeshBody* servedMesh = nullptr;
    QELTVisualizationPMIBody* servedPMI = nullptr;
    EXPECT_EQ(node->GetVisualizationMeshBody(servedMesh), QELT_S_OK);
    EXPECT_EQ(servedMesh, meshBody);
    EXPECT_EQ(node->GetVisualizationPMIBody(servedPMI), QELT_S_OK);
    EXPECT_EQ(servedPMI, pmiBody);
    // Bodies are counted and can have two holders, here the source child and the new node.
    // Transform and bounding volume are treated differently, as the checks below show.
    EXPECT_EQ(CountOf(meshBody), 2u);
    EXPECT_EQ(CountOf(pmiBody), 2u);
    QELTVisualizationWireBody* noWires = nullptr;
    // A slot that is empty in the source child must stay empty in the new node.
    EXPECT_EQ(node->GetVisualizationWireBody(noWires), QELT_E_FAIL);

    QELTVisualizationTransform* servedTransform = nullptr;
    ASSERT_EQ(node->GetTransform(servedTransform), QELT_S_OK);
    EXPECT_NE(servedTransform, transform) << "a node owns its transform outright: the new node has a copy";
    float gotMatrix[3][3];
    float gotTranslation[3];
    servedTransform->GetTransform(gotMatrix, gotTranslation);
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(gotTranslation[i], translation[i]);
      for (int j = 0; j < 3; ++j) EXPECT_EQ(gotMatrix[i][j], matrix[i][j]) << i << "," << j;
    }

    QELTVisualizationBoundingVolume* servedVolume = nullptr;
    ASSERT_EQ(node->GetBoundingVolume(servedVolume), QELT_S_OK);
    EXPECT_NE(servedVolume, volume);
    // The source node keeps its volume without raising the count, so a second node could not share
    // it by reference. That is why the new node needs its own copy.
    EXPECT_EQ(CountOf(volume), 0u);
    float gotLower[3];
    float gotUpper[3];
    EXPECT_EQ(servedVolume->GetBoundingBox(gotLower, gotUpper), QELT_S_OK);
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(gotLower[i], lower[i]);
      EXPECT_EQ(gotUpper[i], upper[i]);
    }
    float centre[3];
    float radius = 0.0f;
    EXPECT_EQ(servedVolume->GetBoundingSphere(centre, radius), QELT_E_FAIL)
        << "an unset sphere stays unset in the copy";
  }
  EXPECT_EQ(CountOf(meshBody), 1u);
  EXPECT_EQ(CountOf(pmiBody), 1u);
  QELTVisualizationTransform* kept = nullptr;
  leaf->GetTransform(kept);
  EXPECT_EQ(kept, transform) << "the source keeps its own transform";
  float gotLower[3];
  float gotUpper[3];
  // The original must still be readable after the exporter and its copy have gone; their
  // destruction may not reach the source's volume.
  EXPECT_EQ(volume->GetBoundingBox(gotLower, gotUpper), QELT_S_OK);
}

TEST_F(PushDownTest, NewNodeKeepsEveryBodySlot) {
  QELTDefaultVisualizationSceneGraphNode* leaf = source.children[0];
  auto* pointBody = new QELTDefaultVisualizationPointBody();
  auto* wireBody = new QELTDefaultVisualizationWireBody();
  auto* meshBody = new QELTDefaultVisualizationMeshBody();
  auto* pmiBody = new QELTDefaultVisualizationPMIBody();
  leaf->SetVisualizationPointBody(pointBody);
  leaf->SetVisualizationWireBody(wireBody);
  leaf->SetVisualizationMeshBody(meshBody);
  leaf->SetVisualizationPMIBody(pmiBody);
  // The common base class lets one loop check the counts of four unrelated body types.
  const QELTReferenceCount* bodies[] = {pointBody, wireBody, meshBody, pmiBody};
  {
    QELTPMIGeneratedBRepVizExporter exporter(nullptr, &source.exporter, nullptr);
    QELTVisualizationSceneGraphNode* node = PushedDown(exporter);
    QELTVisualizationPointBody* servedPoint = nullptr;
    QELTVisualizationWireBody* servedWire = nullptr;
    QELTVisualizationMeshBody* servedMesh = nullptr;
    QELTVisualizationPMIBody* servedPMI = nullptr;
    EXPECT_EQ(node->GetVisualizationPointBody(servedPoint), QELT_S_OK);
    EXPECT_EQ(node->GetVisualizationWireBody(servedWire), QELT_S_OK);
    EXPECT_EQ(node->GetVisualizationMeshBody(servedMesh), QELT_S_OK);
    EXPECT_EQ(node->GetVisualizationPMIBody(servedPMI), QELT_S_OK);
    EXPECT_EQ(servedPoint, pointBody);
    EXPECT_EQ(servedWire, wireBody);
    EXPECT_EQ(servedMesh, meshBody);
    EXPECT_EQ(servedPMI, pmiBody);
    for (const QELTReferenceCount* body : bodies) EXPECT_EQ(CountOf(body), 2u);
  }
  for (const QELTReferenceCount* body : bodies) EXPECT_EQ(CountOf(body), 1u);
}

// What the pushed-down node gets of the matching child's placement: nothing where the
// child has nothing, and otherwise a copy that is set exactly where the child's is.
TEST(PMIGeneratedBRepVizExporterTest, PushedDownPlacementIsCopiedPartForPart) {
  // As a float this is the largest finite value, which box corners, centre and radius read as
  // while they are unset.
  const float unset = 3.4028235e38f;
  const struct {
    const char* name;
    bool hasTransform;
    bool hasVolume;
    // The box and the sphere are set independently, and both flags have an effect only where
    // hasVolume is true.
    bool setBox;
    bool setSphere;
  } cases[] = {
      {"neither transform nor volume", false, false, false, false},
      {"untouched transform, volume with nothing set", true, true, false, false},
      {"sphere only", false, true, false, true},
      {"box and sphere", true, true, true, true},
  };
  float lower[3] = {-4.0f, -5.0f, -6.0f};
  float upper[3] = {4.0f, 5.0f, 6.0f};
  float centre[3] = {7.0f, 8.0f, 9.0f};
  const float radius = 2.5f;
  for (const auto& c : cases) {
    Source source({"Geometry"});
    source.root->SetAttributes(new QELTDefaultVisualizationAttributes());
    // A new transform that was never written to reads as the identity with zero translation, and
    // the copy must read the same.
    if (c.hasTransform) source.children[0]->SetTransform(new QELTDefaultVisualizationTransform());
    if (c.hasVolume) {
      auto* volume = new QELTDefaultVisualizationBoundingVolume();
      if (c.setBox) volume->SetBoundingBox(lower, upper);
      if (c.setSphere) volume->SetBoundingSphere(centre, radius);
      source.children[0]->SetBoundingVolume(volume);
    }
    QELTPMIGeneratedBRepVizExporter exporter(nullptr, &source.exporter, nullptr);
    exporter.PreProcess();
    QELTVisualizationSceneGraphNode* node = ChildOf(MergedRoot(exporter), 0);
    ASSERT_NE(node, nullptr) << "case " << c.name;
    ASSERT_NE(node, source.children[0]) << "case " << c.name;

    QELTVisualizationTransform* transform = nullptr;
    EXPECT_EQ(node->GetTransform(transform), c.hasTransform ? QELT_S_OK : QELT_E_FAIL) << "case " << c.name;
    // Null means that the child had no transform, as in the "sphere only" row. The getter's
    // failure was checked just above, and there are no numbers to compare.
    if (transform != nullptr) {
      float matrix[3][3];
      float translation[3];
      transform->GetTransform(matrix, translation);
      for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(translation[i], 0.0f) << "case " << c.name;
        for (int j = 0; j < 3; ++j) EXPECT_EQ(matrix[i][j], i == j ? 1.0f : 0.0f) << "case " << c.name;
      }
    }

    QELTVisualizationBoundingVolume* volume = nullptr;
    EXPECT_EQ(node->GetBoundingVolume(volume), c.hasVolume ? QELT_S_OK : QELT_E_FAIL) << "case " << c.name;
    // Rows without a volume have nothing further to compare.
    if (volume == nullptr) continue;
    float gotLower[3];
    float gotUpper[3];
    EXPECT_EQ(volume->GetBoundingBox(gotLower, gotUpper), c.setBox ? QELT_S_OK : QELT_E_FAIL) << "case " << c.name;
    float gotCentre[3];
    float gotRadius = 0.0f;
    EXPECT_EQ(volume->GetBoundingSphere(gotCentre, gotRadius), c.setSphere ? QELT_S_OK : QELT_E_FAIL)
        << "case " << c.name;
    for (int i = 0; i < 3; ++i) {
      // The values are compared even where the getter fails. For "sphere only" all box values read
      // as unset, while the centre is 7, 8, 9 and the radius 2.5.
      EXPECT_EQ(gotLower[i], c.setBox ? lower[i] : unset) << "case " << c.name;
      EXPECT_EQ(gotUpper[i], c.setBox ? upper[i] : unset) << "case " << c.name;
      EXPECT_EQ(gotCentre[i], c.setSphere ? centre[i] : unset) << "case " << c.name;
    }
    EXPECT_EQ(gotRadius, c.setSphere ? radius : unset) << "case " << c.name;
  }
}

// A matching child whose child lookups give null at some indices: the pushed-down node
// takes the others, in order.
TEST(PMIGeneratedBRepVizExporterTest, PushDownSkipsChildrenWhoseLookupGivesNull) {
  class GappyNode : public QELTDefaultVisualizationSceneGraphNode {
   public:
    QELTResult GetChildAt(int index, QELTVisualizationSceneGraphNode*& child) const override {
      // Odd indices give null in two ways: index 1 with a failure code and index 3 with success.
      // The merge therefore has to look at the pointer and cannot rely on the result code.
      if (index % 2 == 1) {
        child = nullptr;
        return index == 1 ? QELTResult(QELT_E_FAIL) : QELTResult(QELT_S_OK);
      }
      return QELTDefaultVisualizationSceneGraphNode::GetChildAt(index, child);
    }
  };
  auto* gappy = new GappyNode();
  gappy->SetName(Str("Geometry"));
  std::vector<QELTDefaultVisualizationSceneGraphNode*> grandChildren;
  for (const char* name : {"A", "B", "C", "D", "E"}) {
    grandChildren.push_back(NamedNode(name));
    gappy->AddChild(grandChildren.back());
  }
  // The empty list gives a root without children, so the gappy node added below is its only child.
  Source source({});
  source.root->SetAttributes(new QELTDefaultVisualizationAttributes());
  source.root->AddChild(gappy);
  QELTPMIGeneratedBRepVizExporter exporter(nullptr, &source.exporter, nullptr);
  exporter.PreProcess();
  QELTVisualizationSceneGraphNode* node = ChildOf(MergedRoot(exporter), 0);
  ASSERT_NE(node, nullptr);
  EXPECT_NE(node, gappy);
  // The node still reports five children. Indices 0, 2 and 4 deliver A, C and E, which move up to
  // positions 0, 1 and 2.
  ASSERT_EQ(ChildCountOf(node), 3);
  EXPECT_EQ(ChildOf(node, 0), grandChildren[0]);
  EXPECT_EQ(ChildOf(node, 1), grandChildren[2]);
  EXPECT_EQ(ChildOf(node, 2), grandChildren[4]);
  // B and D keep only the reference from their source parent.
  EXPECT_EQ(CountOf(grandChildren[1]), 1u);
  EXPECT_EQ(CountOf(grandChildren[3]), 1u);
}

TEST(PMIGeneratedBRepVizExporterTest, SourcesWithoutScenesGiveAnEmptyRoot) {
  ScriptedExporter geometry;
  ScriptedExporter pmi;
  // Both sources exist but serve no root, because none was set. This has to end like having no
  // sources: success and an empty root.
  QELTPMIGeneratedBRepVizExporter exporter(nullptr, &geometry, &pmi);
  EXPECT_EQ(exporter.PreProcess(), QELT_S_OK);
  QELTVisualizationSceneGraphNode* root = MergedRoot(exporter);
  ASSERT_NE(root, nullptr);
  EXPECT_TRUE(NameOf(root).equals(QELTVisualizationSceneGraphNode::QELT_VIS_NODE_ROOT));
  EXPECT_EQ(ChildCountOf(root), 0);
}

// A consumer that borrowed the merged root and its children, then asks the utilities
// (which preprocess again), still reads the same objects with the same answers.
TEST(PMIGeneratedBRepVizExporterTest, QueriesAfterPreprocessingFreeNothingBorrowed) {
  Source geometry({"Geometry"});
  geometry.root->SetAttributes(new QELTDefaultVisualizationAttributes());  // pushes the attributes down
  geometry.children[0]->AddChild(NamedNode("Face"));
  Source pmi({"PMI"});
  QELTDocument document;
  QELTPMIGeneratedBRepVizExporter exporter(&document, &geometry.exporter, &pmi.exporter);
  document.SetExportRep(&exporter);

  QELTVizUtils::PreProcess(&exporter);
  QELTVisualizationSceneGraphNode* root = nullptr;
  ASSERT_EQ(exporter.GetSceneRoot(root), QELT_S_OK);
  ASSERT_EQ(ChildCountOf(root), 2);
  // The two children are of different kinds: the first is a node made by the merge, the second
  // belongs to the PMI source. Both must keep their identity through later runs.
  QELTVisualizationSceneGraphNode* pushedDown = ChildOf(root, 0);
  QELTVisualizationSceneGraphNode* shared = ChildOf(root, 1);
  ASSERT_NE(pushedDown, geometry.children[0]);
  ASSERT_EQ(shared, pmi.children[0]);

  // Several rounds, since a reference leaked on each run would make the counts below grow from
  // round to round.
  for (int round = 0; round < 3; ++round) {
    EXPECT_FALSE(QELTVizUtils::HasPmiVizButNoBRepViz(&document)) << "round " << round;
    EXPECT_FALSE(QELTVizUtils::HasNoBRepViz(&exporter)) << "round " << round;
    QELTVizUtils::PreProcess(&exporter);
    EXPECT_EQ(exporter.PreProcess(), QELT_S_OK) << "round " << round;
    QELTVisualizationSceneGraphNode* again = nullptr;
    exporter.GetSceneRoot(again);
    EXPECT_EQ(again, root) << "round " << round;
    EXPECT_EQ(CountOf(root), 1u) << "round " << round;
    ASSERT_EQ(ChildCountOf(root), 2) << "round " << round;
    EXPECT_EQ(ChildOf(root, 0), pushedDown) << "round " << round;
    EXPECT_EQ(ChildOf(root, 1), shared) << "round " << round;
    // The new node is held by the merged root alone, whereas the shared one also has its source as
    // a holder.
    EXPECT_EQ(CountOf(pushedDown), 1u) << "round " << round;
    EXPECT_EQ(CountOf(shared), 2u) << "round " << round;
    EXPECT_EQ(ChildOf(pushedDown, 0), ChildOf(geometry.children[0], 0)) << "round " << round;
    EXPECT_TRUE(NameOf(pushedDown).equals(Str("Geometry"))) << "round " << round;
  }
}

// After a source changes, the next run serves the change in the same merged root,
// keeps what still answers alike and releases only what does not.
TEST(PMIGeneratedBRepVizExporterTest, AfterASourceChangesTheSameRootServesTheChange) {
  Source geometry({"Geometry", "Geometry"});
  auto* rootAttributes = new QELTDefaultVisualizationAttributes();
  geometry.root->SetAttributes(rootAttributes);
  Source pmi({"PMI"});
  QELTPMIGeneratedBRepVizExporter exporter(nullptr, &geometry.exporter, &pmi.exporter);
  exporter.PreProcess();
  // The handles hold references of their own. For that reason the merged root counts 2 in this
  // test, and the first pushed-down node can still be inspected after the exporter drops it.
  QELTVisualizationSceneGraphNodeHandle root(MergedRoot(exporter));
  QELTVisualizationSceneGraphNodeHandle firstPushedDown(ChildOf(root, 0));
  // Kept as a plain pointer because the next run replaces this node. Afterwards only its address
  // is compared; it must not be dereferenced.
  QELTVisualizationSceneGraphNode* secondPushedDown = ChildOf(root, 1);

  // The second matching child gains a child: only its pushed-down node is rebuilt.
  QELTDefaultVisualizationSceneGraphNode* face = NamedNode("Face");
  geometry.children[1]->AddChild(face);
  exporter.PreProcess();
  // The cast takes the plain pointer out of the handle, so that two addresses are compared.
  EXPECT_EQ(MergedRoot(exporter), static_cast<QELTVisualizationSceneGraphNode*>(root));
  ASSERT_EQ(ChildCountOf(root), 3);
  EXPECT_EQ(ChildOf(root, 0), static_cast<QELTVisualizationSceneGraphNode*>(firstPushedDown));
  EXPECT_EQ(CountOf(firstPushedDown), 2u) << "still served, and held by this test";
  EXPECT_NE(ChildOf(root, 1), secondPushedDown);
  EXPECT_EQ(ChildCountOf(ChildOf(root, 1)), 1);
  EXPECT_EQ(ChildOf(ChildOf(root, 1), 0), face);
  EXPECT_EQ(CountOf(face), 2u) << "the replaced pushed-down node let go of nothing it did not hold";
  EXPECT_EQ(ChildOf(root, 2), pmi.children[0]);

  // Without the source root's attributes the matching children are shared themselves;
  // the pushed-down nodes are released.
  geometry.root->SetAttributes(nullptr);
  exporter.PreProcess();
  ASSERT_EQ(ChildCountOf(root), 3);
  // With nothing left to push down, the source's own nodes take the places of the made ones, in
  // the same order.
  EXPECT_EQ(ChildOf(root, 0), geometry.children[0]);
  EXPECT_EQ(ChildOf(root, 1), geometry.children[1]);
  EXPECT_EQ(CountOf(firstPushedDown), 1u) << "only this test holds it now";
  // The pushed-down node that shared the face has gone, which leaves the reference of its source
  // parent.
  EXPECT_EQ(CountOf(face), 1u);

  // A new PMI scene replaces the PMI child.
  Source otherPMI({"PMI", "PMI"});
  // The PMI exporter lets go of its first root here, so the pointers in pmi must no longer be used
  // once the next run has dropped the shared child as well.
  pmi.exporter.SetSceneRoot(otherPMI.root);
  exporter.PreProcess();
  // Two Geometry children followed by the two of the new PMI scene.
  ASSERT_EQ(ChildCountOf(root), 4);
  EXPECT_EQ(ChildOf(root, 2), otherPMI.children[0]);
  EXPECT_EQ(ChildOf(root, 3), otherPMI.children[1]);
  // The exporter's reference and that of the handle.
  EXPECT_EQ(CountOf(root), 2u) << "one merged root throughout";
}

// A root given through SetSceneRoot is not the merged root: preprocessing releases it
// and serves a merged root, without touching the given root's children.
TEST(PMIGeneratedBRepVizExporterTest, PreprocessingReplacesARootGivenBySetSceneRoot) {
  Source geometry({"Geometry"});
  QELTPMIGeneratedBRepVizExporter exporter(nullptr, &geometry.exporter, nullptr);
  // The handle keeps the given root alive after the exporter has released it, so that its count
  // and child can be checked.
  QELTDefaultVisualizationSceneGraphNodeHandle given(NamedNode("Given"));
  // This child has a matching name but sits in the replaced root, not in a source, so it must not
  // turn up in the merged scene.
  given->AddChild(NamedNode("Geometry"));
  ASSERT_EQ(exporter.SetSceneRoot(given), QELT_S_OK);
  EXPECT_EQ(CountOf(given), 2u);
  exporter.PreProcess();
  QELTVisualizationSceneGraphNode* merged = MergedRoot(exporter);
  EXPECT_NE(merged, static_cast<QELTVisualizationSceneGraphNode*>(given));
  EXPECT_EQ(CountOf(given), 1u);
  EXPECT_EQ(ChildCountOf(given), 1);
  ASSERT_EQ(ChildCountOf(merged), 1);
  EXPECT_EQ(ChildOf(merged, 0), geometry.children[0]);
}

TEST(PMIGeneratedBRepVizExporterTest, DestructionDetachesTheMergedRootsChildren) {
  Source geometry({"Geometry"});
  // Declared outside the block so that the merged root outlives its exporter.
  QELTVisualizationSceneGraphNodeHandle kept;
  {
    QELTPMIGeneratedBRepVizExporter exporter(nullptr, &geometry.exporter, nullptr);
    exporter.PreProcess();
    kept = QELTVisualizationSceneGraphNodeHandle(MergedRoot(exporter));
  }
  EXPECT_EQ(CountOf(kept), 1u);
  // The exporter empties its root before letting it go. Otherwise a root kept by a consumer would
  // go on holding the source's nodes, and the count checked next would be 2.
  EXPECT_EQ(ChildCountOf(kept), 0);
  EXPECT_EQ(CountOf(geometry.children[0]), 1u);
}

TEST(PMIGeneratedBRepVizExporterTest, DataSharingIsTheGeometrySourcesWhenBothAnswer) {
  const struct {
    const char* name;
    bool hasGeometry;
    long geometryResult;
    bool hasPMI;
    long pmiResult;
    // 3 is the geometry source's answer and 0 is given in all other cases. The PMI source's 9 and
    // the start value 7 must never appear.
    int expected;
  } cases[] = {
      {"no sources", false, QELT_S_OK, false, QELT_S_OK, 0},
      {"both answer", true, QELT_S_OK, true, QELT_S_OK, 3},
      {"no PMI source", true, QELT_S_OK, false, QELT_S_OK, 0},
      {"no geometry source", false, QELT_S_OK, true, QELT_S_OK, 0},
      {"geometry source fails", true, QELT_E_FAIL, true, QELT_S_OK, 0},
      {"PMI source fails", true, QELT_S_OK, true, QELT_E_NOT_IMPLEMENTED, 0},
  };
  for (const auto& c : cases) {
    ScriptedExporter geometry;
    geometry.sharingAnswer = static_cast<Sharing>(3);
    geometry.sharingResult = c.geometryResult;
    ScriptedExporter pmi;
    pmi.sharingAnswer = static_cast<Sharing>(9);
    pmi.sharingResult = c.pmiResult;
    QELTPMIGeneratedBRepVizExporter exporter(nullptr, c.hasGeometry ? &geometry : nullptr, c.hasPMI ? &pmi : nullptr);
    Sharing sharing = static_cast<Sharing>(7);
    // The query itself succeeds in every row; a missing or failing source shows only in the value.
    EXPECT_EQ(exporter.GetVisualizationDataSharing(sharing), QELT_S_OK) << "case " << c.name;
    EXPECT_EQ(static_cast<int>(sharing), c.expected) << "case " << c.name;
    // Each source present is asked exactly once. The PMI source is asked even when the geometry
    // source has already failed.
    EXPECT_EQ(geometry.sharingQueries, c.hasGeometry ? 1 : 0) << "case " << c.name;
    EXPECT_EQ(pmi.sharingQueries, c.hasPMI ? 1 : 0) << "case " << c.name;
  }
}

TEST(PMIGeneratedBRepVizExporterTest, UnitIsThePMISourcesOrFour) {
  const struct {
    const char* name;
    bool hasPMI;
    long pmiResult;
    int pmiUnit;
    // 4 stands in whenever the PMI source is absent, fails or reports 0. In the last row its unit
    // 2 is written but comes with a failure code, so it does not count.
    int expected;
  } cases[] = {
      {"no PMI source", false, QELT_S_OK, 2, 4},       {"PMI source reports a unit", true, QELT_S_OK, 2, 2},
      {"PMI source reports 4", true, QELT_S_OK, 4, 4}, {"PMI source reports unit 0", true, QELT_S_OK, 0, 4},
      {"PMI source fails", true, QELT_E_FAIL, 2, 4},
  };
  // The document and the geometry source both have a unit of their own, and neither may influence
  // the answer. The geometry source must not even be asked.
  QELTDocument yards;
  yards.SetUnit(QELT_UNIT_YARD);
  for (const auto& c : cases) {
    ScriptedExporter geometry;
    geometry.unitAnswer = QELT_UNIT_METER;
    geometry.unitResult = QELT_S_OK;
    ScriptedExporter pmi;
    pmi.unitAnswer = static_cast<QELTUnit>(c.pmiUnit);
    pmi.unitResult = c.pmiResult;
    QELTPMIGeneratedBRepVizExporter exporter(&yards, &geometry, c.hasPMI ? &pmi : nullptr);
    QELTUnit unit = QELT_UNIT_NONE;
    EXPECT_EQ(exporter.GetVisualizationUnit(unit), QELT_S_OK) << "case " << c.name;
    EXPECT_EQ(static_cast<int>(unit), c.expected) << "case " << c.name;
    EXPECT_EQ(geometry.unitQueries, 0) << "case " << c.name;
  }
}

// The merging exporter registered with a document answers the utilities' questions
// about the merged scene.
TEST(PMIGeneratedBRepVizExporterTest, UtilitiesSeeTheMergedScene) {
  Source geometry({"Geometry"});
  Source pmi({"PMI"});
  Source onlyOthers({"Other"});
  const struct {
    const char* name;
    // Either source may be null, and one exporter may serve as both, as in the last row.
    ScriptedExporter* geometrySource;
    ScriptedExporter* pmiSource;
    bool noBRep;
    bool pmiButNoBRep;
  } cases[] = {
      {"both", &geometry.exporter, &pmi.exporter, false, false},
      {"PMI only", nullptr, &pmi.exporter, true, true},
      {"geometry only", &geometry.exporter, nullptr, false, false},
      {"sources without matches", &onlyOthers.exporter, &onlyOthers.exporter, true, false},
  };
  for (const auto& c : cases) {
    QELTDocument document;
    QELTPMIGeneratedBRepVizExporter exporter(&document, c.geometrySource, c.pmiSource);
    document.SetExportRep(&exporter);
    // There is no PreProcess call in this test: the utilities reach the exporter through the
    // document and run the preprocessing themselves.
    EXPECT_EQ(QELTVizUtils::HasNoBRepViz(&document), c.noBRep) << "case " << c.name;
    // True only if a PMI node is present and a Geometry node is not, so the row without any match
    // gives true above but false here.
    EXPECT_EQ(QELTVizUtils::HasPmiVizButNoBRepViz(&document), c.pmiButNoBRep) << "case " << c.name;
  }
  // Several exporters have shared these nodes in turn, and each must have returned its reference.
  EXPECT_EQ(CountOf(geometry.children[0]), 1u);
  EXPECT_EQ(CountOf(pmi.children[0]), 1u);
}

}  // namespace
