// Where a STEP read spends its time, on the NIST sample files, in one run:
// Open CASCADE's read and transfer, its meshing, and the filling of our model
// from the meshed document. Filling is the reader's own work and must stay a
// small share (at most 5%) of the first two. Also reports the heap the
// model's faces hold against their raw payload (points, normals, indices).
//
//   cmake -S . -B build-rel -DCMAKE_BUILD_TYPE=Release
//   cmake --build build-rel --target bench_StepReaderBench
//   build-rel/io/step/bench_StepReaderBench

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <malloc.h>
#include <string>
#include <utility>
#include <vector>

#include <BRepTools.hxx>
#include <IFSelect_ReturnStatus.hxx>
#include <STEPCAFControl_Reader.hxx>
#include <TDocStd_Document.hxx>
#include <XCAFApp_Application.hxx>

#include "occt/QELTStepInternal.h"
#include "bridge/QELTStepPresentationFill.h"
#include "QELTVisualizationRep.h"

namespace {

// Bytes the process holds on the heap (glibc's count of chunks in use, mapped
// ones included): what filling keeps is the difference across it.
long long HeapInUse() {
  const struct mallinfo2 info = mallinfo2();
  return static_cast<long long>(info.uordblks + info.hblkhd);
}

}  // namespace

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

const char* SamplePath(int which) {
  return which == 0 ? QELT_SAMPLE_DIR "/nist_ctc_01_asme1_ap242.stp"
                    : QELT_SAMPLE_DIR "/nist_ftc_06_asme1_rd.stp";
}

// Raw payload of the faces of the model's geometry: 12 bytes per point and
// per normal, 4 per index.
long long FacePayload(QELTImportedModel& model, int& faces) {
  long long bytes = 0;
  faces = 0;
  QELTVisualizationSceneGraphNode* root = nullptr;
  model.GetExporter().GetSceneRoot(root);
  std::vector<QELTVisualizationSceneGraphNode*> pending{root};
  while (!pending.empty()) {
    QELTVisualizationSceneGraphNode* node = pending.back();
    pending.pop_back();
    int children = 0;
    node->GetChildCount(children);
    for (int i = 0; i < children; ++i) {
      QELTVisualizationSceneGraphNode* child = nullptr;
      node->GetChildAt(i, child);
      pending.push_back(child);
    }
    QELTVisualizationMeshBody* body = nullptr;
    if (!node->GetVisualizationMeshBody(body).IsSuccess()) continue;
    int count = 0;
    body->GetFaceCount(count);
    for (int f = 0; f < count; ++f) {
      QELTVisualizationMesh* face = nullptr;
      body->GetFace(f, face);
      QELTVisualizationPointsArray* points = nullptr;
      face->GetPoints(points);
      const float* xyz = nullptr;
      int pointCount = 0;
      points->GetPoints(xyz, pointCount);
      QELTVisualizationTessellationArray* groups = nullptr;
      QELTVisualizationColor* color = nullptr;
      face->GetMeshDefinition(groups, color);
      QELTVisualizationTessellationArray::QELTVisualizationTessellationFormat format{};
      const int* indices = nullptr;
      int indexCount = 0;
      groups->GetTessellationData(0, format, indices, indexCount);
      bytes += 24LL * pointCount + 4LL * indexCount;
      ++faces;
    }
  }
  return bytes;
}

struct Phases {
  double read = 0.0;
  double mesh = 0.0;
  double fill = 0.0;
  double fillGeometry = 0.0;
  long long modelBytes = 0;  // heap the filled model holds
  long long payload = 0;     // raw payload of its faces
  int faces = 0;
};

// One read in its phases; with `geometryOnly` the model holds the geometry
// alone, and the heap it holds is measured by releasing it while Open
// CASCADE's document stays.
bool ReadInPhases(const char* path, bool geometryOnly, Phases& phases) {
  QELTStepReaderOptions options;
  options.readPmi = options.readViews = !geometryOnly;
  auto model = std::make_unique<QELTImportedModel>();
  qelt_step::ReadSession session(options, *model);
  std::string message;
  Clock::time_point start = Clock::now();
  if (!qelt_step::OpenFile(session, path, message).IsSuccess()) return false;
  // The file's own text, decoded for what Open CASCADE drops, is reading too.
  qelt_step::DecodedText(session);
  phases.read = Seconds(start);
  start = Clock::now();
  qelt_step::MeshPrototypes(session);
  phases.mesh = Seconds(start);
  start = Clock::now();
  if (!qelt_step::FillGeometry(session, message).IsSuccess()) return false;
  phases.fillGeometry = Seconds(start);
  if (!geometryOnly) {
    qelt_step::ReadPresentation(session);
    qelt_step::WritePmiTexts(session);
    qelt_step::FillSavedViews(session);
  }
  qelt_step::Publish(session);
  phases.fill = Seconds(start);
  phases.payload = FacePayload(*model, phases.faces);
  // The session's own handles go first, so that the model is all that holds
  // the model's objects.
  session.root = session.geometry = session.pmi = QELTDefaultVisualizationSceneGraphNodeHandle();
  session.bodies.Clear();
  session.annotations.clear();
  session.pmiGroups.clear();
  session.views.clear();
  const long long held = HeapInUse();
  model.reset();
  phases.modelBytes = held - HeapInUse();
  return true;
}

