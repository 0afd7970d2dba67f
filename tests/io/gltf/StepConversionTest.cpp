// Real files through the whole road: the STEP reader fills the model, the
// writer writes it, tinygltf's loader reads it back with the model's counts.
// The files land in $QELT_GLTF_TEST_OUTPUT for the validator test.

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>
#include <vector>
#include <string>

#include <gtest/gtest.h>

#include "GltfReadBack.h"
#include "QELTGltfWriter.h"
#include "QELTStepReader.h"
#include "QELTVisualizationRep.h"
#include "StepAssemblyFixture.h"

namespace {

using namespace gltf_test;

// The sets of bodies the nodes hold, each counted once however many nodes
// hold it: the writer makes one glTF mesh per set that draws something.
void CollectBodySets(QELTVisualizationSceneGraphNode* node, std::set<std::vector<const void*>>& sets) {
  QELTVisualizationMeshBody* mesh = nullptr;
  QELTVisualizationWireBody* wire = nullptr;
  QELTVisualizationPointBody* points = nullptr;
  QELTVisualizationPMIBody* pmi = nullptr;
  int pmiWires = 0;
  node->GetVisualizationMeshBody(mesh);
  node->GetVisualizationWireBody(wire);
  node->GetVisualizationPointBody(points);
  if (node->GetVisualizationPMIBody(pmi).IsSuccess()) {
    pmi->GetWireCount(pmiWires);
  }
  if (mesh != nullptr || wire != nullptr || points != nullptr || pmiWires > 0) {
    sets.insert({mesh, wire, points, pmiWires > 0 ? pmi : nullptr});
  }
  int count = 0;
  node->GetChildCount(count);
  for (int i = 0; i < count; ++i) {
    QELTVisualizationSceneGraphNode* child = nullptr;
    node->GetChildAt(i, child);
    CollectBodySets(child, sets);
  }
}

TEST(GltfStepConversionTest, SampleFilesAndAnAssemblyReadBackWithTheModelsCounts) {
  const std::string assembly = testing::TempDir() + "qelt-gltf-assembly-" + std::to_string(getpid()) + ".stp";
  ASSERT_TRUE(gltf_fixture::WriteStepAssembly(assembly));
  struct Case {
    std::string input;
    const char* written;
    std::size_t meshes;  // 0: not fixed here
  };
  const std::string samples = QELT_SAMPLE_DIR;
  const Case cases[] = {{samples + "/nist_ctc_01_asme1_ap242.stp", "nist-ctc-01.glb", 0},
                        {samples + "/nist_ftc_06_asme1_rd.stp", "nist-ftc-06.gltf", 0},
                        {assembly, "assembly.glb", 2}};
  for (const Case& c : cases) {
    QELTImportedModel model;
    std::string message;
    const std::string& file = c.input;
    ASSERT_TRUE(QELTStepReader::Read(file.c_str(), QELTStepReaderOptions(), model, message).IsSuccess())
        << file << ": " << message;
    const QELTResult written = QELTGltfWriter::Write(model.GetDocument(), Written(c.written).c_str(), {}, message);
    ASSERT_TRUE(written.IsSuccess()) << file << ": " << message;
    EXPECT_EQ(message, "") << file << ": the writer skipped something of a real file";
    const tinygltf::Model gltf = Load(Written(c.written));
    const Counts counts = CountModel(model);
    EXPECT_EQ(CountGltf(gltf), counts) << file;
    EXPECT_GT(counts.triangles, 0) << file;
    EXPECT_GT(counts.segments, 0) << file;
    QELTVisualizationSceneGraphNode* root = nullptr;
    model.GetExporter().GetSceneRoot(root);
    std::set<std::vector<const void*>> sets;
    CollectBodySets(root, sets);
    EXPECT_EQ(gltf.meshes.size(), sets.size()) << file << ": one glTF mesh per set of bodies";
    if (c.meshes > 0) {
      EXPECT_EQ(gltf.meshes.size(), c.meshes) << file;
    }
  }
  std::remove(assembly.c_str());
}

TEST(GltfStepConversionTest, Ctc01SavedViewIsACameraLookingAlongItsDirection) {
  QELTImportedModel model;
  std::string message;
  const std::string file = std::string(QELT_SAMPLE_DIR) + "/nist_ctc_01_asme1_ap242.stp";
  ASSERT_TRUE(QELTStepReader::Read(file.c_str(), QELTStepReaderOptions(), model, message).IsSuccess()) << message;
  ASSERT_TRUE(QELTGltfWriter::Write(model.GetDocument(), Written("nist-ctc-01-view.glb").c_str(), {}, message)
                  .IsSuccess())
      << message;
  const tinygltf::Model gltf = Load(Written("nist-ctc-01-view.glb"));
  if (gltf.cameras.empty()) {
    GTEST_SKIP() << "the STEP reader gives CTC-01 no saved view yet";
  }
  ASSERT_EQ(gltf.cameras.size(), 1u);
  EXPECT_EQ(gltf.cameras[0].name, "MBD_0");
  EXPECT_EQ(gltf.cameras[0].type, "orthographic");
  const tinygltf::Node* node = FindNode(gltf, "MBD_0");
  ASSERT_NE(node, nullptr);
  ASSERT_EQ(node->matrix.size(), 16u);
  // The file's view direction (-0.588, 0.566, -0.577) with Z up is (-0.588, -0.577, -0.566)
  // with Y up; a glTF camera looks along its local -Z.
  const double expected[3] = {-0.588, -0.577, -0.566};
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(-node->matrix[8 + i], expected[i], 2e-3) << i;
  }
  // Its origin (963.4, -975.3, 916.8) mm is (0.9634, 0.9168, 0.9753) m.
  EXPECT_NEAR(node->matrix[12], 0.9634, 1e-3);
  EXPECT_NEAR(node->matrix[13], 0.9168, 1e-3);
  EXPECT_NEAR(node->matrix[14], 0.9753, 1e-3);
}

