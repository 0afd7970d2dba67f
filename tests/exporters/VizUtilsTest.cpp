/*
 * Tests the searches that decide whether a scene holds nodes named Geometry or PMI, together with
 * the preprocessing step and an environment switch. Scenes are built bottom-up from heap nodes,
 * handed to a SceneDocument, and then queried through the document or directly through its
 * exporter, which must give the same answers. FaultyNode makes single queries fail and records the
 * order in which names are requested, so the tests can check the walk itself as well as its
 * result. Very deep and heavily shared scenes bound the stack use and the running time of the
 * search.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "ExporterTestSupport.h"
#include "QELTDefaultVisualizationExporter.h"
#include "QELTDefaultVisualizationSceneGraphNode.h"
#include "QELTVizUtils.h"

namespace {

using exporter_test::NamedNode;
using exporter_test::ScriptedExporter;
using exporter_test::Str;

// The queries are overloaded on document and exporter pointers, so a bare nullptr would be
// ambiguous; these typed constants choose the overload.
QELTDocument* const noDocument = nullptr;
QELTVisualizationExporter* const noExporter = nullptr;

// A node whose queries can be made to fail, and which logs the names it is asked for.
class FaultyNode : public QELTDefaultVisualizationSceneGraphNode {
 public:
  // The name is stored twice: the base class answers GetName from its copy, while m_name feeds the
  // log and stays the same even if SetName is called later.
  FaultyNode(const char* name, std::vector<std::string>* log = nullptr) : m_name(name), m_log(log) {
    SetName(Str(name));
  }

  QELTResult GetName(QELTString& name) const override {
    // Logging comes before the failure check, so a request that is made to fail is still recorded.
    if (m_log != nullptr) m_log->push_back(m_name);
    return failName ? QELTResult(QELT_E_FAIL) : QELTDefaultVisualizationSceneGraphNode::GetName(name);
  }
  QELTResult IsLeaf(bool& isLeaf) const override {
    return failIsLeaf ? QELTResult(QELT_E_FAIL) : QELTDefaultVisualizationSceneGraphNode::IsLeaf(isLeaf);
  }
  QELTResult GetChildCount(int& count) const override {
    return failChildCount ? QELTResult(QELT_E_FAIL) : QELTDefaultVisualizationSceneGraphNode::GetChildCount(count);
  }
  QELTResult GetChildAt(int index, QELTVisualizationSceneGraphNode*& child) const override {
    if (index == failChildAt) {
      child = nullptr;
      return QELT_E_FAIL;
    }
    return QELTDefaultVisualizationSceneGraphNode::GetChildAt(index, child);
  }

  bool failName = false;
  bool failIsLeaf = false;
  bool failChildCount = false;
  // Child indices start at 0, so -1 matches none and every lookup goes to the base class.
  int failChildAt = -1;

 private:
  std::string m_name;
  std::vector<std::string>* m_log;
};

// A document with a default exporter that serves root.
class SceneDocument {
 public:
  // The exporter takes the address of m_document, which is declared first and so is constructed
  // before it and destroyed after it. The document in turn is given the address of m_exporter, so
  // a SceneDocument has to stay where it was built. A null root still registers the exporter,
  // giving a document with a visualization but no scene.
  explicit SceneDocument(QELTDefaultVisualizationSceneGraphNode* root) : m_exporter(&m_document) {
    if (root != nullptr) m_exporter.SetSceneRoot(root);
    m_document.SetExportRep(&m_exporter);
  }
  QELTDocument* Document() { return &m_document; }
  QELTVisualizationExporter* Exporter() { return &m_exporter; }

 private:
  QELTDocument m_document;
  QELTDefaultVisualizationExporter m_exporter;
};

QELTDefaultVisualizationSceneGraphNode* WithChildren(QELTDefaultVisualizationSceneGraphNode* parent,
                                                     std::initializer_list<QELTVisualizationSceneGraphNode*> children) {
  // Children are added in list order, which fixes their indices; the cases with a failing index
  // and the visiting-order test depend on that. Returning the parent lets calls be nested.
  for (QELTVisualizationSceneGraphNode* child : children) parent->AddChild(child);
  return parent;
}

// A chain of nested nodes, depth nodes long, whose last node is named leafName.
QELTDefaultVisualizationSceneGraphNode* Chain(int depth, const char* leafName) {
  QELTDefaultVisualizationSceneGraphNode* node = NamedNode(leafName);
  // Builds from the leaf upwards: Chain(4, "Geometry") runs this loop three times and returns
  // three Group nodes above the Geometry node. A depth of 1 returns the leaf itself.
  for (int level = 1; level < depth; ++level) node = WithChildren(NamedNode("Group"), {node});
  return node;
}

TEST(VizUtilsTest, NullDocumentOrExporter) {
  EXPECT_TRUE(QELTVizUtils::HasNoBRepViz(noDocument));
  EXPECT_TRUE(QELTVizUtils::HasNoBRepViz(noExporter));
  // Having no PMI node is enough for false here, even though the absence of Geometry is reported
  // as true for the same null input.
  EXPECT_FALSE(QELTVizUtils::HasPmiVizButNoBRepViz(noDocument));
  EXPECT_FALSE(QELTVizUtils::HasPmiVizButNoBRepViz(noExporter));
  EXPECT_EQ(QELTVizUtils::PreProcess(noExporter), QELT_E_FAIL);
}

TEST(VizUtilsTest, DocumentWithoutVisualizationOrScene) {
  QELTDocument empty;
  EXPECT_TRUE(QELTVizUtils::HasNoBRepViz(&empty));
  EXPECT_FALSE(QELTVizUtils::HasPmiVizButNoBRepViz(&empty));

  SceneDocument withoutRoot(nullptr);
  EXPECT_TRUE(QELTVizUtils::HasNoBRepViz(withoutRoot.Document()));
  EXPECT_FALSE(QELTVizUtils::HasPmiVizButNoBRepViz(withoutRoot.Document()));
  EXPECT_TRUE(QELTVizUtils::HasNoBRepViz(withoutRoot.Exporter()));
  EXPECT_FALSE(QELTVizUtils::HasPmiVizButNoBRepViz(withoutRoot.Exporter()));
}

// Scenes and what both questions answer for them, through the document and through
// the exporter.
struct SceneCase {
  const char* name;
  // A plain function pointer is enough because the lambdas capture nothing. Each call builds a new
  // tree, so the cases share no nodes.
  QELTDefaultVisualizationSceneGraphNode* (*build)();
  bool noBRep;
  // Can be true only where noBRep is true too, since it also requires that no Geometry node is
  // found.
  bool pmiButNoBRep;
};

FaultyNode* Faulty(const char* name, void (*breakIt)(FaultyNode&)) {
  auto* node = new FaultyNode(name);
  breakIt(*node);
  return node;
}

const SceneCase sceneCases[] = {
    {"root alone", [] { return NamedNode("Root"); }, true, false},
    {"root named Geometry", [] { return NamedNode("Geometry"); }, false, false},
    {"root named PMI", [] { return NamedNode("PMI"); }, true, true},
    {"Geometry and PMI under root",
     [] {
       return WithChildren(NamedNode("Root"), {NamedNode("PMI"), NamedNode("Geometry")});
     },
     false, false},
    {"PMI only, two levels down",
     [] { return WithChildren(NamedNode("Root"), {WithChildren(NamedNode("Notes"), {NamedNode("PMI")})}); }, true,
     true},
    {"Geometry four levels deep beside PMI",
     [] {
       return WithChildren(NamedNode("Root"), {NamedNode("PMI"), Chain(4, "Geometry")});
     },
     false, false},
    {"name match is exact",
     [] {
       return WithChildren(NamedNode("Root"), {NamedNode("geometry"), NamedNode("PMI "), NamedNode("Geometry2")});
     },
     true, false},
    {"Geometry below a node whose IsLeaf fails",
     [] {
       // If IsLeaf fails, the search does not descend, so the Geometry node below stays unseen and
       // noBRep is true. The PMI sibling comes after the broken node, so finding it shows that the
       // failure ends only that branch and not the whole search.
       FaultyNode* broken = Faulty("Group", [](FaultyNode& n) { n.failIsLeaf = true; });
       return WithChildren(NamedNode("Root"), {WithChildren(broken, {NamedNode("Geometry")}), NamedNode("PMI")});
     },
     true, true},
    {"Geometry below a node whose GetChildCount fails",
     [] {
       FaultyNode* broken = Faulty("Group", [](FaultyNode& n) { n.failChildCount = true; });
       return WithChildren(NamedNode("Root"), {WithChildren(broken, {NamedNode("Geometry")}), NamedNode("PMI")});
     },
     true, true},
    {"node whose GetName fails is searched below",
     [] {
       // The node is named Geometry, but its failing GetName means it cannot match, hence noBRep
       // is true. Its children are still searched, which is how the PMI node is found.
       FaultyNode* nameless = Faulty("Geometry", [](FaultyNode& n) { n.failName = true; });
       return WithChildren(NamedNode("Root"), {WithChildren(nameless, {NamedNode("PMI")})});
     },
     true, true},
    {"child whose lookup fails is skipped, its siblings are not",
     [] {
       // The root itself is the faulty node: its lookup of index 0 hides Geometry, while index 1
       // still delivers PMI.
       FaultyNode* root = Faulty("Root", [](FaultyNode& n) { n.failChildAt = 0; });
       return WithChildren(root, {NamedNode("Geometry"), NamedNode("PMI")});
     },
     true, true},
};

TEST(VizUtilsTest, QuestionsOnScenes) {
  for (const SceneCase& c : sceneCases) {
    SceneDocument scene(c.build());
    EXPECT_EQ(QELTVizUtils::HasNoBRepViz(scene.Document()), c.noBRep) << "case " << c.name;
    EXPECT_EQ(QELTVizUtils::HasPmiVizButNoBRepViz(scene.Document()), c.pmiButNoBRep) << "case " << c.name;
    EXPECT_EQ(QELTVizUtils::HasNoBRepViz(scene.Exporter()), c.noBRep) << "case " << c.name;
    EXPECT_EQ(QELTVizUtils::HasPmiVizButNoBRepViz(scene.Exporter()), c.pmiButNoBRep) << "case " << c.name;
  }
}

TEST(VizUtilsTest, SearchVisitsNodeBeforeChildrenInIndexOrderAndStopsAtFirstMatch) {
  std::vector<std::string> log;
  auto* root = new FaultyNode("R", &log);
  auto* left = new FaultyNode("A", &log);
  WithChildren(left, {new FaultyNode("A1", &log), new FaultyNode("PMI", &log)});
  WithChildren(root, {left, new FaultyNode("B", &log), new FaultyNode("PMI", &log)});
  SceneDocument scene(root);

  EXPECT_TRUE(QELTVizUtils::HasNoBRepViz(scene.Exporter()));
  // Nothing is named Geometry, so all six nodes are asked, depth first: A's children come before
  // its sibling B.
  EXPECT_EQ(log, (std::vector<std::string>{"R", "A", "A1", "PMI", "B", "PMI"}));

  log.clear();
  EXPECT_TRUE(QELTVizUtils::HasPmiVizButNoBRepViz(scene.Exporter()));
  EXPECT_EQ(log, (std::vector<std::string>{"R", "A", "A1", "PMI", "R", "A", "A1", "PMI", "B", "PMI"}))
      << "the PMI search stops at the first PMI node, then the Geometry search walks the whole tree";
}

TEST(VizUtilsTest, EveryQueryRunsThePreprocessing) {
  QELTDocument document;
  ScriptedExporter exporter(&document);
  exporter.SetSceneRoot(NamedNode("Root"));
  document.SetExportRep(&exporter);

  QELTVizUtils::HasNoBRepViz(&document);
  QELTVizUtils::HasNoBRepViz(&exporter);
  EXPECT_EQ(exporter.preProcessRuns, 2);
  // One call adds one run, although this question may need two searches of the scene.
  QELTVizUtils::HasPmiVizButNoBRepViz(&document);
  EXPECT_EQ(exporter.preProcessRuns, 3);
}

TEST(VizUtilsTest, PreProcessCombinesTheThreeResults) {
  QELTDefaultVisualizationExporter exporter(nullptr);
  // The expected value is folded with the same operator instead of being written as a fixed code.
  // The final success must not hide the two earlier failures, which the IsSuccess check confirms.
  QELTResult expected = QELT_E_NOT_IMPLEMENTED;
  expected &= QELTResult(QELT_E_NOT_IMPLEMENTED);
  expected &= QELTResult(QELT_S_OK);
  EXPECT_EQ(QELTVizUtils::PreProcess(&exporter), expected);
  EXPECT_FALSE(QELTVizUtils::PreProcess(&exporter).IsSuccess());
}

// A million nested nodes: a search that recursed once per level would exhaust the
// stack long before the bottom.
TEST(VizUtilsTest, MillionDeepSceneIsSearchedToTheBottom) {
  QELTDefaultVisualizationSceneGraphNode* bottom = NamedNode("Geometry");
  QELTDefaultVisualizationSceneGraphNode* root = bottom;
  for (int level = 1; level < 1000000; ++level) root = WithChildren(NamedNode("Group"), {root});
  SceneDocument scene(root);
  EXPECT_FALSE(QELTVizUtils::HasNoBRepViz(scene.Document()));
  EXPECT_FALSE(QELTVizUtils::HasPmiVizButNoBRepViz(scene.Document()));

  // Renaming the deepest node in place turns both answers around on the same scene, so a result
  // kept from the earlier calls would fail here.
  bottom->SetName(Str("PMI"));
  EXPECT_TRUE(QELTVizUtils::HasNoBRepViz(scene.Document()));
  EXPECT_TRUE(QELTVizUtils::HasPmiVizButNoBRepViz(scene.Document()));
}

// Levels of shared sub-trees: each level's node holds `fanOut` links to the one below,
// so the scene has 2^60 (or 10^20) paths through few nodes. A search that walked every
// path would never finish; the first match is still the one in walk order.
TEST(VizUtilsTest, SharedSubTreesAreSearchedOnce) {
  const struct {
    const char* name;
    int levels;
    int fanOut;
  } shapes[] = {{"60 levels of two-way sharing", 60, 2}, {"20 levels of ten-way sharing", 20, 10}};
  for (const auto& shape : shapes) {
    std::vector<std::string> log;
    QELTDefaultVisualizationSceneGraphNode* shared = new FaultyNode("Bottom", &log);
    // For 60 levels this adds 59 Group nodes above the bottom one, each linking fanOut times to
    // the same node below. Only the bottom node writes to the log.
    for (int level = 1; level < shape.levels; ++level) {
      auto* above = NamedNode("Group");
      for (int link = 0; link < shape.fanOut; ++link) above->AddChild(shared);
      shared = above;
    }
    // Root -> [shared levels, "PMI" holding the shared levels again, "Geometry"]
    auto* pmi = WithChildren(NamedNode("PMI"), {shared});
    // The shared levels come before the PMI node, so the PMI search must cross them before its
    // first match. Geometry comes last, so its search meets them again below PMI; walking them a
    // second time would log more than fanOut requests.
    SceneDocument scene(WithChildren(NamedNode("Root"), {shared, pmi, NamedNode("Geometry")}));
    EXPECT_FALSE(QELTVizUtils::HasNoBRepViz(scene.Exporter())) << "case " << shape.name;
    // The bottom node is a leaf, asked once per link from the level above it.
    EXPECT_EQ(log.size(), static_cast<size_t>(shape.fanOut)) << "case " << shape.name;
    log.clear();
    EXPECT_FALSE(QELTVizUtils::HasPmiVizButNoBRepViz(scene.Exporter())) << "case " << shape.name;
    // With two-way sharing that is 4 requests, with ten-way sharing 20: fanOut for the PMI search
    // and fanOut for the Geometry search.
    EXPECT_EQ(log.size(), 2u * shape.fanOut) << "case " << shape.name << ": one walk per searched name";
  }
}

// Sets or removes "QELT_XCAD_3DREP" for one test and puts back what was there.
class XCAD3DRepSwitchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* value = std::getenv(variable);
    m_wasSet = value != nullptr;
    // The text is copied because a later setenv may invalidate the pointer from getenv. The
    // separate flag tells an unset variable from one set to an empty string.
    if (m_wasSet) m_saved = value;
  }
  void TearDown() override {
    if (m_wasSet)
      setenv(variable, m_saved.c_str(), 1);
    else
      unsetenv(variable);
  }

  static constexpr const char* variable = "QELT_XCAD_3DREP";

 private:
  bool m_wasSet = false;
  std::string m_saved;
};

TEST_F(XCAD3DRepSwitchTest, OnlyTheValueOneSwitchesItOn) {
  const struct {
    const char* name;
    const char* value;  // null: unset
    bool on;
  } cases[] = {
      {"unset", nullptr, false},
      {"0", "0", false},
      {"1", "1", true},
      {"2", "2", false},
      {"-1", "-1", false},
      {"empty", "", false},
      {"not a number", "on", false},
  };
  for (const auto& c : cases) {
    if (c.value == nullptr)
      unsetenv(variable);
    else
      setenv(variable, c.value, 1);
    // The variable changes between calls within one process, so the function has to read the
    // environment each time; a value remembered from the first case would fail at "1".
    EXPECT_EQ(QELTVizUtils::IsXCAD3DRepWriterON(), c.on) << "case " << c.name;
  }
}

}  // namespace
