// Scenes another producer may hand over, through every consumer of the
// model: the glTF writer, the SVG writer and both forms of `info`. Each walks
// the scene the same way, so a cyclic scene or one whose sharing runs away is
// refused by all with the same message (and none hangs), while shared and very
// deep scenes are written by all.

#if __has_include("QELTGltfWriter.h") && __has_include("QELTSvgWriter.h")

#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ModelInfo.h"
#include "QELTGltfWriter.h"
#include "QELTImportedModel.h"
#include "QELTSvgWriter.h"
#include "QELTVisualizationRep.h"

namespace {

using Node = QELTDefaultVisualizationSceneGraphNodeHandle;

Node NewNode(const std::string& name) {
  Node node(new QELTDefaultVisualizationSceneGraphNode);
  EXPECT_EQ(node->SetName(QELTString(std::u16string(name.begin(), name.end()).c_str())), QELT_S_OK);
  return node;
}

// A PMI body with one placed text, so the SVG writer has something to draw.
Node NoteLeaf() {
  QELTDefaultVisualizationTextPropertiesHandle properties(new QELTDefaultVisualizationTextProperties);
  float anchor[3] = {0, 0, 0}, direction[3] = {1, 0, 0}, normal[3] = {0, 0, 1};
  EXPECT_EQ(properties->SetTextProperties(anchor, direction, normal), QELT_S_OK);
  QELTDefaultVisualizationTextHandle text(new QELTDefaultVisualizationText);
  EXPECT_EQ(text->SetText(QELTString(u"NOTE"), properties, nullptr, nullptr), QELT_S_OK);
  QELTDefaultVisualizationPMIBodyHandle body(new QELTDefaultVisualizationPMIBody);
  EXPECT_EQ(body->AddText(text), QELT_S_OK);
  EXPECT_EQ(body->SetPID(QELTString(u"NOTE-1")), QELT_S_OK);
  Node leaf = NewNode("Note");
  EXPECT_EQ(leaf->SetVisualizationPMIBody(body), QELT_S_OK);
  return leaf;
}

struct Scene {
  Node root;
  std::vector<Node> nodes;  // every node, so that cycles can be broken afterwards
};

// A chain of `length` nodes below the root, the note at its end.
Scene Chain(int length) {
  Scene scene{NewNode("Root"), {}};
  scene.nodes.push_back(scene.root);
  for (int i = 0; i < length; ++i) {
    scene.nodes.push_back(NewNode("Link"));
    EXPECT_EQ(scene.nodes[scene.nodes.size() - 2]->AddChild(scene.nodes.back()), QELT_S_OK);
  }
  EXPECT_EQ(scene.nodes.back()->AddChild(NoteLeaf()), QELT_S_OK);
  return scene;
}

// `levels` nodes, each holding the next `fanOut` times: fanOut^levels paths
// down to the note.
Scene Sharing(int levels, int fanOut) {
  Scene scene{NewNode("Level 0"), {}};
  scene.nodes.push_back(scene.root);
  for (int i = 1; i <= levels; ++i) {
    scene.nodes.push_back(NewNode("Level " + std::to_string(i)));
    for (int k = 0; k < fanOut; ++k) {
      EXPECT_EQ(scene.nodes[scene.nodes.size() - 2]->AddChild(scene.nodes.back()), QELT_S_OK);
    }
  }
  EXPECT_EQ(scene.nodes.back()->AddChild(NoteLeaf()), QELT_S_OK);
  return scene;
}

Scene Cycle() {
  Scene scene = Chain(2);
  EXPECT_EQ(scene.nodes.back()->AddChild(scene.nodes[1]), QELT_S_OK);
  return scene;
}

// What one consumer made of a scene: its refusal, or "" when it wrote it.
struct Outcome {
  bool ok;
  std::string refusal;
};

Outcome Gltf(QELTImportedModel& model) {
  QELTGltfBytes bytes;
  QELTWriteReport report;
  const QELTResult result = QELTGltfWriter::WriteToMemory(model.GetDocument(), {}, bytes, report);
  return {result.IsSuccess() && bytes.file.compare(0, 4, "glTF") == 0, report.error};
}

Outcome Svg(QELTImportedModel& model) {
  const std::string folder = testing::TempDir() + "qelt-refusal-" + std::to_string(getpid());
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  std::vector<std::string> paths;
  QELTWriteReport report;
  const QELTResult result = QELTSvgWriter::Write(model.GetDocument(), folder.c_str(), {}, paths, report);
  const Outcome outcome{result.IsSuccess() && paths.size() == 1, report.error};
  if (!result.IsSuccess()) {
    EXPECT_TRUE(std::filesystem::is_empty(folder)) << "a refused scene leaves no file";
  }
  std::filesystem::remove_all(folder);
  return outcome;
}

Outcome InfoText(QELTImportedModel& model) {
  std::string failure, text;
  QELTVisualizationExporter* exporter = qeltviz::PrepareExporter(model, failure);
  const bool ok = exporter != nullptr && qeltviz::DescribeModel(model, *exporter, text, failure);
  return {ok && text.find("NOTE") != std::string::npos, failure};
}

Outcome InfoJson(QELTImportedModel& model) {
  std::string failure, json;
  QELTVisualizationExporter* exporter = qeltviz::PrepareExporter(model, failure);
  const bool ok = exporter != nullptr && qeltviz::ModelJson(model, *exporter, "scene", json, failure);
  return {ok && json.find("NOTE-1") != std::string::npos, failure};
}

TEST(SceneRefusalTest, EveryConsumerRefusesTheSameScenesWithTheSameMessage) {
  struct Case {
    const char* name;
    std::function<Scene()> build;
    std::string refusal;  // empty: every consumer writes it
  };
  const Case cases[] = {
      {"a cycle", Cycle, "the scene graph has a cycle through Root/Link/Link"},
      {"shared nodes, 2^10 paths", [] { return Sharing(10, 2); }, ""},
      {"sharing that runs away, 2^22 paths", [] { return Sharing(22, 2); },
       "the scene expands to more than 2000000 nodes"},
      {"a chain of 50,000 nodes", [] { return Chain(50000); }, ""},
  };
  const std::pair<const char*, Outcome (*)(QELTImportedModel&)> consumers[] = {
      {"glTF writer", &Gltf}, {"SVG writer", &Svg}, {"info", &InfoText}, {"info --json", &InfoJson}};
  for (const Case& c : cases) {
    Scene scene = c.build();
    for (const auto& [consumer, run] : consumers) {
      QELTImportedModel model;
      ASSERT_EQ(model.GetExporter().SetSceneRoot(scene.root), QELT_S_OK);
      const Outcome outcome = run(model);
      EXPECT_EQ(outcome.ok, c.refusal.empty()) << c.name << ", " << consumer << ": " << outcome.refusal;
      EXPECT_EQ(outcome.refusal, c.refusal) << c.name << ", " << consumer;
    }
    for (Node& node : scene.nodes) node->DetachChildren();
  }
}

TEST(SceneRefusalTest, AVeryDeepTreeIsDescribedInTextThatGrowsWithItsSizeOnly) {
  Scene scene = Chain(50000);
  QELTImportedModel model;
  ASSERT_EQ(model.GetExporter().SetSceneRoot(scene.root), QELT_S_OK);
  std::string failure, text;
  QELTVisualizationExporter* exporter = qeltviz::PrepareExporter(model, failure);
  ASSERT_NE(exporter, nullptr) << failure;
  ASSERT_TRUE(qeltviz::DescribeModel(model, *exporter, text, failure)) << failure;
  EXPECT_LT(text.size(), 100u * 50000) << "indentation would make it quadratic";
  EXPECT_NE(text.find("[depth 50000] Link/"), std::string::npos);
}

}  // namespace

#endif
