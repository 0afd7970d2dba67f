// A mesh file to .glb, two ways in one run, on the ten largest of Assimp's
// own test models that hold triangles (Debian package assimp-testmodels):
//
//   BM_Qeltviz/<file>:       `qeltviz convert FILE OUT.glb --quiet`, a whole
//                            process: start, the child process that imports
//                            with Assimp and fills the model, the glTF writer
//   BM_AssimpExport/<file>:  `assimp export FILE OUT.glb` (package assimp-utils)
//   BM_QeltvizAll, BM_AssimpExportAll: the ten files one after the other per
//                            iteration; their ratio is the total time ratio
//   BM_ModelMemory/<file>:   QELTMeshReader::Read in this process; counters
//                            modelBytes (heap held by the model after the read,
//                            from mallinfo2), payloadBytes (points, normals and
//                            indices the model holds: 12 bytes a point or
//                            normal, 4 an index, each array once) and their
//                            ratio memoryPerPayload
//
//   build/tools/qeltviz/bench_MeshConversionBench --benchmark_counters_tabular=true
//
// Files missing on this machine are left out; BM_AssimpExport* need the
// `assimp` program.

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <malloc.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <set>
#include <string>
#include <vector>

#include "QELTImportedModel.h"
#include "QELTMeshReader.h"
#include "QELTVisualizationRep.h"

extern char** environ;

