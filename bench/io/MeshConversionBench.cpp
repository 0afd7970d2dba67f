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
//   BM_LargeMesh/<format>:   a generated torus of 1M triangles (QELT_BENCH_TRIANGLES
//                            overrides the count) as binary PLY, OBJ, binary STL
//                            and ASCII STL; each iteration runs `qeltviz convert`
//                            and `assimp export` on it one after the other.
//                            Counters: wall seconds and peak resident MB of each
//                            (wait4: the largest of the process and its children)
//                            and the ratios timeRatio, memoryRatio (qeltviz over
//                            assimp export); the iteration time is qeltviz's
//
//   BM_CompressedSize/<file>: `qeltviz convert FILE OUT.glb --compress` against
//                            `gltfpack -i PLAIN.glb -o OUT.glb -c -kn -km -ke` on
//                            qeltviz's plain .glb of the same file (gltfpack from
//                            npm in viewer/), on NIST CTC-01 and a part of 10,002
//                            faces written here with Open CASCADE (3,334
//                            cylinders in one shape). Counters plainBytes,
//                            compressedBytes, gltfpackBytes, sizeRatio (ours over
//                            gltfpack's), compressSeconds and plainSeconds
//                            (qeltviz with and without --compress), gltfpackSeconds
//
//   build/tools/qeltviz/bench_MeshConversionBench --benchmark_counters_tabular=true
//   build/tools/qeltviz/bench_MeshConversionBench --benchmark_filter=LargeMesh --benchmark_counters_tabular=true
//   build/tools/qeltviz/bench_MeshConversionBench --benchmark_filter=CompressedSize --benchmark_counters_tabular=true
//
// Files missing on this machine are left out; BM_AssimpExport* need the
// `assimp` program.

#include <benchmark/benchmark.h>

#include <malloc.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "QELTImportedModel.h"
#include "QELTMeshReader.h"
#include "QELTVisualizationRep.h"
#include "ChildRun.h"

#ifdef QELT_BENCH_STEP_PARTS
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRep_Builder.hxx>
#include <IFSelect_ReturnStatus.hxx>
#include <STEPControl_Writer.hxx>
#include <TopoDS_Compound.hxx>
#include <gp_Ax2.hxx>
#endif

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

using qelt_bench::Measure;
using qelt_bench::Run;
using qelt_bench::RunResult;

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

// ---- a large generated mesh in four formats

// A torus of `triangles` triangles (rounded to an even grid): points and
// triangles as point numbers.
struct Torus {
  std::vector<float> xyz;
  std::vector<unsigned> triangles;
};

Torus MakeTorus(long long triangles) {
  const int around = static_cast<int>(std::sqrt(triangles));  // along the big circle
  const int across = static_cast<int>(triangles / (2 * around));
  Torus torus;
  for (int i = 0; i < around; ++i) {
    for (int j = 0; j < across; ++j) {
      const double u = 2 * M_PI * i / around, v = 2 * M_PI * j / across;
      torus.xyz.insert(torus.xyz.end(), {float((100 + 30 * std::cos(v)) * std::cos(u)),
                                         float((100 + 30 * std::cos(v)) * std::sin(u)), float(30 * std::sin(v))});
    }
  }
  for (int i = 0; i < around; ++i) {
    for (int j = 0; j < across; ++j) {
      const unsigned a = i * across + j, b = ((i + 1) % around) * across + j;
      const unsigned c = i * across + (j + 1) % across, d = ((i + 1) % around) * across + (j + 1) % across;
      torus.triangles.insert(torus.triangles.end(), {a, b, d, a, d, c});
    }
  }
  return torus;
}

void WritePly(const Torus& t, std::FILE* out) {
  std::fprintf(out,
               "ply\nformat binary_little_endian 1.0\nelement vertex %zu\nproperty float x\nproperty float y\n"
               "property float z\nelement face %zu\nproperty list uchar int vertex_indices\nend_header\n",
               t.xyz.size() / 3, t.triangles.size() / 3);
  std::fwrite(t.xyz.data(), sizeof(float), t.xyz.size(), out);
  for (size_t k = 0; k < t.triangles.size(); k += 3) {
    const unsigned char three = 3;
    std::fwrite(&three, 1, 1, out);
    std::fwrite(&t.triangles[k], sizeof(unsigned), 3, out);
  }
}

void WriteObj(const Torus& t, std::FILE* out) {
  for (size_t k = 0; k < t.xyz.size(); k += 3) std::fprintf(out, "v %g %g %g\n", t.xyz[k], t.xyz[k + 1], t.xyz[k + 2]);
  for (size_t k = 0; k < t.triangles.size(); k += 3) {
    std::fprintf(out, "f %u %u %u\n", t.triangles[k] + 1, t.triangles[k + 1] + 1, t.triangles[k + 2] + 1);
  }
}

