// What the model's objects cost to create and free, against the same data in
// plain structs, in the same run:
//
//   build/release/bench_AllocationBench --benchmark_counters_tabular=true
//
// BM_MeshBodyFill / BM_MeshBodyBaseline: a mesh body of 200,000 small faces
// (three points, three normals, one tessellation group of one triangle, the
// mesh), built and freed; the baseline holds the same floats and indices in
// std::vector members of plain structs.
//
// BM_SceneBuild / BM_SceneBaseline: a scene of 1.1 million named nodes (a root,
// 100,000 inner nodes of ten leaves each) built and freed; the baseline is a
// std::unique_ptr tree of structs whose names fit in std::u16string's small
// buffer, as the model's names do.
//
// BM_CountRaiseLower / BM_PlainCountBaseline: one raise and one lower of an
// atomic count against a plain one, the cost atomic counts add per handle copy.
//
// Each reports allocations per item (calls of malloc, calloc or realloc that
// got new memory), counted by this program's own allocation functions, which
// forward to the C library's. The model's runs also report pool_kept_MiB: what
// the object pool holds for reuse once their models are freed, for the whole
// process so far (it maps its memory from the system in slabs of 256 KiB,
// apart from malloc, so the allocation count leaves them out).
//
// The C library decides when it returns freed heap to the system from what
// the process freed earlier, so a baseline measured after the model's run
// could pay page faults that it does not pay alone. The program fixes that
// rule for the whole run (freed heap is kept up to 1 GiB), so that each figure
// is independent of the benchmarks before it. QELT_BENCH_DEFAULT_TRIM=1 in the
// environment leaves the C library's own rule, as a program that uses the
// model has it; run one benchmark at a time then (--benchmark_filter='^NAME$').

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "QELTObjectPool.h"
#include "QELTVisualizationRep.h"

extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* pointer, std::size_t size);
void __libc_free(void* pointer);
}

namespace {
std::uint64_t g_allocations = 0;
}  // namespace

// Interposed for the whole process, the libraries included. Single-threaded
// benchmarks only: the counter is a plain integer.
extern "C" void* malloc(std::size_t size) {
  ++g_allocations;
  return __libc_malloc(size);
}
extern "C" void* calloc(std::size_t count, std::size_t size) {
  ++g_allocations;
  return __libc_calloc(count, size);
}
extern "C" void* realloc(void* pointer, std::size_t size) {
  ++g_allocations;
  return __libc_realloc(pointer, size);
}
extern "C" void free(void* pointer) { __libc_free(pointer); }