namespace {

const char* const kModels = "/usr/share/assimp/models/";
// The ten largest files with triangles that Assimp imports, largest first.
const char* const kFiles[] = {
    "IFC/AC14-FZK-Haus.ifc",
    "CSM/ThomasFechten.csm",
    "BVH/01_03.bvh",
    "MDL/MDL5 (3DGS A5)/minigun_mdl5.mdl",
    "MDL/MDL3 (3DGS A4)/minigun.MDL",
    "BVH/Boxing_Toes.bvh",
    "BVH/01_01.bvh",
    "glTF2/2CylinderEngine-glTF-Binary/2CylinderEngine.glb",
    "FBX/embedded_ascii/box_embedded_texture_fragmented.fbx",
    "ASE/MotionCaptureROM.ase",
};

const std::string kOutput = "/tmp/qelt-mesh-bench-" + std::to_string(getpid()) + ".glb";

bool Exists(const std::string& path) {
  struct stat status {};
  return stat(path.c_str(), &status) == 0;
}

// Runs the program with stdout and stderr on /dev/null; true when it exits 0.
bool Run(const std::vector<std::string>& arguments) {
  std::vector<char*> argv;
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const int started = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (started != 0) return false;
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::vector<std::string> Qeltviz(const std::string& file) {
  return {QELT_BENCH_QELTVIZ, "convert", file, kOutput, "--quiet"};
}
std::vector<std::string> AssimpExport(const std::string& file) { return {QELT_BENCH_ASSIMP, "export", file, kOutput}; }

void BM_Convert(benchmark::State& state, std::vector<std::string> (*command)(const std::string&),
                std::vector<std::string> files) {
  for (const std::string& file : files) {
    if (!Run(command(file))) {
      state.SkipWithError(("conversion failed: " + file).c_str());
      return;
    }
  }
  for (auto _ : state) {
    for (const std::string& file : files) Run(command(file));
  }
  state.counters["files"] = static_cast<double>(files.size());
}

// ---- model memory against its payload

size_t HeapInUse() {
  const struct mallinfo2 info = mallinfo2();
  return info.uordblks + info.hblkhd;
}

class Payload {
 public:
  size_t Bytes() const { return m_bytes; }

  void Walk(QELTVisualizationSceneGraphNode* root) {
    std::vector<QELTVisualizationSceneGraphNode*> stack{root};
    while (!stack.empty()) {
      QELTVisualizationSceneGraphNode* node = stack.back();
      stack.pop_back();
      if (!m_nodes.insert(node).second) continue;
      Bodies(node);
      int count = 0;
      node->GetChildCount(count);
      for (int i = 0; i < count; ++i) {
        QELTVisualizationSceneGraphNode* child = nullptr;
        if (node->GetChildAt(i, child).IsSuccess()) stack.push_back(child);
      }
    }
  }

 private:
  bool First(const void* object) { return object != nullptr && m_seen.insert(object).second; }

  void Points(QELTVisualizationPointsArray* points) {
    int count = 0;
    if (First(points) && points->GetPointCount(count).IsSuccess()) m_bytes += 12 * static_cast<size_t>(count);
  }

  void Wire(QELTVisualizationWire* wire) {
    QELTVisualizationPointsArray* points = nullptr;
    QELTVisualizationLineDefinitionArray* line = nullptr;
    QELTVisualizationColor* colour = nullptr;
    QELTVisualizationLineDefinitionArray::QELTVisualizationLineFormat format{};
    const int* indices = nullptr;
    int count = 0;
    if (wire->GetPoints(points).IsSuccess()) Points(points);
    if (wire->GetLineDefinition(line, colour).IsSuccess() && First(line) &&
        line->GetLineDefinitionData(format, indices, count).IsSuccess()) {
      m_bytes += 4 * static_cast<size_t>(count);
    }
  }

  void Face(QELTVisualizationMesh* face) {
    QELTVisualizationPointsArray* points = nullptr;
    QELTVisualizationNormalsArray* normals = nullptr;
    QELTVisualizationTessellationArray* tessellation = nullptr;
    QELTVisualizationColor* colour = nullptr;
    if (face->GetPoints(points).IsSuccess()) Points(points);
    const float* data = nullptr;
    int count = 0;
    if (face->GetNormals(normals).IsSuccess() && First(normals) && normals->GetNormals(data, count).IsSuccess()) {
      m_bytes += 12 * static_cast<size_t>(count);
    }
    int groups = 0;
    if (!face->GetMeshDefinition(tessellation, colour).IsSuccess() || !First(tessellation)) return;
    tessellation->GetTessellationCount(groups);
    for (int g = 0; g < groups; ++g) {
      QELTVisualizationTessellationArray::QELTVisualizationTessellationFormat format{};
      const int* indices = nullptr;
      if (tessellation->GetTessellationData(g, format, indices, count).IsSuccess()) {
        m_bytes += 4 * static_cast<size_t>(count);
      }
    }
  }

  void Bodies(QELTVisualizationSceneGraphNode* node) {
    QELTVisualizationMeshBody* mesh = nullptr;
    QELTVisualizationWireBody* wires = nullptr;
    QELTVisualizationPointBody* points = nullptr;
    int count = 0;
    if (node->GetVisualizationMeshBody(mesh).IsSuccess() && First(mesh)) {
      mesh->GetFaceCount(count);
      for (int i = 0; i < count; ++i) {
        QELTVisualizationMesh* face = nullptr;
        if (mesh->GetFace(i, face).IsSuccess()) Face(face);
      }
      mesh->GetEdgeCount(count);
      for (int i = 0; i < count; ++i) {
        QELTVisualizationWire* edge = nullptr;
        if (mesh->GetEdge(i, edge).IsSuccess()) Wire(edge);
      }
    }
    if (node->GetVisualizationWireBody(wires).IsSuccess() && First(wires)) {
      wires->GetWireCount(count);
      for (int i = 0; i < count; ++i) {
        QELTVisualizationWire* wire = nullptr;
        if (wires->GetWire(i, wire).IsSuccess()) Wire(wire);
      }
    }
    if (node->GetVisualizationPointBody(points).IsSuccess() && First(points)) {
      points->GetPointSetCount(count);
      for (int i = 0; i < count; ++i) {
        QELTVisualizationPoints* set = nullptr;
        QELTVisualizationPointsArray* array = nullptr;
        const int* indices = nullptr;
        int size = 0;
        QELTVisualizationColor* colour = nullptr;
        QELTVisualizationPoints::QELTVisualizationMarkerStyle style{};
        if (!points->GetPointSet(i, set).IsSuccess()) continue;
        if (set->GetPoints(array).IsSuccess()) Points(array);
        if (First(set) && set->GetPointData(indices, size, colour, style).IsSuccess()) {
          m_bytes += 4 * static_cast<size_t>(size);
        }
      }
    }
  }

  std::set<const void*> m_seen;
  std::set<QELTVisualizationSceneGraphNode*> m_nodes;
  size_t m_bytes = 0;
};

void BM_ModelMemory(benchmark::State& state, std::string file) {
  size_t modelBytes = 0, payloadBytes = 0;
  for (auto _ : state) {
    const size_t before = HeapInUse();
    auto* model = new QELTImportedModel;
    std::string message;
    if (!QELTMeshReader::Read(file.c_str(), QELTMeshReaderOptions(), *model, message).IsSuccess()) {
      delete model;
      state.SkipWithError(message.c_str());
      return;
    }
    state.PauseTiming();
    modelBytes = HeapInUse() - before;
    QELTVisualizationSceneGraphNode* root = nullptr;
    Payload payload;
    if (model->GetExporter().GetSceneRoot(root).IsSuccess()) payload.Walk(root);
    payloadBytes = payload.Bytes();
    delete model;
    state.ResumeTiming();
  }
  state.counters["modelBytes"] = static_cast<double>(modelBytes);
  state.counters["payloadBytes"] = static_cast<double>(payloadBytes);
  state.counters["memoryPerPayload"] = payloadBytes ? static_cast<double>(modelBytes) / payloadBytes : 0.0;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> files;
  for (const char* name : kFiles) {
    if (Exists(kModels + std::string(name))) files.push_back(kModels + std::string(name));
  }
  const bool haveAssimp = Exists(QELT_BENCH_ASSIMP);
  for (const std::string& file : files) {
    const std::string label = file.substr(std::string(kModels).size());
    benchmark::RegisterBenchmark(("BM_Qeltviz/" + label).c_str(), BM_Convert, &Qeltviz, std::vector<std::string>{file})
        ->Unit(benchmark::kMillisecond);
    if (haveAssimp) {
      benchmark::RegisterBenchmark(("BM_AssimpExport/" + label).c_str(), BM_Convert, &AssimpExport,
                                   std::vector<std::string>{file})
          ->Unit(benchmark::kMillisecond);
    }
  }
  benchmark::RegisterBenchmark("BM_QeltvizAll", BM_Convert, &Qeltviz, files)->Unit(benchmark::kMillisecond);
  if (haveAssimp) {
    benchmark::RegisterBenchmark("BM_AssimpExportAll", BM_Convert, &AssimpExport, files)->Unit(benchmark::kMillisecond);
  }
  for (const std::string& file : files) {
    benchmark::RegisterBenchmark(("BM_ModelMemory/" + file.substr(std::string(kModels).size())).c_str(), BM_ModelMemory,
                                 file)
        ->Unit(benchmark::kMillisecond);
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  unlink(kOutput.c_str());
  return 0;
}
