// The scene walk every consumer shares: the order and what each node is told
// (placement, inherited colour and hidden flag, path), and the scenes it
// refuses the same way for everyone.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "GltfTestModels.h"
#include "QELTSceneWalk.h"

namespace {

using namespace gltf_test;
using qelt_io::SceneNode;
using qelt_io::SceneVisitor;
using qelt_io::WalkEnd;

// Records what it is told; `skip` names nodes whose children it skips,
// `stopAt` the node at which it stops.
class Recorder : public SceneVisitor {
 public:
  Next Enter(const SceneNode& node) override {
    events.push_back("+" + node.name + "@" + std::to_string(node.depth));
    nodes.push_back(node);
    if (node.name == stopAt) return Next::kStop;
    return node.name == skip ? Next::kSkipChildren : Next::kChildren;
  }
  void Leave(const SceneNode& node) override { events.push_back("-" + node.name); }

  std::vector<std::string> events;
  std::vector<SceneNode> nodes;
  std::string skip, stopAt;

  const SceneNode& Find(const std::string& name) const {
    for (const SceneNode& node : nodes) {
      if (node.name == name) return node;
    }
    throw std::runtime_error("no node " + name);
  }
};

std::u16string Utf16(const std::string& ascii) { return std::u16string(ascii.begin(), ascii.end()); }

TEST(SceneWalkTest, NodesComeBeforeTheirChildrenInIndexOrderAndSkipOrStopAsAsked) {
  Node root = NewNode(u"Root"), a = NewNode(u"A"), a1 = NewNode(u"A1"), a2 = NewNode(u"A2"), b = NewNode(u"B");
  Add(root, a);
  Add(a, a1);
  Add(a, a2);
  Add(root, b);
  struct Case {
    const char* name;
    const char* skip;
    const char* stopAt;
    WalkEnd end;
    std::vector<std::string> events;
  };
  const Case cases[] = {
      {"whole tree", "", "", WalkEnd::kDone, {"+Root@0", "+A@1", "+A1@2", "-A1", "+A2@2", "-A2", "-A", "+B@1", "-B", "-Root"}},
      {"children of A skipped", "A", "", WalkEnd::kDone, {"+Root@0", "+A@1", "+B@1", "-B", "-Root"}},
      {"stopped at A1", "", "A1", WalkEnd::kStopped, {"+Root@0", "+A@1", "+A1@2"}},
  };
  for (const Case& c : cases) {
    Recorder recorder;
    recorder.skip = c.skip;
    recorder.stopAt = c.stopAt;
    std::string error;
    EXPECT_EQ(qelt_io::WalkScene(root, recorder, error), c.end) << c.name;
    EXPECT_EQ(recorder.events, c.events) << c.name;
  }
}

TEST(SceneWalkTest, EachNodeKnowsItsWorldPlacementInheritedColourAndHiddenFlag) {
  Node root = NewNode(u"Root"), part = NewNode(u"Part"), inner = NewNode(u"Inner"), other = NewNode(u"Other");
  Add(root, part);
  Add(part, inner);
  Add(root, other);
  const float identity[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  const float quarterTurn[3][3] = {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}};  // about z
  SetMatrix(root, identity, {10, 0, 0});
  SetMatrix(part, quarterTurn, {0, 5, 0});
  SetMatrix(inner, identity, {1, 0, 0});
  SetColour(root, Colour(200, 0, 0));
  SetColour(part, Colour(0, 0, 200, 128));
  SetHidden(part, true);
  Recorder recorder;
  std::string error;
  ASSERT_EQ(qelt_io::WalkScene(root, recorder, error), WalkEnd::kDone) << error;

  const SceneNode& placed = recorder.Find("Inner");
  // Inner's origin: (1, 0, 0) turned a quarter about z is (0, 1, 0), then
  // moved by Part's (0, 5, 0) and Root's (10, 0, 0).
  EXPECT_DOUBLE_EQ(placed.world[12], 10.0);
  EXPECT_DOUBLE_EQ(placed.world[13], 6.0);
  EXPECT_DOUBLE_EQ(placed.world[14], 0.0);
  EXPECT_TRUE(placed.hasTransform);
  EXPECT_EQ(placed.path, "Root/Part/Inner");
  ASSERT_TRUE(placed.colour.has_value());
  EXPECT_EQ(placed.colour->value, (std::array<int, 4>{0, 0, 200, 128})) << "the nearest ancestor's colour";
  EXPECT_TRUE(placed.hidden);
  EXPECT_FALSE(placed.ownHidden);
  EXPECT_TRUE(recorder.Find("Part").ownHidden);

  const SceneNode& beside = recorder.Find("Other");
  ASSERT_TRUE(beside.colour.has_value());
  EXPECT_EQ(beside.colour->value, (std::array<int, 4>{200, 0, 0, 255}));
  EXPECT_FALSE(beside.hidden);
  EXPECT_FALSE(beside.hasTransform);
  EXPECT_DOUBLE_EQ(beside.world[12], 10.0);
}

// Scenes another producer may hand over: every consumer walks them through
// WalkScene, so these refusals and paths are what each one reports.
TEST(SceneWalkTest, CyclesAndRunawaySharingAreRefusedAndDeepChainsWalked) {
  struct Scene {
    Node root;
    std::vector<Node> held;  // every node, so the cycle can be broken afterwards
  };
  auto cycle = [] {
    Scene s{NewNode(u"Root"), {}};
    Node inner = NewNode(u"Inner");
    Add(s.root, inner);
    Add(inner, s.root);
    s.held = {s.root, inner};
    return s;
  };
  auto selfLoop = [] {
    Scene s{NewNode(u"Root"), {}};
    Add(s.root, s.root);
    s.held = {s.root};
    return s;
  };
  // 24 levels, each holding the next twice: 2^24 appearances of 25 nodes.
  auto doubling = [] {
    Scene s{NewNode(u"Level 0"), {}};
    s.held.push_back(s.root);
    for (int i = 1; i < 25; ++i) {
      Node next = NewNode(QELTString(Utf16("Level " + std::to_string(i)).c_str()));
      Add(s.held.back(), next);
      Add(s.held.back(), next);
      s.held.push_back(next);
    }
    return s;
  };
  auto deepChain = [] {
    Scene s{NewNode(u"Root"), {}};
    s.held.push_back(s.root);
    for (int i = 0; i < 100000; ++i) {
      Node next = NewNode(u"Link");
      Add(s.held.back(), next);
      s.held.push_back(next);
    }
    return s;
  };
  struct Case {
    const char* name;
    Scene scene;
    WalkEnd end;
    std::string error;
  };
  Case cases[] = {
      {"a node below itself", cycle(), WalkEnd::kCycle, "the scene graph has a cycle through Root/Inner"},
      {"a node holding itself", selfLoop(), WalkEnd::kCycle, "the scene graph has a cycle through Root"},
      {"sharing that doubles 24 times", doubling(), WalkEnd::kTooLarge,
       "the scene expands to more than 2000000 nodes"},
      {"a chain of 100,000 nodes", deepChain(), WalkEnd::kDone, ""},
  };
  for (Case& c : cases) {
    Recorder recorder;
    std::string error;
    EXPECT_EQ(qelt_io::WalkScene(c.scene.root, recorder, error), c.end) << c.name;
    EXPECT_EQ(error, c.error) << c.name;
    if (c.end != WalkEnd::kDone) {
      EXPECT_TRUE(recorder.events.empty()) << c.name << ": refused before any node is entered";
    } else {
      const SceneNode& deepest = recorder.nodes.back();
      EXPECT_EQ(deepest.depth, 100000) << c.name;
      EXPECT_EQ(deepest.path, ".../" + std::string("Link/Link/Link/Link/Link/Link/Link/Link/Link/Link/Link/Link/Link/"
                                                    "Link/Link/Link"))
          << c.name;
    }
    for (Node& node : c.scene.held) node->DetachChildren();
  }
}

TEST(SceneWalkTest, ASharedNodeIsEnteredOnceUnderEachParent) {
  Node root = NewNode(u"Root"), shared = NewNode(u"Shared");
  for (const char16_t* name : {u"P1", u"P2", u"P3"}) {
    Node parent = NewNode(name);
    Add(parent, shared);
    Add(root, parent);
  }
  Recorder recorder;
  std::string error;
  ASSERT_EQ(qelt_io::WalkScene(root, recorder, error), WalkEnd::kDone);
  std::vector<std::string> paths;
  for (const SceneNode& node : recorder.nodes) {
    if (node.name == "Shared") paths.push_back(node.path);
  }
  EXPECT_EQ(paths, (std::vector<std::string>{"Root/P1/Shared", "Root/P2/Shared", "Root/P3/Shared"}));
  Recorder none;
  EXPECT_EQ(qelt_io::WalkScene(nullptr, none, error), WalkEnd::kNoRoot);
  EXPECT_TRUE(none.events.empty());
}

}  // namespace
