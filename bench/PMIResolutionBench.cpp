// Cost of the framed-text resolution as a function of the number of wire
// pieces in the PMI body. One framed text of three cells sits in a 30 x 4
// frame; every other piece is a distractor: slanted strokes (not orthogonal
// to the reading direction) and short vertical strokes left and right of the
// frame (candidates that the sort orders and the border filter drops).
//
//   build/release/bench_PMIResolutionBench --benchmark_counters_tabular=true
//
// The baseline reads every piece's two points through the same interfaces
// and does nothing else: the floor for any resolution that looks at every
// piece.
//
// BM_ResolveCoincidentCandidates is the known slow input: every distractor is
// a vertical stroke on one line right of the frame, so thousands of candidate
// pieces share one position along the text. The sort's tolerant partition
// moves all of them in front of the pivot each round, which makes it
// quadratic in their number (the order it leaves equal keys in is part of the
// resolution's answers, so the scheme stays). Compare its time per piece with
// BM_ReadCoincidentBaseline over the same pieces.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "QELTVisualizationRep.h"

namespace {

constexpr int kPiecesPerWire = 50;
constexpr int kFramePieces = 6;  // four rectangle edges and two separators
constexpr char16_t kFramedText[] = {u'A', 0x25C6, u'B', 0x25C6, u'C', 0};

QELTDefaultVisualizationPolyline* MakePolyline(const std::vector<float>& xyz, int format) {
  const int pointCount = static_cast<int>(xyz.size() / 3);
  std::vector<int> indices;
  for (int i = 0; i < pointCount; ++i) indices.push_back(3 * i);
  auto* points = new QELTDefaultVisualizationPointsArray();
  points->SetPoints(xyz.data(), pointCount);
  auto* definition = new QELTDefaultVisualizationLineDefinitionArray();
  definition->SetLineDefinitionData(
      static_cast<QELTVisualizationLineDefinitionArray::QELTVisualizationLineFormat>(format), indices.data(),
      pointCount);
  auto* polyline = new QELTDefaultVisualizationPolyline();
  polyline->SetPolylineData(points, definition, nullptr, nullptr);
  return polyline;
}

// A chain of `pieces` pieces starting at piece number `first`. Kind 0: a
// slanted zigzag right of the frame. Kinds 1 and 2: a square wave below the
// text's height, right (1) or left (2) of the frame, whose vertical strokes
// are 1.7 high (neither the frame's height nor half of it) and whose
// horizontal steps are no candidates. Kind 3: strokes 1.7 high, up and down
// one vertical line right of the frame, all candidates at one position.
constexpr int kCoincident = 3;

std::vector<float> Distractor(int kind, int first, int pieces) {
  std::vector<float> xyz;
  for (int k = 0; k <= pieces; ++k) {
    float x = 0, y = 0;
    if (kind == kCoincident) {
      x = 40;
      y = (k % 2 == 0) ? -5.0f : -3.3f;
    } else if (kind == 0) {
      x = 40 + 0.5f * static_cast<float>(first + k);
      y = (k % 2 == 0) ? 0.0f : 3.0f;
    } else {
      const int stroke = k / 2;
      const float offset = 0.05f * static_cast<float>(first / 2 + stroke);
      x = kind == 1 ? 40 + offset : -20 - offset;
      const bool lowFirst = stroke % 2 == 0;
      y = (lowFirst == (k % 2 == 0)) ? -5.0f : -3.3f;
    }
    xyz.insert(xyz.end(), {x, y, 0});
  }
  return xyz;
}

class Scene {
 public:
  explicit Scene(int pieces, bool coincident = false) {
    Keep(MakePolyline({0, 0, 0, 30, 0, 0, 30, 4, 0, 0, 4, 0}, 2));
    Keep(MakePolyline({10, 0, 0, 10, 4, 0}, 1));
    Keep(MakePolyline({20, 0, 0, 20, 4, 0}, 1));
    int left = pieces - kFramePieces;
    for (int wire = 0; left > 0; ++wire) {
      const int chain = left < kPiecesPerWire ? left : kPiecesPerWire;
      // Nine slanted wires for every square wave, alternating sides.
      int kind = wire % 10 != 9 ? 0 : ((wire / 10) % 2 == 0 ? 1 : 2);
      if (coincident) kind = kCoincident;
      Keep(MakePolyline(Distractor(kind, wire * kPiecesPerWire, chain), 1));
      left -= chain;
    }
  }

  const std::vector<QELTDefaultVisualizationPolylineHandle>& Wires() const { return m_wires; }