// What each PMI body applies to, as the reader's model keeps it, goes into
// the PMI node's extras; without the lookup the writer writes none.
TEST(GltfStepConversionTest, Ctc01PmiNodesNameTheFacesTheyApplyTo) {
  QELTImportedModel model;
  std::string message;
  const std::string file = std::string(QELT_SAMPLE_DIR) + "/nist_ctc_01_asme1_ap242.stp";
  ASSERT_TRUE(QELTStepReader::Read(file.c_str(), QELTStepReaderOptions(), model, message).IsSuccess()) << message;
  for (const bool lookup : {true, false}) {
    SCOPED_TRACE(lookup);
    QELTGltfWriterOptions options;
    if (lookup) options.pmiAppliesTo = [&model](const std::string& pid) { return model.FindAppliesTo(pid); };
    const std::string path = Written(lookup ? "nist-ctc-01-applies.glb" : "nist-ctc-01-applies-none.glb");
    ASSERT_TRUE(QELTGltfWriter::Write(model.GetDocument(), path.c_str(), options, message).IsSuccess()) << message;
    const tinygltf::Model gltf = Load(path);
    int linked = 0;
    for (const tinygltf::Node& node : gltf.nodes) {
      if (!node.extras.Has("pid") || !node.extras.Has("qelt") || node.extras.Get("qelt").Get<std::string>() != "pmi") {
        continue;
      }
      const std::vector<std::string>* expected = model.FindAppliesTo(node.extras.Get("pid").Get<std::string>());
      if (!lookup || !expected) {
        EXPECT_FALSE(node.extras.Has("appliesTo")) << node.name;
        continue;
      }
      ASSERT_TRUE(node.extras.Has("appliesTo")) << node.name;
      const tinygltf::Value& applied = node.extras.Get("appliesTo");
      ASSERT_EQ(applied.ArrayLen(), expected->size()) << node.name;
      for (std::size_t i = 0; i < expected->size(); ++i) {
        EXPECT_EQ(applied.Get(static_cast<int>(i)).Get<std::string>(), (*expected)[i]);
      }
      ++linked;
    }
    // The flatness, profile and position frames name their faces ("ADVANCED_FACE #861", ...).
    EXPECT_GE(linked, lookup ? 15 : 0);
  }
  const std::vector<std::string>* flatness = model.FindAppliesTo("PMI-GeomTol-6");
  ASSERT_NE(flatness, nullptr);
  EXPECT_EQ(*flatness, std::vector<std::string>{"ADVANCED_FACE #861"});
}