void FacetNormal(const Torus& t, size_t k, float* n) {
  const float* a = &t.xyz[3 * t.triangles[k]];
  const float* b = &t.xyz[3 * t.triangles[k + 1]];
  const float* c = &t.xyz[3 * t.triangles[k + 2]];
  const float u[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]}, v[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
  n[0] = u[1] * v[2] - u[2] * v[1], n[1] = u[2] * v[0] - u[0] * v[2], n[2] = u[0] * v[1] - u[1] * v[0];
  const float length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
  for (int i = 0; i < 3 && length > 0; ++i) n[i] /= length;
}

void WriteBinaryStl(const Torus& t, std::FILE* out) {
  char header[80] = "torus made by bench_MeshConversionBench";
  std::fwrite(header, 1, 80, out);
  const unsigned count = static_cast<unsigned>(t.triangles.size() / 3);
  std::fwrite(&count, 4, 1, out);
  for (size_t k = 0; k < t.triangles.size(); k += 3) {
    float record[12];
    FacetNormal(t, k, record);
    for (int c = 0; c < 3; ++c) std::memcpy(&record[3 + 3 * c], &t.xyz[3 * t.triangles[k + c]], 12);
    std::fwrite(record, 4, 12, out);
    const unsigned short attribute = 0;
    std::fwrite(&attribute, 2, 1, out);
  }
}

void WriteAsciiStl(const Torus& t, std::FILE* out) {
  std::fprintf(out, "solid torus\n");
  for (size_t k = 0; k < t.triangles.size(); k += 3) {
    float n[3];
    FacetNormal(t, k, n);
    std::fprintf(out, " facet normal %g %g %g\n  outer loop\n", n[0], n[1], n[2]);
    for (int c = 0; c < 3; ++c) {
      const float* p = &t.xyz[3 * t.triangles[k + c]];
      std::fprintf(out, "   vertex %g %g %g\n", p[0], p[1], p[2]);
    }
    std::fprintf(out, "  endloop\n endfacet\n");
  }
  std::fprintf(out, "endsolid torus\n");
}

struct LargeFile {
  const char* label;
  const char* extension;
  void (*write)(const Torus&, std::FILE*);
};
const LargeFile kLargeFiles[] = {
    {"ply-binary", "ply", WritePly},
    {"obj", "obj", WriteObj},
    {"stl-binary", "stl", WriteBinaryStl},
    {"stl-ascii", "stl", WriteAsciiStl},
};

std::string LargePath(const LargeFile& file) {
  return "/tmp/qelt-mesh-bench-" + std::to_string(getpid()) + "-" + file.label + "." + file.extension;
}

void BM_LargeMesh(benchmark::State& state, std::string file, long long triangles) {
  RunResult ours, theirs;
  for (auto _ : state) {
    ours = Measure(Qeltviz(file));
    theirs = Measure(AssimpExport(file));
    if (!ours.ok || !theirs.ok) {
      state.SkipWithError(ours.ok ? "assimp export failed" : "qeltviz convert failed");
      return;
    }
    state.SetIterationTime(ours.seconds);
  }
  state.counters["triangles"] = static_cast<double>(triangles);
  state.counters["qeltvizSeconds"] = ours.seconds;
  state.counters["assimpSeconds"] = theirs.seconds;
  state.counters["timeRatio"] = ours.seconds / theirs.seconds;
  state.counters["qeltvizPeakMB"] = ours.peakMegabytes;
  state.counters["assimpPeakMB"] = theirs.peakMegabytes;
  state.counters["memoryRatio"] = ours.peakMegabytes / theirs.peakMegabytes;
}

// Writes the large files when the benchmark filter asks for them.
std::vector<std::string> WriteLargeFiles(long long triangles) {
  const Torus torus = MakeTorus(triangles);
  std::vector<std::string> paths;
  for (const LargeFile& file : kLargeFiles) {
    paths.push_back(LargePath(file));
    std::FILE* out = std::fopen(paths.back().c_str(), "wb");
    if (out == nullptr) return {};
    file.write(torus, out);
    std::fclose(out);
  }
  return paths;
}

// Inputs that take a while to write are made only when no filter is given
// or the filter names `word`.
bool FilterWants(int argc, char** argv, const char* word) {
  const std::string flag = "--benchmark_filter=";
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    if (argument.rfind(flag, 0) == 0) return argument.find(word) != std::string::npos;
  }
  return true;
}

// ---- compressed output against gltfpack

