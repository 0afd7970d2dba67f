// A STEP file to glTF, two ways in one run, on the same files and the same
// meshing (deflection 0.1% of each part's box diagonal, 0.5 rad, in parallel):
//
//   BM_Ours/<file>:  QELTStepReader::Read (read, transfer, mesh, fill the model)
//                    + QELTGltfWriter::Write (.glb)
//   BM_Occt/<file>:  STEPCAFControl_Reader (read, transfer) + BRepMesh per part
//                    + Open CASCADE's RWGltf_CafWriter (.glb)
//   BM_OursReadOnly/<file>, BM_OcctReadOnly/<file>: the roads up to the writer
//   BM_OursWriteOnly/<file>, BM_OcctWriteOnly/<file>: the two writers alone, on
//                    a model read and meshed once before the timing
//   BM_Paired/<file>: both whole conversions in each iteration, back to back,
//                    the first alternating; counters ratioQ1, ratioMedian,
//                    ratioQ3 (of the per-pair ratios ours / theirs), oursMs and
//                    theirsMs (medians), pairs. The time is that of one pair.
//
//   build/io/gltf/bench_GltfConversionBench --benchmark_counters_tabular=true
//
// Counters, read back from each side's file with tinygltf's loader after the
// timing: fileBytes; triangleBytes (the buffer views of the TRIANGLES
// primitives: positions, normals, texture coordinates, indices); triangles,
// lineSegments, texts, cameras and meshes as the file holds them.
// Files: the two NIST samples and an assembly written here (one cylinder
// part placed four times, one plate part once), where sharing shows.
//
// Figures (Release build, a 15-core virtual machine at load 4, while two
// fuzzers ran), BM_Paired medians of ours / theirs, 3 runs of 39-40 pairs
// (CTC-01, FTC-06) and 536 pairs (assembly), --benchmark_min_time=6:
//   CTC-01 1.015-1.020, FTC-06 1.014-1.020, assembly 1.083-1.092; whole
//   conversion 104-110 ms on the NIST files, 7.8-7.9 ms on the assembly.
//   Open CASCADE's read, transfer and meshing are ~95% of both roads. Ours
//   adds the edges, PMI, views and the model; its writer is faster
//   (BM_OursWriteOnly 1.09 vs BM_OcctWriteOnly 2.12 ms on CTC-01, 0.78 vs
//   2.43 on FTC-06, 0.27 vs 0.39 on the assembly, real time). What
//   ours pays beyond Open CASCADE's road on CTC-01: freeing Open CASCADE's
//   reader before the meshing (1.6-2.3 ms, so that a large part's peak stays
//   near Open CASCADE's own; freed on a second thread beside the meshing it
//   cost more, the two threads contending in the allocator) and filling the
//   model (~0.9 ms). When the reader read on a thread of its own and meshed
//   beside the reading of the annotations, the ratios were 0.96-0.99, with
//   a 15 MB part's peak at 1.7x that of Open CASCADE's lean road
//   (bench_StepRoadsBench).

#include <benchmark/benchmark.h>

#include <BRepBndLib.hxx>
#include <BRepMesh_IncrementalMesh.hxx>
#include <Bnd_Box.hxx>
#include <IFSelect_ReturnStatus.hxx>
#include <IMeshTools_Parameters.hxx>
#include <Message.hxx>
#include <Message_Messenger.hxx>
#include <Message_Printer.hxx>
#include <Message_ProgressRange.hxx>
#include <RWGltf_CafWriter.hxx>
#include <STEPCAFControl_Reader.hxx>
#include <TColStd_IndexedDataMapOfStringString.hxx>
#include <TDF_LabelMap.hxx>
#include <TDF_LabelSequence.hxx>
#include <TDocStd_Document.hxx>
#include <XCAFApp_Application.hxx>
#include <XCAFDoc_DocumentTool.hxx>
#include <XCAFDoc_ShapeTool.hxx>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include <tiny_gltf.h>

#include "QELTGltfWriter.h"
#include "QELTImportedModel.h"
#include "QELTStepReader.h"
#include "OcctRoad.h"
#include "StepAssemblyFixture.h"

