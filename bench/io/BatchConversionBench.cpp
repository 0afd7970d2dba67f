// 200 copies of NIST CTC-01 to .glb, three ways in one run, each at the same
// width (files converted at a time):
//
//   BM_Batch/<width>:  one `qeltviz convert DIR --out-dir OUT --jobs WIDTH`:
//                      one parent that loads the readers once and forks a
//                      child per file
//   BM_Xargs/<width>:  `xargs -P WIDTH -n 2 qeltviz convert --quiet` over the
//                      same files, one whole qeltviz process per file; at
//                      width 1 these are the 200 single runs one after the other
//
//   BM_Paired/<width>: both in each iteration, one after the other, so that a
//                      machine whose load drifts slows both alike; counters
//                      batchSeconds, xargsSeconds and xargsOverBatch
//
// Each reports files/s (counter filesPerSecond); the ratio of BM_Xargs to
// BM_Batch at one width is what the batch saves on the start-up of a process
// per file (its loading, the STEP plug-in, Open CASCADE's set-up).
//
//   build/tools/qeltviz/bench_BatchConversionBench --benchmark_counters_tabular=true

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ChildRun.h"

namespace {

namespace fs = std::filesystem;

constexpr int kFiles = 200;

using qelt_bench::Run;

// The inputs, made once: a folder of copies and the pairs "input output" for xargs.
struct Inputs {
  fs::path root = fs::temp_directory_path() / ("qelt-batch-bench-" + std::to_string(getpid()));
  fs::path folder = root / "in";
  fs::path out = root / "out";
  fs::path pairs = root / "pairs.txt";

  Inputs() {
    fs::create_directories(folder);
    std::ofstream list(pairs);
    for (int i = 0; i < kFiles; ++i) {
      const std::string name = "part" + std::to_string(i);
      fs::copy_file(QELT_SAMPLE_DIR "/nist_ctc_01_asme1_ap242.stp", folder / (name + ".stp"), fs::copy_options::overwrite_existing);
      list << (folder / (name + ".stp")).string() << ' ' << (out / (name + ".glb")).string() << '\n';
    }
  }
  ~Inputs() {
    std::error_code ignored;
    fs::remove_all(root, ignored);
  }
  void ClearOutputs() const {
    std::error_code ignored;
    fs::remove_all(out, ignored);
    fs::create_directories(out);
  }
};

const Inputs& SharedInputs() {
  static const Inputs inputs;
  return inputs;
}

void Measure(benchmark::State& state, const std::vector<std::string>& command) {
  const Inputs& inputs = SharedInputs();
  for (auto _ : state) {
    state.PauseTiming();
    inputs.ClearOutputs();
    state.ResumeTiming();
    if (!Run(command)) {
      state.SkipWithError("a conversion failed");
      return;
    }
  }
  state.counters["filesPerSecond"] = benchmark::Counter(kFiles, benchmark::Counter::kIsIterationInvariantRate);
}

std::vector<std::string> BatchCommand(const Inputs& inputs, long width) {
  return {QELT_BENCH_QELTVIZ,  "convert",  inputs.folder.string(), "--out-dir",
          inputs.out.string(), "--jobs",   std::to_string(width),  "--quiet",
          "--report",          "/dev/null"};
}

std::vector<std::string> XargsCommand(const Inputs& inputs, long width) {
  return {"xargs", "-a", inputs.pairs.string(), "-P",      std::to_string(width),
          "-n",    "2",  QELT_BENCH_QELTVIZ,    "convert", "--quiet"};
}

void BM_Batch(benchmark::State& state) {
  const Inputs& inputs = SharedInputs();
  Measure(state, BatchCommand(inputs, state.range(0)));
}

void BM_Xargs(benchmark::State& state) {
  const Inputs& inputs = SharedInputs();
  Measure(state, XargsCommand(inputs, state.range(0)));
}

void BM_Paired(benchmark::State& state) {
  const Inputs& inputs = SharedInputs();
  double batch = 0, xargs = 0;
  for (auto _ : state) {
    for (auto [command, seconds] : {std::make_pair(BatchCommand(inputs, state.range(0)), &batch),
                                    std::make_pair(XargsCommand(inputs, state.range(0)), &xargs)}) {
      inputs.ClearOutputs();
      const auto started = std::chrono::steady_clock::now();
      if (!Run(command)) {
        state.SkipWithError("a conversion failed");
        return;
      }
      *seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    }
  }
  state.counters["batchSeconds"] = benchmark::Counter(batch, benchmark::Counter::kAvgIterations);
  state.counters["xargsSeconds"] = benchmark::Counter(xargs, benchmark::Counter::kAvgIterations);
  state.counters["xargsOverBatch"] = xargs / batch;
}

BENCHMARK(BM_Batch)->Arg(1)->Arg(4)->Arg(8)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(BM_Xargs)->Arg(1)->Arg(4)->Arg(8)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(BM_Paired)->Arg(1)->Arg(4)->Arg(8)->Iterations(2)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