// With the texts as line geometry, a plain reading of CTC-01's .glb finds
// under each PMI node with a text a "pmiText" node of LINES whose points lie
// in the planes of that node's texts.
TEST(GltfStepConversionTest, Ctc01TextsAreAlsoLinesInTheirPlanes) {
  QELTImportedModel model;
  std::string message;
  const std::string file = std::string(QELT_SAMPLE_DIR) + "/nist_ctc_01_asme1_ap242.stp";
  ASSERT_TRUE(QELTStepReader::Read(file.c_str(), QELTStepReaderOptions(), model, message).IsSuccess()) << message;
  QELTGltfWriterOptions options;
  options.textGeometry = true;
  const std::string path = Written("nist-ctc-01-text-geometry.glb");
  const bool written = QELTGltfWriter::Write(model.GetDocument(), path.c_str(), options, message).IsSuccess();
  if (!written && message.find("writes no text geometry") != std::string::npos) GTEST_SKIP() << message;
  ASSERT_TRUE(written) << message;
  EXPECT_EQ(message, "") << "every character of CTC-01 has a glyph";
  const tinygltf::Model gltf = Load(path);
  int drawn = 0;
  for (const tinygltf::Node& node : gltf.nodes) {
    if (Kind(node.extras) != "pmi" || !node.extras.Has("texts")) continue;
    const tinygltf::Value& texts = node.extras.Get("texts");
    const tinygltf::Node* lines = nullptr;
    for (int child : node.children) {
      if (Kind(gltf.nodes.at(static_cast<std::size_t>(child)).extras) == "pmiText") {
        lines = &gltf.nodes.at(static_cast<std::size_t>(child));
      }
    }
    ASSERT_NE(lines, nullptr) << node.name << " has texts and no text geometry";
    ++drawn;
    for (const tinygltf::Primitive& primitive : gltf.meshes.at(static_cast<std::size_t>(lines->mesh)).primitives) {
      ASSERT_EQ(primitive.mode, TINYGLTF_MODE_LINE) << node.name;
      const std::vector<float> xyz = Read<float>(gltf, primitive.attributes.at("POSITION"));
      ASSERT_FALSE(xyz.empty()) << node.name;
      for (std::size_t i = 0; i < xyz.size(); i += 3) {
        double nearest = 1e300;
        for (std::size_t t = 0; t < texts.ArrayLen(); ++t) {
          const tinygltf::Value& text = texts.Get(static_cast<int>(t));
          double a[3], d[3], n[3];
          for (int k = 0; k < 3; ++k) {
            a[k] = text.Get("anchor").Get(k).GetNumberAsDouble();
            d[k] = text.Get("direction").Get(k).GetNumberAsDouble();
            n[k] = text.Get("normal").Get(k).GetNumberAsDouble();
          }
          const double along = (n[0] * d[0] + n[1] * d[1] + n[2] * d[2]) / (d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
          double off = 0, length = 0;
          for (int k = 0; k < 3; ++k) {
            const double square = n[k] - along * d[k];
            off += (xyz[i + k] - a[k]) * square;
            length += square * square;
          }
          nearest = std::min(nearest, std::abs(off) / std::sqrt(length));
        }
        ASSERT_LT(nearest, 0.01) << node.name << ": a stroke point off every text's plane";
      }
    }
  }
  EXPECT_GE(drawn, 15) << "most of the 23 PMI bodies of CTC-01 carry texts";
}

}  // namespace
