// Fills an empty points array with one SetPoints of 1,000,000 and 10,000,000
// points and, in the same run, copies the same block into a std::vector<float>
// as the baseline. Prints both times, their ratio, and the bytes the array's
// storage holds per point after the call.
//
//   cmake -S . -B build-rel -DCMAKE_BUILD_TYPE=Release
//   cmake --build build-rel --target bench_PointsArrayBench
//   build-rel/bench_PointsArrayBench

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "QELTDefaultVisualizationPointsArray.h"

namespace {

constexpr int kMaxPoints = 10000000;

// A points array that lets the benchmark read how much storage it reserved.
class InspectablePointsArray : public QELTDefaultVisualizationPointsArray {
 public:
  int StorageCapacity() const { return m_coordinates.Capacity(); }
};

// x, y, z of kMaxPoints points; every size copies a prefix of it.
const std::vector<float>& SourceBlock() {
  static const std::vector<float> block = [] {
    std::vector<float> floats(static_cast<size_t>(3) * kMaxPoints);
    for (size_t i = 0; i < floats.size(); ++i) floats[i] = static_cast<float>(i % 1024) * 0.5f;
    return floats;
  }();
  return block;
}

// Runs one SetPoints into an empty array and checks count, contents and
// storage; returns an error text or null.
const char* CheckSetPoints(const float* source, int points, double& bytesPerPoint) {
  InspectablePointsArray array;
  if (array.SetPoints(source, points) != QELT_S_OK) return "SetPoints failed";
  const float* stored = nullptr;
  int count = 0;
  if (array.GetPoints(stored, count) != QELT_S_OK || count != points) return "wrong point count";
  if (std::memcmp(stored, source, sizeof(float) * 3 * static_cast<size_t>(points)) != 0) return "wrong contents";
  bytesPerPoint = static_cast<double>(array.StorageCapacity()) * sizeof(float) / points;
  return nullptr;
}

void BM_PointsArraySetPoints(benchmark::State& state) {
  const int points = static_cast<int>(state.range(0));
  const float* source = SourceBlock().data();
  double bytesPerPoint = 0;
  if (const char* error = CheckSetPoints(source, points, bytesPerPoint)) {
    state.SkipWithError(error);
    return;
  }
  for (auto _ : state) {
    QELTDefaultVisualizationPointsArray array;
    benchmark::DoNotOptimize(array.SetPoints(source, points));
    const float* stored = nullptr;
    int count = 0;
    array.GetPoints(stored, count);
    benchmark::DoNotOptimize(stored);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * points);
  state.SetBytesProcessed(state.iterations() * points * static_cast<int64_t>(3 * sizeof(float)));
  state.counters["bytes_per_point"] = bytesPerPoint;
}

void BM_StdVectorCopy(benchmark::State& state) {
  const int points = static_cast<int>(state.range(0));
  const float* source = SourceBlock().data();
  const size_t floats = static_cast<size_t>(3) * points;
  {
    std::vector<float> check(source, source + floats);
    if (check.size() != floats || std::memcmp(check.data(), source, sizeof(float) * floats) != 0) {
      state.SkipWithError("std::vector copy is wrong");
      return;
    }
  }
  for (auto _ : state) {
    std::vector<float> copy(source, source + floats);
    benchmark::DoNotOptimize(copy.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * points);
  state.SetBytesProcessed(state.iterations() * points * static_cast<int64_t>(3 * sizeof(float)));
  state.counters["bytes_per_point"] = static_cast<double>(floats * sizeof(float)) / points;
}

// Each size runs the array and its baseline back to back, five times each;
// the ratio compares their medians, so that a busy machine or the allocator's
// state after the previous size weighs on both alike.
void Configure(benchmark::internal::Benchmark* benchmark, int points) {
  benchmark->Arg(points)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly(true);
}

BENCHMARK(BM_PointsArraySetPoints)->Apply([](benchmark::internal::Benchmark* b) { Configure(b, 1000000); });
BENCHMARK(BM_StdVectorCopy)->Apply([](benchmark::internal::Benchmark* b) { Configure(b, 1000000); });
BENCHMARK(BM_PointsArraySetPoints)->Apply([](benchmark::internal::Benchmark* b) { Configure(b, kMaxPoints); });
BENCHMARK(BM_StdVectorCopy)->Apply([](benchmark::internal::Benchmark* b) { Configure(b, kMaxPoints); });

// Console output plus the median real time of every benchmark (or its only
// time when it ran once), for the ratio lines.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  // Plain tables without colour codes, so that logs read cleanly.
  RatioReporter() : ConsoleReporter(OO_Tabular) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.error_occurred) continue;
      const bool single = run.run_type == Run::RT_Iteration && run.repetitions <= 1;
      const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
      if (single || median) m_times[run.run_name.function_name + "/" + run.run_name.args] = run.GetAdjustedRealTime();
    }
  }

  void PrintRatios() const {
    for (const char* size : {"1000000", "10000000"}) {
      const auto array = m_times.find(std::string("BM_PointsArraySetPoints/") + size);
      const auto vector = m_times.find(std::string("BM_StdVectorCopy/") + size);
      if (array == m_times.end() || vector == m_times.end()) continue;
      std::printf("%s points: SetPoints %.3f ms, std::vector<float> copy %.3f ms, ratio %.3f\n", size, array->second,
                  vector->second, array->second / vector->second);
    }
  }

 private:
  std::map<std::string, double> m_times;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatios();
  benchmark::Shutdown();
  return 0;
}