namespace {

const std::string kOutput = "/tmp/qelt-gltf-bench-" + std::to_string(getpid());

// ---- Open CASCADE's road ----------------------------------------------------

bool OcctWrite(const Handle(TDocStd_Document)& document, const std::string& output) {
  RWGltf_CafWriter writer(output.c_str(), true);
  writer.ChangeCoordinateSystemConverter().SetInputLengthUnit(0.001);
  writer.ChangeCoordinateSystemConverter().SetInputCoordinateSystem(RWMesh_CoordinateSystem_Zup);
  TColStd_IndexedDataMapOfStringString info;
  return writer.Perform(document, info, Message_ProgressRange());
}

void OcctClose(Handle(TDocStd_Document)& document) {
  if (!document.IsNull() && document->IsOpened()) XCAFApp_Application::GetApplication()->Close(document);
}

bool OcctConvert(const std::string& input, const std::string& output) {
  Handle(TDocStd_Document) document;
  const bool written = bench_occt::Load(input, document) && OcctWrite(document, output);
  OcctClose(document);
  return written;
}

// ---- ours ---------------------------------------------------------------------

bool OurConvert(const std::string& input, const std::string& output) {
  QELTImportedModel model;
  std::string message;
  QELTWriteReport report;
  return QELTStepReader::Read(input.c_str(), QELTStepReaderOptions(), model, message).IsSuccess() &&
         QELTGltfWriter::Write(model.GetDocument(), output.c_str(), QELTGltfWriterOptions(), report).IsSuccess();
}

std::string AssemblyFixture() {
  const std::string path = kOutput + "-assembly.stp";
  return gltf_fixture::WriteStepAssembly(path) ? path : "";
}

// ---- what a file holds ------------------------------------------------------------

struct FileFigures {
  double fileBytes = 0, triangleBytes = 0, triangles = 0, lineSegments = 0, texts = 0, cameras = 0, meshes = 0;
};

FileFigures Measure(const std::string& path) {
  FileFigures figures;
  tinygltf::TinyGLTF loader;
  tinygltf::Model model;
  std::string error, warning;
  if (!loader.LoadBinaryFromFile(&model, &error, &warning, path)) return figures;
  if (FILE* file = std::fopen(path.c_str(), "rb")) {
    std::fseek(file, 0, SEEK_END);
    figures.fileBytes = static_cast<double>(std::ftell(file));
    std::fclose(file);
  }
  std::set<int> triangleViews;
  for (const tinygltf::Mesh& mesh : model.meshes) {
    for (const tinygltf::Primitive& primitive : mesh.primitives) {
      const int countAccessor = primitive.indices >= 0 ? primitive.indices : primitive.attributes.begin()->second;
      const double count = static_cast<double>(model.accessors[static_cast<std::size_t>(countAccessor)].count);
      if (primitive.mode == TINYGLTF_MODE_TRIANGLES) {
        figures.triangles += count / 3;
        for (const auto& attribute : primitive.attributes) {
          triangleViews.insert(model.accessors[static_cast<std::size_t>(attribute.second)].bufferView);
        }
        if (primitive.indices >= 0) {
          triangleViews.insert(model.accessors[static_cast<std::size_t>(primitive.indices)].bufferView);
        }
      } else if (primitive.mode == TINYGLTF_MODE_LINE) {
        figures.lineSegments += count / 2;
      }
    }
  }
  // A view shared by several accessors (Open CASCADE packs them) counts once,
  // whole: both files are measured the same way.
  for (int view : triangleViews) {
    figures.triangleBytes += static_cast<double>(model.bufferViews[static_cast<std::size_t>(view)].byteLength);
  }
  for (const tinygltf::Node& node : model.nodes) {
    if (node.extras.IsObject() && node.extras.Has("texts")) {
      figures.texts += static_cast<double>(node.extras.Get("texts").ArrayLen());
    }
  }
  figures.cameras = static_cast<double>(model.cameras.size());
  figures.meshes = static_cast<double>(model.meshes.size());
  return figures;
}

void Report(benchmark::State& state, const FileFigures& figures) {
  state.counters["fileBytes"] = figures.fileBytes;
  state.counters["triangleBytes"] = figures.triangleBytes;
  state.counters["triangles"] = figures.triangles;
  state.counters["lineSegments"] = figures.lineSegments;
  state.counters["texts"] = figures.texts;
  state.counters["cameras"] = figures.cameras;
  state.counters["meshes"] = figures.meshes;
}

using Convert = bool (*)(const std::string&, const std::string&);

void Run(benchmark::State& state, Convert convert, const std::string& input, const std::string& output) {
  if (input.empty() || !convert(input, output)) {
    state.SkipWithError(("cannot convert " + input).c_str());
    return;
  }
  for (auto _ : state) {
    bool converted = convert(input, output);
    benchmark::DoNotOptimize(converted);
  }
  Report(state, Measure(output));
  state.SetItemsProcessed(state.iterations());
}

// The writers alone, on a model read (and meshed) once before the timing.
void WriteOurs(benchmark::State& state, const std::string& input, const std::string& output) {
  QELTImportedModel model;
  std::string message;
  if (input.empty() || !QELTStepReader::Read(input.c_str(), QELTStepReaderOptions(), model, message).IsSuccess()) {
    state.SkipWithError(("cannot read " + input).c_str());
    return;
  }
  QELTWriteReport report;
  for (auto _ : state) {
    QELTResult written = QELTGltfWriter::Write(model.GetDocument(), output.c_str(), QELTGltfWriterOptions(), report);
    benchmark::DoNotOptimize(written);
  }
  state.SetItemsProcessed(state.iterations());
}

void WriteTheirs(benchmark::State& state, const std::string& input, const std::string& output) {
  Handle(TDocStd_Document) document;
  if (input.empty() || !bench_occt::Load(input, document)) {
    state.SkipWithError(("cannot read " + input).c_str());
    OcctClose(document);
    return;
  }
  for (auto _ : state) {
    bool written = OcctWrite(document, output);
    benchmark::DoNotOptimize(written);
  }
  OcctClose(document);
  state.SetItemsProcessed(state.iterations());
}

// The roads up to the writer: read, transfer, mesh (and fill the model).
void ReadOurs(benchmark::State& state, const std::string& input) {
  for (auto _ : state) {
    QELTImportedModel model;
    std::string message;
    QELTResult read = QELTStepReader::Read(input.c_str(), QELTStepReaderOptions(), model, message);
    benchmark::DoNotOptimize(read);
  }
}

void ReadTheirs(benchmark::State& state, const std::string& input) {
  for (auto _ : state) {
    Handle(TDocStd_Document) document;
    bool read = bench_occt::Load(input, document);
    benchmark::DoNotOptimize(read);
    OcctClose(document);
  }
}

// ---- both roads on the same file, back to back ----------------------------------

double Milliseconds(Convert convert, const std::string& input, const std::string& output, bool& converted) {
  const auto start = std::chrono::steady_clock::now();
  converted = convert(input, output) && converted;
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// The value at fraction `q` of the sorted `values` (linear between neighbours).
double Quantile(std::vector<double> values, double q) {
  std::sort(values.begin(), values.end());
  const double position = q * static_cast<double>(values.size() - 1);
  const std::size_t below = static_cast<std::size_t>(position);
  const std::size_t above = std::min(below + 1, values.size() - 1);
  return values[below] + (position - static_cast<double>(below)) * (values[above] - values[below]);
}

// Each iteration converts the file both ways, the first road alternating, so
// that both see the same machine load and the same caches; the ratio of each
// pair (ours / theirs) cancels what drifts between pairs.
void Paired(benchmark::State& state, const std::string& input, const std::string& ours, const std::string& theirs) {
  if (input.empty() || !OurConvert(input, ours) || !OcctConvert(input, theirs)) {
    state.SkipWithError(("cannot convert " + input).c_str());
    return;
  }
  std::vector<double> ratios, oursMs, theirsMs;
  bool converted = true;
  for (auto _ : state) {
    const bool oursFirst = ratios.size() % 2 == 0;
    double mine = 0, other = 0;
    if (oursFirst) mine = Milliseconds(&OurConvert, input, ours, converted);
    other = Milliseconds(&OcctConvert, input, theirs, converted);
    if (!oursFirst) mine = Milliseconds(&OurConvert, input, ours, converted);
    ratios.push_back(mine / other);
    oursMs.push_back(mine);
    theirsMs.push_back(other);
  }
  if (!converted) {
    state.SkipWithError(("a conversion of " + input + " failed while timed").c_str());
    return;
  }
  state.counters["pairs"] = static_cast<double>(ratios.size());
  state.counters["ratioQ1"] = Quantile(ratios, 0.25);
  state.counters["ratioMedian"] = Quantile(ratios, 0.5);
  state.counters["ratioQ3"] = Quantile(ratios, 0.75);
  state.counters["oursMs"] = Quantile(oursMs, 0.5);
  state.counters["theirsMs"] = Quantile(theirsMs, 0.5);
}

void Register(const std::string& label, const std::string& input) {
  const std::string ours = kOutput + "-" + label + "-ours.glb";
  const std::string theirs = kOutput + "-" + label + "-occt.glb";
  benchmark::RegisterBenchmark(("BM_Ours/" + label).c_str(),
                               [=](benchmark::State& state) { Run(state, &OurConvert, input, ours); })
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime();
  benchmark::RegisterBenchmark(("BM_Occt/" + label).c_str(),
                               [=](benchmark::State& state) { Run(state, &OcctConvert, input, theirs); })
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime();
  benchmark::RegisterBenchmark(("BM_OursReadOnly/" + label).c_str(),
                               [=](benchmark::State& state) { ReadOurs(state, input); })
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime();
  benchmark::RegisterBenchmark(("BM_OcctReadOnly/" + label).c_str(),
                               [=](benchmark::State& state) { ReadTheirs(state, input); })
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime();
  benchmark::RegisterBenchmark(("BM_Paired/" + label).c_str(),
                               [=](benchmark::State& state) { Paired(state, input, ours, theirs); })
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime();
  benchmark::RegisterBenchmark(("BM_OursWriteOnly/" + label).c_str(),
                               [=](benchmark::State& state) { WriteOurs(state, input, ours); })
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark(("BM_OcctWriteOnly/" + label).c_str(),
                               [=](benchmark::State& state) { WriteTheirs(state, input, theirs); })
      ->Unit(benchmark::kMillisecond);
}

}  // namespace

int main(int argc, char** argv) {
  Message::DefaultMessenger()->RemovePrinters(STANDARD_TYPE(Message_Printer));
  Register("ctc01", QELT_SAMPLE_DIR "/nist_ctc_01_asme1_ap242.stp");
  Register("ftc06", QELT_SAMPLE_DIR "/nist_ftc_06_asme1_rd.stp");
  Register("assembly", AssemblyFixture());
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  for (const char* label : {"ctc01", "ftc06", "assembly"}) {
    std::remove((kOutput + "-" + label + "-ours.glb").c_str());
    std::remove((kOutput + "-" + label + "-occt.glb").c_str());
  }
  std::remove((kOutput + "-assembly.stp").c_str());
  return 0;
}