namespace {

constexpr int kFaces = 200000;
constexpr int kInnerNodes = 100000;
constexpr int kLeavesPerInnerNode = 10;
constexpr int kSceneNodes = 1 + kInnerNodes * (1 + kLeavesPerInnerNode);

using TessellationFormat = QELTVisualizationTessellationArray::QELTVisualizationTessellationFormat;

void ReportPerItem(benchmark::State& state, std::int64_t items, std::uint64_t allocations) {
  state.SetItemsProcessed(state.iterations() * items);
  state.counters["allocs_per_item"] =
      static_cast<double>(allocations) / static_cast<double>(state.iterations()) / static_cast<double>(items);
}

void ReportPoolKept(benchmark::State& state) {
  state.counters["pool_kept_MiB"] = static_cast<double>(QELTObjectPool::GetReservedBytes()) / (1024.0 * 1024.0);
}

// One face's data, the same in both forms.
struct FaceData {
  float points[9];
  float normals[9];
  int triangle[3] = {0, 3, 6};
  explicit FaceData(int face) {
    const float x = static_cast<float>(face);
    const float corners[9] = {x, 0, 0, x + 1, 0, 0, x, 1, 0};
    for (int i = 0; i < 9; ++i) {
      points[i] = corners[i];
      normals[i] = i % 3 == 2 ? 1.0f : 0.0f;
    }
  }
};

QELTDefaultVisualizationMeshBody* BuildMeshBody() {
  auto* body = new QELTDefaultVisualizationMeshBody();
  for (int f = 0; f < kFaces; ++f) {
    FaceData data(f);
    auto* points = new QELTDefaultVisualizationPointsArray();
    points->SetPoints(data.points, 3);
    auto* normals = new QELTDefaultVisualizationNormalsArray();
    normals->SetNormals(data.normals, 3);
    auto* tessellation = new QELTDefaultVisualizationTessellationArray();
    tessellation->AddTessellationData(static_cast<TessellationFormat>(1), data.triangle, 3);
    auto* face = new QELTDefaultVisualizationMesh();
    face->SetMeshData(points, normals, tessellation, nullptr, nullptr);
    body->AddFace(face);
  }
  return body;
}

// The faces, read back: the benchmark times a fill that kept every value.
bool MeshBodyIsComplete(QELTVisualizationMeshBody& body) {
  int count = 0;
  body.GetFaceCount(count);
  if (count != kFaces) return false;
  for (int f = 0; f < kFaces; f += 9973) {
    QELTVisualizationMesh* face = nullptr;
    QELTVisualizationPointsArray* points = nullptr;
    QELTVisualizationTessellationArray* tessellation = nullptr;
    QELTVisualizationColor* color = nullptr;
    if (body.GetFace(f, face) != QELT_S_OK || face->GetPoints(points) != QELT_S_OK ||
        face->GetMeshDefinition(tessellation, color) != QELT_S_OK)
      return false;
    const float* xyz = nullptr;
    int pointCount = 0;
    points->GetPoints(xyz, pointCount);
    TessellationFormat format{};
    const int* indices = nullptr;
    int indexCount = 0;
    tessellation->GetTessellationData(0, format, indices, indexCount);
    if (pointCount != 3 || xyz[3] != static_cast<float>(f) + 1 || indexCount != 3 || indices[2] != 6) return false;
  }
  return true;
}

void BM_MeshBodyFill(benchmark::State& state) {
  {
    QELTDefaultVisualizationMeshBodyHandle check(BuildMeshBody());
    if (!MeshBodyIsComplete(*check)) {
      state.SkipWithError("the mesh body does not hold every face");
      return;
    }
  }
  const std::uint64_t before = g_allocations;
  for (auto _ : state) {
    QELTDefaultVisualizationMeshBody* body = BuildMeshBody();
    benchmark::DoNotOptimize(body);
    delete body;
  }
  ReportPerItem(state, kFaces, g_allocations - before);
  ReportPoolKept(state);
}

struct PlainGroup {
  int format;
  std::vector<int> indices;
};

struct PlainFace {
  std::vector<float> points;
  std::vector<float> normals;
  std::vector<PlainGroup> groups;
};

void BM_MeshBodyBaseline(benchmark::State& state) {
  const std::uint64_t before = g_allocations;
  for (auto _ : state) {
    std::vector<std::unique_ptr<PlainFace>> body;
    for (int f = 0; f < kFaces; ++f) {
      FaceData data(f);
      auto face = std::make_unique<PlainFace>();
      face->points.assign(data.points, data.points + 9);
      face->normals.assign(data.normals, data.normals + 9);
      face->groups.push_back(PlainGroup{1, std::vector<int>(data.triangle, data.triangle + 3)});
      body.push_back(std::move(face));
    }
    benchmark::DoNotOptimize(body.data());
  }
  ReportPerItem(state, kFaces, g_allocations - before);
}

// Short names, as most node names of a translated assembly are.
const char16_t* NodeName(int index) {
  static const char16_t* const names[] = {u"Part", u"Body", u"Face", u"Edge", u"Sketch", u"Group", u"Link"};
  return names[index % 7];
}

QELTDefaultVisualizationSceneGraphNode* BuildScene() {
  auto* root = new QELTDefaultVisualizationSceneGraphNode();
  root->SetName(QELTString(u"Root"));
  for (int i = 0; i < kInnerNodes; ++i) {
    auto* inner = new QELTDefaultVisualizationSceneGraphNode();
    inner->SetName(QELTString(NodeName(i)));
    for (int j = 0; j < kLeavesPerInnerNode; ++j) {
      auto* leaf = new QELTDefaultVisualizationSceneGraphNode();
      leaf->SetName(QELTString(NodeName(i + j)));
      inner->AddChild(leaf);
    }
    root->AddChild(inner);
  }
  return root;
}

int CountNodes(QELTVisualizationSceneGraphNode* node) {
  int children = 0;
  node->GetChildCount(children);
  int total = 1;
  for (int i = 0; i < children; ++i) {
    QELTVisualizationSceneGraphNode* child = nullptr;
    node->GetChildAt(i, child);
    total += CountNodes(child);
  }
  return total;
}

void BM_SceneBuild(benchmark::State& state) {
  {
    QELTDefaultVisualizationSceneGraphNodeHandle check(BuildScene());
    if (CountNodes(check) != kSceneNodes) {
      state.SkipWithError("the scene does not hold every node");
      return;
    }
  }
  const std::uint64_t before = g_allocations;
  for (auto _ : state) {
    QELTDefaultVisualizationSceneGraphNode* root = BuildScene();
    benchmark::DoNotOptimize(root);
    delete root;
  }
  ReportPerItem(state, kSceneNodes, g_allocations - before);
  ReportPoolKept(state);
}

struct PlainNode {
  std::u16string name;
  std::vector<std::unique_ptr<PlainNode>> children;
};

void BM_SceneBaseline(benchmark::State& state) {
  const std::uint64_t before = g_allocations;
  for (auto _ : state) {
    auto root = std::make_unique<PlainNode>();
    root->name = u"Root";
    for (int i = 0; i < kInnerNodes; ++i) {
      auto inner = std::make_unique<PlainNode>();
      inner->name = NodeName(i);
      for (int j = 0; j < kLeavesPerInnerNode; ++j) {
        auto leaf = std::make_unique<PlainNode>();
        leaf->name = NodeName(i + j);
        inner->children.push_back(std::move(leaf));
      }
      root->children.push_back(std::move(inner));
    }
    benchmark::DoNotOptimize(root.get());
  }
  ReportPerItem(state, kSceneNodes, g_allocations - before);
}

// What the atomic counts cost: one raise and one lower, as every handle copy
// does, against the same pair on a plain integer behind the same kind of
// virtual call (what the counts were before they became atomic).
class Counted final : public QELTReferenceCount {
 public:
  Counted() : QELTReferenceCount(1) {}
};

class PlainCount {
 public:
  virtual ~PlainCount() = default;
  __attribute__((noinline)) virtual std::uint64_t Raise() { return ++m_count; }
  __attribute__((noinline)) virtual std::uint64_t Lower() {
    if (m_count > 0) --m_count;
    return m_count;
  }

 private:
  std::uint64_t m_count = 1;
};

void BM_CountRaiseLower(benchmark::State& state) {
  Counted object;
  QELTReferenceCount* counted = &object;
  for (auto _ : state) {
    benchmark::DoNotOptimize(counted);
    counted->RaiseReference();
    benchmark::DoNotOptimize(counted->LowerReference());
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_PlainCountBaseline(benchmark::State& state) {
  PlainCount object;
  PlainCount* counted = &object;
  for (auto _ : state) {
    benchmark::DoNotOptimize(counted);
    counted->Raise();
    benchmark::DoNotOptimize(counted->Lower());
  }
  state.SetItemsProcessed(state.iterations());
}

BENCHMARK(BM_MeshBodyFill)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MeshBodyBaseline)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SceneBuild)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SceneBaseline)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CountRaiseLower);
BENCHMARK(BM_PlainCountBaseline);

}  // namespace

int main(int argc, char** argv) {
  const char* defaultTrim = std::getenv("QELT_BENCH_DEFAULT_TRIM");
  if (defaultTrim == nullptr || std::string(defaultTrim) != "1") mallopt(M_TRIM_THRESHOLD, 1 << 30);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
