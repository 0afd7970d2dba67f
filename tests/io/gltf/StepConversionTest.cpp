// Real files through the whole road: the STEP reader fills the model, the
// writer writes it, tinygltf's loader reads it back with the model's counts.
// The files land in $QELT_GLTF_TEST_OUTPUT for the validator test.

#include <unistd.h>

#include <cstdio>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "GltfReadBack.h"
#include "QELTGltfWriter.h"
#include "QELTStepReader.h"
#include "QELTVisualizationRep.h"
#include "StepAssemblyFixture.h"

namespace {

using namespace gltf_test;

// Bodies the model draws, each counted once however many nodes hold it.
void CollectBodies(QELTVisualizationSceneGraphNode* node, std::set<const void*>& bodies) {
  QELTVisualizationMeshBody* mesh = nullptr;
  QELTVisualizationWireBody* wire = nullptr;
  QELTVisualizationPointBody* points = nullptr;
  QELTVisualizationPMIBody* pmi = nullptr;
  int pmiWires = 0;
  if (node->GetVisualizationMeshBody(mesh).IsSuccess()) bodies.insert(mesh);
  if (node->GetVisualizationWireBody(wire).IsSuccess()) bodies.insert(wire);
  if (node->GetVisualizationPointBody(points).IsSuccess()) bodies.insert(points);
  if (node->GetVisualizationPMIBody(pmi).IsSuccess() && pmi->GetWireCount(pmiWires).IsSuccess() && pmiWires > 0) {
    bodies.insert(pmi);
  }
  int count = 0;
  node->GetChildCount(count);
  for (int i = 0; i < count; ++i) {
    QELTVisualizationSceneGraphNode* child = nullptr;
    node->GetChildAt(i, child);
    CollectBodies(child, bodies);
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
  const std::string samples = QELT_STEP_SAMPLE_DIR;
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
    std::set<const void*> bodies;
    CollectBodies(root, bodies);
    EXPECT_EQ(gltf.meshes.size(), bodies.size()) << file << ": one glTF mesh per body";
    if (c.meshes > 0) {
      EXPECT_EQ(gltf.meshes.size(), c.meshes) << file;
    }
  }
  std::remove(assembly.c_str());
}

}  // namespace
