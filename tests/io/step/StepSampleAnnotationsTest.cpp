// The drawn annotations and saved views of every sample file in data/nist,
// through the reader's public entry point: each annotation the file draws
// shows in a PMI body, every framed text that splits has each cell inside
// its cell of the body's own frame lines, one view per camera model, whose
// capture shows the parts its draughting model names.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "QELTStepReader.h"
#include "io/step/FramedCellCheck.h"
#include "io/step/StepModelWalk.h"

namespace {

using namespace step_test;

// Counted from each file's entities: its DRAUGHTING_CALLOUTs, else the
// annotation occurrences (ANNOTATION_OCCURRENCE, ANNOTATION_CURVE_OCCURRENCE,
// TESSELLATED_ANNOTATION_OCCURRENCE) that no callout holds; the framed texts
// split into cells; the names of its CAMERA_MODEL_D3s in file order.
struct SampleCase {
  const char* file;
  long long annotations;
  std::size_t framedSplit;  // every framed text the file gives (a composite's rows each)
  std::vector<std::string> views;
  // The views whose draughting models name the part's shape (a MAPPED_ITEM of
  // its shape representation): their captures show its body, BODY-1.
  std::size_t viewsShowingThePart;
};

const SampleCase kSamples[] = {
    {"nist_ctc_01_asme1_ap203.stp", 21, 0, {"MBD_0"}, 0},
    {"nist_ctc_01_asme1_ap242.stp", 23, 6, {"MBD_0"}, 1},
    {"nist_ctc_02_asme1_ap242-e1.stp", 46, 22,
     {"Top", "Front", "Right", "Back", "Bottom", "Left", "Isometric", "Trimetric", "MBD_A", "MBD_B", "MBD_C"}, 0},
    {"nist_ctc_03_asme1_ap242-e2.stp", 29, 13, {"MBD_0"}, 1},
    {"nist_ctc_04_asme1_ap242-e1.stp", 27, 7, {"MBD_0"}, 1},
    {"nist_ftc_06_asme1_rd.stp", 0, 0, {}, 0},
    {"nist_ftc_09_asme1_ap242-e1.stp", 67, 31, {"MBD_A", "MBD_B", "MBD_C", "MBD_D"}, 4},
    {"nist_ftc_10_asme1_ap242-e2.stp", 91, 40, {"MBD_A", "MBD_B", "MBD_C", "MBD_D", "MBD_E"}, 5},
};

std::string Name(QELTVisualizationCapture* capture) {
  QELTString name;
  capture->GetDisplayName(name);
  return Utf8(name);
}

std::vector<std::string> Pids(QELTVisualizationPIDArray* array) {
  std::vector<std::string> pids;
  int count = 0;
  if (array) array->GetPIDCount(count);
  for (int i = 0; i < count; ++i) {
    QELTString pid;
    array->GetPID(i, pid);
    pids.push_back(Utf8(pid));
  }
  return pids;
}

std::size_t Separators(const std::string& text) {
  std::size_t count = 0;
  for (std::size_t at = text.find("\xE2\x97\x86"); at != std::string::npos; at = text.find("\xE2\x97\x86", at + 1)) ++count;
  return count;
}

class SampleAnnotations : public testing::TestWithParam<SampleCase> {};

TEST_P(SampleAnnotations, EveryAnnotationShowsFramesSplitAndEveryCameraIsAView) {
  const SampleCase& sample = GetParam();
  const std::string path = std::string(QELT_SAMPLE_DIR) + "/" + sample.file;
  QELTImportedModel model;
  std::string message;
  ASSERT_EQ(QELTStepReader::Read(path.c_str(), QELTStepReaderOptions(), model, message), QELT_S_OK) << message;
  EXPECT_EQ(model.GetCount("fileAnnotations"), sample.annotations);
  EXPECT_EQ(model.GetCount("annotationsShown"), sample.annotations);

  std::set<std::string> bodyPids;
  std::size_t split = 0;
  QELTVisualizationSceneGraphNode* pmi = Child(SceneRoot(model), "PMI");
  for (QELTVisualizationPMIBody* body : pmi ? PmiBodies(pmi) : std::vector<QELTVisualizationPMIBody*>()) {
    QELTString pid;
    body->GetPID(pid);
    bodyPids.insert(Utf8(pid));
    int wires = 0, texts = 0;
    body->GetWireCount(wires);
    body->GetTextCount(texts);
    EXPECT_TRUE(wires > 0 || texts > 0) << Utf8(pid) << ": a body with nothing to show";
    // A composite's rows are framed texts of one body; a pattern's count
    // (6X) is a text of its own above the frame.
    const std::vector<std::string>* sent = model.FindSentTexts(Utf8(pid));
    std::vector<std::size_t> cells;
    for (std::size_t i = 0; sent && i < sent->size(); ++i) cells.push_back(1 + Separators((*sent)[i]));
    const auto frames = static_cast<std::size_t>(std::count_if(cells.begin(), cells.end(), [](std::size_t c) { return c > 1; }));
    if (frames == 0 || texts < 2) continue;
    split += frames;
    const std::string problems = framed_cell_check::CheckRows(*body, cells);
    EXPECT_TRUE(problems.empty()) << Utf8(pid) << " " << sent->front() << ": " << problems;
  }
  EXPECT_EQ(split, sample.framedSplit);

  QELTVisualizationCaptureArray* captures = nullptr;
  ASSERT_EQ(model.GetExporter().GetCaptures(captures), QELT_S_OK);
  int count = 0;
  captures->GetCaptureCount(count);
  std::vector<std::string> names;
  std::size_t showing = 0, showingThePart = 0;
  for (int i = 0; i < count; ++i) {
    QELTVisualizationCapture* capture = nullptr;
    captures->GetCapture(i, capture);
    names.push_back(Name(capture));
    QELTVisualizationPIDArray* shown = nullptr;
    capture->GetAnnotationPIDs(shown);
    const std::vector<std::string> pids = Pids(shown);
    showing += pids.empty() ? 0 : 1;
    for (const std::string& shownPid : pids) EXPECT_TRUE(bodyPids.count(shownPid)) << names.back() << ": " << shownPid;
    QELTVisualizationPIDArray* bodies = nullptr;
    capture->GetBodyPIDs(bodies);
    const std::vector<std::string> parts = Pids(bodies);
    EXPECT_EQ(capture->GetManagesGeometry(), !parts.empty()) << names.back();
    if (parts.empty()) continue;
    EXPECT_EQ(parts, std::vector<std::string>{"BODY-1"}) << names.back();
    ++showingThePart;
  }
  EXPECT_EQ(showingThePart, sample.viewsShowingThePart);
  EXPECT_EQ(names, sample.views);
  // The views named MBD_ are those whose draughting models hold annotations.
  std::size_t mbd = 0;
  for (const std::string& name : sample.views) mbd += name.rfind("MBD_", 0) == 0 ? 1 : 0;
  EXPECT_EQ(showing, mbd);
}

// The box of points of a set of point arrays.
struct Box {
  double low[3] = {1e300, 1e300, 1e300};
  double high[3] = {-1e300, -1e300, -1e300};