std::string Scratch(const std::string& name) { return "/tmp/qelt-mesh-bench-" + std::to_string(getpid()) + "-" + name; }

long long FileBytes(const std::string& path) {
  struct stat status {};
  return stat(path.c_str(), &status) == 0 ? static_cast<long long>(status.st_size) : -1;
}

void BM_CompressedSize(benchmark::State& state, std::string file) {
  const std::string plain = Scratch("plain.glb"), ours = Scratch("compressed.glb"), theirs = Scratch("gltfpack.glb");
  RunResult plainRun, oursRun, theirsRun;
  for (auto _ : state) {
    plainRun = Measure({QELT_BENCH_QELTVIZ, "convert", file, plain, "--quiet"});
    oursRun = Measure({QELT_BENCH_QELTVIZ, "convert", file, ours, "--compress", "--quiet"});
    theirsRun = Measure({QELT_BENCH_GLTFPACK, "-i", plain, "-o", theirs, "-c", "-kn", "-km", "-ke"});
    if (!plainRun.ok || !oursRun.ok || !theirsRun.ok) {
      state.SkipWithError(!theirsRun.ok ? "gltfpack failed" : "qeltviz convert failed");
      return;
    }
    state.SetIterationTime(oursRun.seconds);
  }
  state.counters["plainBytes"] = static_cast<double>(FileBytes(plain));
  state.counters["compressedBytes"] = static_cast<double>(FileBytes(ours));
  state.counters["gltfpackBytes"] = static_cast<double>(FileBytes(theirs));
  state.counters["sizeRatio"] = static_cast<double>(FileBytes(ours)) / static_cast<double>(FileBytes(theirs));
  state.counters["plainSeconds"] = plainRun.seconds;
  state.counters["compressSeconds"] = oursRun.seconds;
  state.counters["gltfpackSeconds"] = theirsRun.seconds;
  for (const std::string& path : {plain, ours, theirs}) unlink(path.c_str());
}

#ifdef QELT_BENCH_STEP_PARTS
// One shape of `cylinders` cylinders (three faces each) on a grid, as STEP.
bool WriteCylinderPart(const std::string& path, int cylinders) {
  BRep_Builder builder;
  TopoDS_Compound part;
  builder.MakeCompound(part);
  const int side = static_cast<int>(std::ceil(std::sqrt(cylinders)));
  for (int i = 0; i < cylinders; ++i) {
    const gp_Ax2 axis(gp_Pnt(12.0 * (i % side), 12.0 * (i / side), 0), gp_Dir(0, 0, 1));
    builder.Add(part, BRepPrimAPI_MakeCylinder(axis, 5.0, 10.0 + i % 7).Shape());
  }
  STEPControl_Writer writer;
  return writer.Transfer(part, STEPControl_AsIs) == IFSelect_RetDone && writer.Write(path.c_str()) == IFSelect_RetDone;
}
#endif

std::vector<std::pair<std::string, std::string>> CompressionInputs() {
  std::vector<std::pair<std::string, std::string>> inputs;
#ifdef QELT_BENCH_STEP_PARTS
  inputs.emplace_back("ctc01", QELT_SAMPLE_DIR "/nist_ctc_01_asme1_ap242.stp");
  const std::string part = Scratch("part10k.stp");
  if (WriteCylinderPart(part, 3334)) inputs.emplace_back("part10k", part);
#endif
  return inputs;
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
  std::vector<std::string> largeFiles;
  const char* requested = std::getenv("QELT_BENCH_TRIANGLES");
  const long long triangles = requested ? std::atoll(requested) : 1000000;
  if (haveAssimp && triangles > 0 && FilterWants(argc, argv, "Large")) {
    largeFiles = WriteLargeFiles(triangles);
    for (size_t i = 0; i < largeFiles.size(); ++i) {
      benchmark::RegisterBenchmark(("BM_LargeMesh/" + std::string(kLargeFiles[i].label)).c_str(), BM_LargeMesh,
                                   largeFiles[i], triangles)
          ->UseManualTime()
          ->Iterations(1)
          ->Unit(benchmark::kMillisecond);
    }
  }
  std::vector<std::pair<std::string, std::string>> compressionInputs;
  if (Exists(QELT_BENCH_GLTFPACK) && FilterWants(argc, argv, "Compress")) compressionInputs = CompressionInputs();
  for (const auto& [label, file] : compressionInputs) {
    benchmark::RegisterBenchmark(("BM_CompressedSize/" + label).c_str(), BM_CompressedSize, file)
        ->UseManualTime()
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond);
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  for (const std::string& file : largeFiles) unlink(file.c_str());
  unlink(Scratch("part10k.stp").c_str());
  unlink(kOutput.c_str());
  return 0;
}
