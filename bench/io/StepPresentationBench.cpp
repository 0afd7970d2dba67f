// What reading an AP242 file's own text costs beside Open CASCADE's parse of
// the same file, in one run, on NIST CTC-01: the decoding (index of every
// instance, presentation, values, cameras, tessellated geometry) must stay a
// small share of the parse it complements.
//
//   cmake -S . -B build-rel -DCMAKE_BUILD_TYPE=Release
//   cmake --build build-rel --target bench_StepPresentationBench
//   build-rel/io/step/bench_StepPresentationBench

#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <string>

#include <Message.hxx>
#include <Message_Messenger.hxx>
#include <Message_Printer.hxx>
#include <STEPControl_Reader.hxx>
#include <StepData_StepModel.hxx>

#include "decoder/QELTStepPresentation.h"
#include "decoder/QELTStepSemantics.h"
#include "decoder/QELTStepTessellation.h"

namespace {

const char kCtc01[] = QELT_SAMPLE_DIR "/nist_ctc_01_asme1_ap242.stp";

// The baseline: Open CASCADE's parse of the file into its STEP model (no transfer).
void BM_OpenCascadeParse(benchmark::State& state) {
  Message::DefaultMessenger()->RemovePrinters(STANDARD_TYPE(Message_Printer));
  for (auto _ : state) {
    STEPControl_Reader reader;
    if (reader.ReadFile(kCtc01) != IFSelect_RetDone) {
      state.SkipWithError("Open CASCADE cannot read the sample file");
      return;
    }
    benchmark::DoNotOptimize(reader.StepModel()->NbEntities());
  }
  state.SetItemsProcessed(state.iterations());
}

// Our own reading: the file's text, its index, and everything decoded from it.
// The file's text, its index and everything decoded from it, for one read.
// With `semantics`, also the tolerances, dimensions and datums with what
// each applies to, as the reader decodes them.
std::size_t DecodeOnce(qelt_step::PresentationData& data, qelt_step::SemanticData* semantics = nullptr) {
  std::ifstream in(kCtc01, std::ios::binary);
  qelt_step::StepFile file;
  std::string message;
  if (!file.Index(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()), message)) {
    return 0;
  }
  qelt_step::DecodePresentation(file, data);
  const std::size_t groups = qelt_step::DecodeTessellatedGeometry(file).size();
  if (semantics) qelt_step::DecodeSemantics(file, *semantics);
  return groups + 1;
}

// Our own reading of what Open CASCADE drops.
void BM_Ap242Decode(benchmark::State& state) {
  qelt_step::PresentationData check;
  if (DecodeOnce(check) == 0 || check.callouts.size() != 23 || check.glyphTriangles != 2754) {
    state.SkipWithError("the sample file does not decode as expected");
    return;
  }
  for (auto _ : state) {
    qelt_step::PresentationData data;
    benchmark::DoNotOptimize(DecodeOnce(data));
    benchmark::DoNotOptimize(data.callouts.data());
  }
  state.SetItemsProcessed(state.iterations());
}

// The same with the semantics the reader now takes from the text instead of
// from Open CASCADE's GD&T transfer.
void BM_Ap242DecodeWithSemantics(benchmark::State& state) {
  qelt_step::PresentationData checkData;
  qelt_step::SemanticData check;
  if (DecodeOnce(checkData, &check) == 0 || check.tolerances.size() != 6 || check.dimensions.size() != 12) {
    state.SkipWithError("the sample file's semantics do not decode as expected");
    return;
  }
  for (auto _ : state) {
    qelt_step::PresentationData data;
    qelt_step::SemanticData semantics;
    benchmark::DoNotOptimize(DecodeOnce(data, &semantics));
    benchmark::DoNotOptimize(semantics.tolerances.data());
  }
  state.SetItemsProcessed(state.iterations());
}

BENCHMARK(BM_OpenCascadeParse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Ap242Decode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Ap242DecodeWithSemantics)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