  void Add(QELTVisualizationPointsArray* array) {
    const float* points = nullptr;
    int count = 0;
    if (!array || array->GetPoints(points, count) != QELT_S_OK) return;
    for (int i = 0; i < count; ++i) {
      for (int axis = 0; axis < 3; ++axis) {
        low[axis] = std::min(low[axis], static_cast<double>(points[3 * i + axis]));
        high[axis] = std::max(high[axis], static_cast<double>(points[3 * i + axis]));
      }
    }
  }
  bool Empty() const { return low[0] > high[0]; }
  double Diagonal() const {
    double sum = 0.0;
    for (int axis = 0; axis < 3; ++axis) sum += (high[axis] - low[axis]) * (high[axis] - low[axis]);
    return std::sqrt(sum);
  }
};

// The drawings stand where the part is and at its size, in the document's
// unit: an inch file's geometry comes from Open CASCADE in millimetres while
// its drawings are in the file's inches, and were once drawn 25.4 times too
// small, bunched about the origin.
TEST_P(SampleAnnotations, DrawingsStandAtThePartsScale) {
  const SampleCase& sample = GetParam();
  const std::string path = std::string(QELT_SAMPLE_DIR) + "/" + sample.file;
  std::string message;
  QELTImportedModel& model = SampleModel(path.c_str(), message);
  Box part, drawings;
  for (QELTVisualizationMeshBody* body : MeshBodies(Child(SceneRoot(model), "Geometry"))) {
    for (QELTVisualizationMesh* face : Faces(body)) {
      QELTVisualizationPointsArray* points = nullptr;
      face->GetPoints(points);
      part.Add(points);
    }
  }
  for (QELTVisualizationPMIBody* body : PmiBodies(Child(SceneRoot(model), "PMI"))) {
    int wires = 0;
    body->GetWireCount(wires);
    for (int i = 0; i < wires; ++i) {
      QELTVisualizationWire* wire = nullptr;
      QELTVisualizationPointsArray* points = nullptr;
      if (body->GetWire(i, wire) == QELT_S_OK && wire->GetPoints(points) == QELT_S_OK) drawings.Add(points);
    }
  }
  ASSERT_FALSE(part.Empty()) << message;
  ASSERT_EQ(drawings.Empty(), sample.annotations == 0);
  if (drawings.Empty()) return;
  const double size = part.Diagonal();
  EXPECT_GT(drawings.Diagonal(), 0.3 * size) << "part " << size << ", drawings " << drawings.Diagonal();
  EXPECT_LT(drawings.Diagonal(), 5.0 * size) << "part " << size << ", drawings " << drawings.Diagonal();
  for (int axis = 0; axis < 3; ++axis) {
    EXPECT_LT(drawings.low[axis], part.high[axis] + size) << "axis " << axis;
    EXPECT_GT(drawings.high[axis], part.low[axis] - size) << "axis " << axis;
  }
}

INSTANTIATE_TEST_SUITE_P(DataNist, SampleAnnotations, testing::ValuesIn(kSamples),
                         [](const testing::TestParamInfo<SampleCase>& info) { return SampleTestName(info.param.file); });

}  // namespace
