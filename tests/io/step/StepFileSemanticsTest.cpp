// The reader's own semantic annotations against Open CASCADE's: CTC-01 read
// with its GD&T taken from the file's text instead of from Open CASCADE must
// give the same PMI bodies, names, texts and drawings. (Tessellated-only
// files, which take this road, are in StepReaderAp242Test.)
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "occt/QELTStepInternal.h"
#include "bridge/QELTStepPresentationFill.h"
#include "StepModelWalk.h"

namespace {

using namespace step_test;

const char kCtc01[] = QELT_SAMPLE_DIR "/nist_ctc_01_asme1_ap242.stp";

// Per PID: the group, the body's name, the texts as sent, whether they stand
// at an approximate place, and the number of wires.
using Body = std::tuple<std::string, std::string, std::vector<std::string>, bool, int>;

std::map<std::string, Body> PmiOf(QELTImportedModel& model) {
  std::map<std::string, Body> bodies;
  QELTVisualizationSceneGraphNode* pmi = Child(SceneRoot(model), "PMI");
  for (QELTVisualizationSceneGraphNode* group : Children(pmi)) {
    for (QELTVisualizationPMIBody* body : PmiBodies(group)) {
      QELTString pid, name;
      body->GetPID(pid);
      body->GetDisplayName(name);
      int wires = 0;
      body->GetWireCount(wires);
      const std::vector<std::string>* sent = model.FindSentTexts(Utf8(pid));
      bodies[Utf8(pid)] = Body(NodeName(group), Utf8(name), sent ? *sent : std::vector<std::string>(),
                               model.IsTextPlacementApproximate(Utf8(pid)), wires);
    }
  }
  return bodies;
}

TEST(StepFileSemanticsTest, Ctc01GetsTheSameBodiesFromItsOwnTextAsFromOpenCascade) {
  std::string message;
  QELTImportedModel viaOpenCascade;
  ASSERT_EQ(QELTStepReader::Read(kCtc01, QELTStepReaderOptions(), viaOpenCascade, message), QELT_S_OK) << message;

  QELTImportedModel viaFile;
  const QELTStepReaderOptions options;
  {
    qelt_step::ReadSession session(options, viaFile);
    ASSERT_EQ(qelt_step::OpenFile(session, kCtc01, message), QELT_S_OK) << message;
    qelt_step::MeshPrototypes(session);
    ASSERT_EQ(qelt_step::FillGeometry(session, message), QELT_S_OK) << message;
    qelt_step::PresentationRead* read = qelt_step::DecodedText(session);
    ASSERT_NE(read, nullptr);
    qelt_step::AddFileSemantics(session, read->semantics);  // in place of FillPmi
    qelt_step::ReadPresentation(session);
    qelt_step::WritePmiTexts(session);
    qelt_step::Publish(session);
  }
  const std::map<std::string, Body> expected = PmiOf(viaOpenCascade);
  EXPECT_EQ(expected.size(), 23u);
  EXPECT_EQ(PmiOf(viaFile), expected);
}

}  // namespace