void BM_StepRead(benchmark::State& state) {
  const char* path = SamplePath(static_cast<int>(state.range(0)));
  // Checked once before timing: the file reads and has faces.
  Phases geometry;
  if (!ReadInPhases(path, true, geometry) || geometry.faces == 0) {
    state.SkipWithError("the sample file does not read");
    return;
  }
  double read = 0.0, mesh = 0.0, fill = 0.0, fillGeometry = 0.0;
  for (auto _ : state) {
    Phases phases;
    benchmark::DoNotOptimize(ReadInPhases(path, false, phases));
    read += phases.read;
    mesh += phases.mesh;
    fill += phases.fill;
    fillGeometry += phases.fillGeometry;
    state.SetIterationTime(phases.read + phases.mesh + phases.fill);
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["read_ms"] = 1e3 * read / n;
  state.counters["mesh_ms"] = 1e3 * mesh / n;
  state.counters["fill_ms"] = 1e3 * fill / n;
  state.counters["fill_geometry_ms"] = 1e3 * fillGeometry / n;
  state.counters["fill_percent"] = 100.0 * fill / (read + mesh);
  state.counters["faces"] = geometry.faces;
  state.counters["payload_KiB"] = geometry.payload / 1024.0;
  state.counters["model_KiB"] = geometry.modelBytes / 1024.0;
  state.counters["model_per_payload"] = static_cast<double>(geometry.modelBytes) / geometry.payload;
}
BENCHMARK(BM_StepRead)->Arg(0)->Arg(1)->ArgName("ftc06")->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(7);

// One read and transfer by Open CASCADE with its GD&T and view transfers on
// or off, the other settings as the reader's; seconds, or a negative number
// when the file does not read.
double TransferSeconds(const char* path, bool gdt, bool views = true) {
  const Clock::time_point start = Clock::now();
  STEPCAFControl_Reader reader;
  reader.SetColorMode(true);
  reader.SetNameMode(true);
  reader.SetLayerMode(true);
  reader.SetPropsMode(true);
  reader.SetGDTMode(gdt);
  reader.SetMatMode(true);
  reader.SetViewMode(views);
  reader.SetSHUOMode(true);
  Handle(TDocStd_Document) document;
  XCAFApp_Application::GetApplication()->NewDocument("MDTV-XCAF", document);
  const bool read = reader.ReadFile(path) == IFSelect_RetDone && reader.Transfer(document);
  const double seconds = Seconds(start);
  XCAFApp_Application::GetApplication()->Close(document);
  return read ? seconds : -1.0;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0.0 : values[values.size() / 2];
}

// Open CASCADE's transfer of the sample with a setting on and off, both in
// each iteration, back to back, the first alternating. Counters: <on>Ms and
// <off>Ms (medians) and savedPercent (the median of the per-pair savings).
struct TransferSetting {
  bool gdt;
  bool views;
};

void PairTransfers(benchmark::State& state, TransferSetting on, TransferSetting off, const std::string& onName,
                   const std::string& offName) {
  const char* path = SamplePath(static_cast<int>(state.range(0)));
  std::vector<double> with, without, saved;
  bool onFirst = true;
  for (auto _ : state) {
    double first = TransferSeconds(path, onFirst ? on.gdt : off.gdt, onFirst ? on.views : off.views);
    double second = TransferSeconds(path, onFirst ? off.gdt : on.gdt, onFirst ? off.views : on.views);
    if (!onFirst) std::swap(first, second);
    onFirst = !onFirst;
    if (first < 0.0 || second < 0.0) {
      state.SkipWithError("the sample file does not read");
      return;
    }
    with.push_back(first);
    without.push_back(second);
    saved.push_back(100.0 * (first - second) / first);
  }
  state.counters[onName + "Ms"] = 1e3 * Median(with);
  state.counters[offName + "Ms"] = 1e3 * Median(without);
  state.counters["savedPercent"] = Median(saved);
}

// What Open CASCADE's GD&T transfer costs, which the reader no longer asks
// for (the PMI's meaning comes from the file's text).
void BM_GdtTransferPaired(benchmark::State& state) { PairTransfers(state, {true, true}, {false, true}, "gdt", "noGdt"); }
BENCHMARK(BM_GdtTransferPaired)->Arg(0)->Arg(1)->ArgName("ftc06")->Unit(benchmark::kMillisecond)->MinTime(4.0);

// What Open CASCADE's view transfer costs, which the reader no longer asks
// for either (saved views come from the file's camera models); both without
// GD&T, as the reader reads.
void BM_ViewTransferPaired(benchmark::State& state) {
  PairTransfers(state, {false, true}, {false, false}, "views", "noViews");
}
BENCHMARK(BM_ViewTransferPaired)->Arg(0)->Arg(1)->ArgName("ftc06")->Unit(benchmark::kMillisecond)->MinTime(4.0);

}  // namespace

BENCHMARK_MAIN();