  // A new body holding every wire and one new framed text; the resolution
  // has not run yet.
  QELTDefaultVisualizationPMIBody* NewBody() const {
    auto* body = new QELTDefaultVisualizationPMIBody();
    for (const auto& wire : m_wires) body->AddWire(static_cast<QELTDefaultVisualizationPolyline*>(wire));
    auto* properties = new QELTDefaultVisualizationTextProperties();
    float anchor[3] = {2, 0.5f, 0}, direction[3] = {1, 0, 0}, normal[3] = {0, 0, 1};
    properties->SetTextProperties(anchor, direction, normal);
    auto* text = new QELTDefaultVisualizationText();
    text->SetText(QELTString(kFramedText), properties, nullptr, nullptr);
    body->AddText(text);
    return body;
  }

 private:
  void Keep(QELTDefaultVisualizationPolyline* polyline) { m_wires.emplace_back(polyline); }

  std::vector<QELTDefaultVisualizationPolylineHandle> m_wires;
};

// True when the body split the text into its three cells at the expected
// anchors, so that the timing measures a resolution that worked.
bool ResolvedCorrectly(QELTDefaultVisualizationPMIBody& body) {
  int count = 0;
  body.GetTextCount(count);
  if (count != 3) return false;
  const float expectedX[3] = {2, 12, 22};
  for (int i = 0; i < 3; ++i) {
    QELTVisualizationText* text = nullptr;
    QELTString string;
    QELTVisualizationTextProperties* properties = nullptr;
    QELTVisualizationColor* color = nullptr;
    if (body.GetText(i, text) != QELT_S_OK || text->GetText(string, properties, color) != QELT_S_OK) return false;
    float anchor[3], direction[3], normal[3];
    properties->GetTextProperties(anchor, direction, normal);
    if (anchor[0] != expectedX[i] || anchor[1] != 0.5f) return false;
  }
  return true;
}

void SetPerPieceCounters(benchmark::State& state, int pieces) {
  state.SetItemsProcessed(state.iterations() * pieces);
  state.counters["pieces"] = pieces;
  state.counters["time_per_piece"] =
      benchmark::Counter(pieces, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void ResolveFramedText(benchmark::State& state, bool coincident) {
  const int pieces = static_cast<int>(state.range(0));
  const Scene scene(pieces, coincident);
  {
    QELTDefaultVisualizationPMIBodyHandle check(scene.NewBody());
    if (!ResolvedCorrectly(*check)) {
      state.SkipWithError("the framed text was not resolved into its three cells");
      return;
    }
  }
  for (auto _ : state) {
    QELTDefaultVisualizationPMIBody* body = scene.NewBody();
    int count = 0;
    body->GetTextCount(count);
    benchmark::DoNotOptimize(count);
    delete body;
  }
  SetPerPieceCounters(state, pieces);
}

// Reads both points of every piece and sums one coordinate.
void ReadPieces(benchmark::State& state, bool coincident) {
  const int pieces = static_cast<int>(state.range(0));
  const Scene scene(pieces, coincident);
  for (auto _ : state) {
    QELTDefaultVisualizationPMIBody* body = scene.NewBody();
    double sum = 0;
    int wires = 0;
    body->GetWireCount(wires);
    for (int w = 0; w < wires; ++w) {
      QELTVisualizationWire* wire = nullptr;
      body->GetWire(w, wire);
      QELTVisualizationPointsArray* array = nullptr;
      QELTVisualizationLineDefinitionArray* definition = nullptr;
      QELTVisualizationColor* color = nullptr;
      wire->GetPoints(array);
      wire->GetLineDefinition(definition, color);
      const float* points = nullptr;
      int pointCount = 0;
      array->GetPoints(points, pointCount);
      QELTVisualizationLineDefinitionArray::QELTVisualizationLineFormat format{};
      const int* indices = nullptr;
      int indexCount = 0;
      definition->GetLineDefinitionData(format, indices, indexCount);
      for (int j = 0; j + 1 < indexCount; ++j) sum += points[indices[j]] + points[indices[j + 1] + 1];
    }
    benchmark::DoNotOptimize(sum);
    delete body;
  }
  SetPerPieceCounters(state, pieces);
}

void BM_ResolveFramedText(benchmark::State& state) { ResolveFramedText(state, false); }
void BM_ReadPiecesBaseline(benchmark::State& state) { ReadPieces(state, false); }
void BM_ResolveCoincidentCandidates(benchmark::State& state) { ResolveFramedText(state, true); }
void BM_ReadCoincidentBaseline(benchmark::State& state) { ReadPieces(state, true); }

BENCHMARK(BM_ResolveFramedText)->Arg(100)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReadPiecesBaseline)->Arg(100)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ResolveCoincidentCandidates)->Arg(1000)->Arg(4000)->Arg(16000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadCoincidentBaseline)->Arg(1000)->Arg(4000)->Arg(16000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
