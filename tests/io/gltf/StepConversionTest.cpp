// Real files through the whole road: the STEP reader fills the model, the
// writer writes it, tinygltf's loader reads it back with the model's counts.
// The files land in $QELT_GLTF_TEST_OUTPUT for the validator test.

#include <set>
#include <string>

#include <gtest/gtest.h>

#include "GltfReadBack.h"
#include "QELTGltfWriter.h"
#include "QELTStepReader.h"
#include "QELTVisualizationRep.h"

namespace {

using namespace gltf_test;

// Bodies the model draws, each counted once however many nodes hold it.
void CollectBodies(QELTVisualizationSceneGraphNode* node, std::set<const void*>& bodies) {
  QELTVisualizationMeshBody* mesh = nullptr;
  QELTVisualizationWireBody* wire = nullptr;
  if (node->GetVisualizationMeshBody(mesh).IsSuccess()) bodies.insert(mesh);
  if (node->GetVisualizationWireBody(wire).IsSuccess()) bodies.insert(wire);
  int count = 0;
  node->GetChildCount(count);
  for (int i = 0; i < count; ++i) {
    QELTVisualizationSceneGraphNode* child = nullptr;
    node->GetChildAt(i, child);
    CollectBodies(child, bodies);
  }
}

TEST(GltfStepConversionTest, SampleFilesReadBackWithTheModelsCounts) {
  struct Case {
    const char* file;
    const char* written;
  };
  const Case cases[] = {{"nist_ctc_01_asme1_ap242.stp", "nist-ctc-01.glb"},
                        {"nist_ftc_06_asme1_rd.stp", "nist-ftc-06.gltf"}};
  for (const Case& c : cases) {
    QELTImportedModel model;
    std::string message;
    const std::string input = std::string(QELT_STEP_SAMPLE_DIR) + "/" + c.file;
    ASSERT_TRUE(QELTStepReader::Read(input.c_str(), QELTStepReaderOptions(), model, message).IsSuccess())
        << c.file << ": " << message;
    const QELTResult written = QELTGltfWriter::Write(model.GetDocument(), Written(c.written).c_str(), {}, message);
    ASSERT_TRUE(written.IsSuccess()) << c.file << ": " << message;
    EXPECT_EQ(message, "") << c.file << ": the writer skipped something of a real file";
    const tinygltf::Model gltf = Load(Written(c.written));
    const Counts counts = CountModel(model);
    EXPECT_EQ(CountGltf(gltf), counts) << c.file;
    EXPECT_GT(counts.triangles, 1000) << c.file;
    EXPECT_GT(counts.segments, 300) << c.file;
    QELTVisualizationSceneGraphNode* root = nullptr;
    model.GetExporter().GetSceneRoot(root);
    std::set<const void*> bodies;
    CollectBodies(root, bodies);
    EXPECT_EQ(gltf.meshes.size(), bodies.size()) << c.file << ": one glTF mesh per body";
  }
}

}  // namespace
