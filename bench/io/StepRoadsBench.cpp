// The STEP reader against Open CASCADE's own road on files that grow, each
// road in a fresh child process of this one, so that each peak resident
// memory (the child's getrusage) is that road's own:
//
//   build/rel/io/step/bench_StepRoadsBench --benchmark_counters_tabular=true
//
// Files, written here by Open CASCADE (in a child, so the parent stays small):
//   BM_Part/<faces>:         one part of that many faces, a compound of
//                            boxes (6,000: a 15 MB file)
//   BM_Assembly/<instances>: a box, a cylinder and a sphere, placed that many
//                            times in one assembly
// Roads, back to back in each iteration:
//   ours:     QELTStepReader::Read (read, transfer, meshing, PMI, the model)
//             called on the child's main thread
//   thread:   the same call made from a second thread, where Open CASCADE ran
//             before the reader moved it to the caller's thread
//   occt:     STEPCAFControl_Reader (read, transfer) and BRepMesh of each part
//             with the reader's parameters (0.1% of the part's box diagonal,
//             0.5 rad, in parallel), as the glTF conversion benchmark runs it:
//             the reader lives until the document is closed
//   lean:     the same with the reader freed before the meshing, as a
//             program that wants Open CASCADE's least memory writes it
//   parts:    STEPControl_Reader's parse of the whole file and the transfer
//             of each distinct part once (each product definition that no
//             assembly usage relates), without the assembly: the least a
//             reader that places the instances itself leaves to Open CASCADE
//   before:   ours with Open CASCADE's assembly transfer
//             (readAssemblyStructure off), as the reader read assemblies
//             before it placed their instances itself
// Counters: <road>_s, the time until the model is ready (the child's own
// clock); <road>_MiB, the child's peak resident memory over its whole life
// (the freeing included); ours_per_occt_*, ours_per_lean_*,
// ours_per_parts_s and ours_per_before_s, the ratios; <road>_growth, the
// growth exponent log(t2/t1)/log(n2/n1) from the previous size of the same
// run (BM_Assembly/10000 after BM_Assembly/1000: filter on BM_Assembly, not
// on one size, to have it).
//
// Figures (Release build, 15 cores shared with other builds at a load of
// 35-45, so times vary by 5-10% from run to run; memory does not), before
// and after the reader moved Open CASCADE to the caller's thread, freed its
// reader before meshing and slimmed its decoding of the text, the old
// reader's library given by LD_LIBRARY_PATH to the same benchmark:
//   15 MB part, peak MiB:   ours 385 -> 202; occt 304, lean 190:
//                           ours/lean 2.03 -> 1.06, ours/occt 1.26 -> 0.67
//   10,000 instances (--benchmark_repetitions=3, medians):
//                           ours 12.58 s -> 12.02 s, 106 -> 77 MiB;
//                           ours/lean time 1.37 -> 1.35, ours/occt memory
//                           1.42 -> 1.03; the thread road 14.8 s before,
//                           11.2 s after: on the caller's thread the read is
//                           not measurably faster than on a thread of its own
//   Where the assembly time goes (perf, 10,000 instances, qeltviz info): 91%
//   is STEPCAFControl_Reader::Transfer, and 87% of the whole goes to lists
//   that grow with the instances, looked through once per instance:
//   STEPConstruct_Assembly::CheckSRRReversesNAUO (Interface_Graph::Sharings
//   of the representations) 48%, STEPControl_ActorRead::ComputeSRRWT (the
//   placements searched among the assembly representation's items) 20%,
//   other sharer lists in STEPControl_ActorRead::TransferEntity 19%; 40% at
//   1,000 instances. The parse is 6%. From 1,000 to 10,000 instances (load
//   20-40): ours 0.216 s -> 12.06 s (growth exponent 1.75), occt 0.175 s ->
//   8.30 s (1.68), parts 0.073 s -> 0.696 s (0.98): parts/occt 0.08.
//   The reader now places the instances itself (the design above: parts
//   once, the assemblies bound from the file's own product structure),
//   --benchmark_filter=BM_Assembly, load 11-14: ours 0.091 s -> 0.809 s
//   (growth 0.95), 0.10x occt's 7.88 s (growth 1.71), 1.05x its peak memory
//   (78 against 74 MiB), 1.21x parts; before 0.199 s -> 10.79 s (1.74).

#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <BRep_Builder.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepPrimAPI_MakeSphere.hxx>
#include <IFSelect_ReturnStatus.hxx>
#include <Message.hxx>
#include <Message_Messenger.hxx>
#include <Message_Printer.hxx>
#include <STEPCAFControl_Writer.hxx>
#include <STEPControl_Reader.hxx>
#include <StepBasic_ProductDefinition.hxx>
#include <StepData_StepModel.hxx>
#include <StepRepr_NextAssemblyUsageOccurrence.hxx>
#include <TDocStd_Document.hxx>
#include <XCAFApp_Application.hxx>
#include <XCAFDoc_DocumentTool.hxx>
#include <XCAFDoc_ShapeTool.hxx>
#include <TopoDS_Compound.hxx>
#include <gp_Trsf.hxx>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <thread>
#include <unordered_set>
#include <vector>

#include "OcctRoad.h"
#include "QELTImportedModel.h"
#include "QELTStepReader.h"

namespace {

namespace fs = std::filesystem;

const fs::path kFolder = fs::temp_directory_path() / ("qelt-step-roads-" + std::to_string(getpid()));

void SilenceOpenCascade() { Message::DefaultMessenger()->RemovePrinters(STANDARD_TYPE(Message_Printer)); }

// ---- what a child reports ---------------------------------------------------

struct ChildFigures {
  bool ok = false;
  double seconds = 0.0;     // the child's own time for the work
  double peakMiB = 0.0;     // its peak resident memory
};

// Runs work in a child process; work returns the seconds it took, or a
// negative value when it failed.
ChildFigures RunInChild(const std::function<double()>& work) {
  int fds[2];
  ChildFigures figures;
  if (pipe(fds) != 0) return figures;
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    SilenceOpenCascade();
    const double seconds = work();
    [[maybe_unused]] const ssize_t written = write(fds[1], &seconds, sizeof seconds);
    _exit(seconds >= 0.0 ? 0 : 1);
  }
  close(fds[1]);
  double seconds = -1.0;
  const bool got = pid > 0 && read(fds[0], &seconds, sizeof seconds) == static_cast<ssize_t>(sizeof seconds);
  close(fds[0]);
  int status = 0;
  rusage usage{};
  if (pid > 0) wait4(pid, &status, 0, &usage);
  figures.ok = got && seconds >= 0.0 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  figures.seconds = seconds;
  figures.peakMiB = static_cast<double>(usage.ru_maxrss) / 1024.0;
  return figures;
}

using Clock = std::chrono::steady_clock;
double SecondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// ---- the files --------------------------------------------------------------

bool WriteDocument(const Handle(TDocStd_Document) & document, const fs::path& path) {
  STEPCAFControl_Writer writer;
  return writer.Transfer(document) && writer.Write(path.c_str()) == IFSelect_RetDone;
}

// One part of `faces` faces: a compound of faces/6 boxes on a grid.
bool WritePart(const fs::path& path, int faces) {
  TopoDS_Compound part;
  BRep_Builder builder;
  builder.MakeCompound(part);
  const int boxes = faces / 6;
  const int side = static_cast<int>(std::ceil(std::sqrt(boxes)));
  for (int i = 0; i < boxes; ++i) {
    const gp_Pnt corner(12.0 * (i % side), 12.0 * (i / side), 0.0);
    builder.Add(part, BRepPrimAPI_MakeBox(corner, 8.0, 8.0, 8.0 + i % 5).Shape());
  }
  Handle(TDocStd_Document) document;
  XCAFApp_Application::GetApplication()->NewDocument("MDTV-XCAF", document);
  XCAFDoc_DocumentTool::ShapeTool(document->Main())->AddShape(part, false);
  return WriteDocument(document, path);
}

bool WriteAssembly(const fs::path& path, int instances) {
  Handle(TDocStd_Document) document;
  XCAFApp_Application::GetApplication()->NewDocument("MDTV-XCAF", document);
  Handle(XCAFDoc_ShapeTool) shapes = XCAFDoc_DocumentTool::ShapeTool(document->Main());
  const TDF_Label parts[3] = {shapes->AddShape(BRepPrimAPI_MakeBox(8.0, 8.0, 8.0).Shape(), false),
                              shapes->AddShape(BRepPrimAPI_MakeCylinder(4.0, 10.0).Shape(), false),
                              shapes->AddShape(BRepPrimAPI_MakeSphere(5.0).Shape(), false)};
  const TDF_Label assembly = shapes->NewShape();
  const int side = static_cast<int>(std::ceil(std::sqrt(instances)));
  for (int i = 0; i < instances; ++i) {
    gp_Trsf place;
    place.SetTranslation(gp_Vec(12.0 * (i % side), 12.0 * (i / side), 0.0));
    shapes->AddComponent(assembly, parts[i % 3], TopLoc_Location(place));
  }
  shapes->UpdateAssemblies();
  return WriteDocument(document, path);
}

// The file, written once per process in a child.
fs::path Fixture(const std::string& name, const std::function<bool(const fs::path&)>& write) {
  const fs::path path = kFolder / name;
  if (fs::exists(path)) return path;
  fs::create_directories(kFolder);
  const ChildFigures written = RunInChild([&] { return write(path) ? 0.0 : -1.0; });
  return written.ok ? path : fs::path();
}

// ---- the roads ----------------------------------------------------------------

double ReadWith(const fs::path& path, const QELTStepReaderOptions& options) {
  const Clock::time_point start = Clock::now();
  QELTImportedModel model;
  std::string message;
  if (!QELTStepReader::Read(path.c_str(), options, model, message).IsSuccess()) return -1.0;
  return SecondsSince(start);
}

double OurRead(const fs::path& path) { return ReadWith(path, QELTStepReaderOptions()); }

// The reader with Open CASCADE's assembly transfer, as it read assemblies
// before it placed their instances itself.
double OurReadByOpenCascadesAssembly(const fs::path& path) {
  QELTStepReaderOptions options;
  options.readAssemblyStructure = false;
  return ReadWith(path, options);
}

double OurReadOnAThread(const fs::path& path) {
  double seconds = -1.0;
  std::thread reader([&] { seconds = OurRead(path); });
  reader.join();
  return seconds;
}

double OcctLeanRead(const fs::path& path) {
  const Clock::time_point start = Clock::now();
  Handle(TDocStd_Document) document;
  if (!bench_occt::Transfer(path.string(), document)) return -1.0;
  bench_occt::MeshParts(XCAFDoc_DocumentTool::ShapeTool(document->Main()));
  const double seconds = SecondsSince(start);
  XCAFApp_Application::GetApplication()->Close(document);
  return seconds;
}

double OcctRead(const fs::path& path) {
  const Clock::time_point start = Clock::now();
  Handle(TDocStd_Document) document;
  if (!bench_occt::Load(path.string(), document)) return -1.0;
  const double seconds = SecondsSince(start);
  XCAFApp_Application::GetApplication()->Close(document);
  return seconds;
}

// The product definitions some assembly usage relates: the assemblies.
std::unordered_set<const Standard_Transient*> Assemblies(const Handle(StepData_StepModel) & model) {
  std::unordered_set<const Standard_Transient*> assemblies;
  for (int i = 1; i <= model->NbEntities(); ++i) {
    const Handle(StepRepr_NextAssemblyUsageOccurrence) usage =
        Handle(StepRepr_NextAssemblyUsageOccurrence)::DownCast(model->Value(i));
    if (!usage.IsNull()) assemblies.insert(usage->RelatingProductDefinition().get());
  }
  return assemblies;
}

double OcctPartsRead(const fs::path& path) {
  const Clock::time_point start = Clock::now();
  STEPControl_Reader reader;
  if (reader.ReadFile(path.c_str()) != IFSelect_RetDone) return -1.0;
  const Handle(StepData_StepModel) model = reader.StepModel();
  const std::unordered_set<const Standard_Transient*> assemblies = Assemblies(model);
  int parts = 0;
  for (int i = 1; i <= model->NbEntities(); ++i) {
    const Handle(StepBasic_ProductDefinition) part = Handle(StepBasic_ProductDefinition)::DownCast(model->Value(i));
    if (!part.IsNull() && assemblies.count(part.get()) == 0 && reader.TransferEntity(part)) ++parts;
  }
  return parts > 0 ? SecondsSince(start) : -1.0;
}

// ---- the benchmarks ---------------------------------------------------------

// The seconds of each road at each size, for the growth from one size to the
// next in the same run.
std::map<std::string, std::map<int, double>>& Timings() {
  static std::map<std::string, std::map<int, double>> timings;
  return timings;
}

void CompareRoads(benchmark::State& state, const fs::path& path, int size = 0) {
  if (path.empty()) {
    state.SkipWithError("Open CASCADE could not write the file");
    return;
  }
  struct Road {
    const char* name;
    double (*read)(const fs::path&);
    double seconds = 0.0;
    double peakMiB = 0.0;
  } roads[] = {{"ours", OurRead}, {"thread", OurReadOnAThread}, {"occt", OcctRead}, {"lean", OcctLeanRead},
                {"parts", OcctPartsRead}, {"before", OurReadByOpenCascadesAssembly}};
  for (auto _ : state) {
    double total = 0.0;
    for (Road& road : roads) {
      const ChildFigures figures = RunInChild([&] { return road.read(path); });
      if (!figures.ok) {
        state.SkipWithError((std::string(road.name) + " could not read the file").c_str());
        return;
      }
      road.seconds += figures.seconds;
      road.peakMiB = std::max(road.peakMiB, figures.peakMiB);
      total += figures.seconds;
    }
    state.SetIterationTime(total);
  }
  const double n = static_cast<double>(state.iterations());
  for (const Road& road : roads) {
    state.counters[std::string(road.name) + "_s"] = road.seconds / n;
    state.counters[std::string(road.name) + "_MiB"] = road.peakMiB;
  }
  state.counters["ours_per_occt_s"] = roads[0].seconds / roads[2].seconds;
  state.counters["ours_per_occt_MiB"] = roads[0].peakMiB / roads[2].peakMiB;
  state.counters["ours_per_lean_s"] = roads[0].seconds / roads[3].seconds;
  state.counters["ours_per_lean_MiB"] = roads[0].peakMiB / roads[3].peakMiB;
  state.counters["ours_per_parts_s"] = roads[0].seconds / roads[4].seconds;
  state.counters["ours_per_before_s"] = roads[0].seconds / roads[5].seconds;
  // The growth exponent from the previous size measured in this run:
  // log(t2 / t1) / log(n2 / n1).
  for (const Road& road : roads) {
    std::map<int, double>& times = Timings()[road.name];
    auto previous = times.empty() ? times.end() : std::prev(times.end());
    if (size > 0 && previous != times.end() && previous->first < size) {
      state.counters[std::string(road.name) + "_growth"] =
          std::log(road.seconds / n / previous->second) / std::log(static_cast<double>(size) / previous->first);
    }
    if (size > 0) times[size] = road.seconds / n;
  }
  state.counters["file_MiB"] = static_cast<double>(fs::file_size(path)) / (1024.0 * 1024.0);
}

void BM_Part(benchmark::State& state) {
  const int faces = static_cast<int>(state.range(0));
  CompareRoads(state, Fixture("part-" + std::to_string(faces) + ".stp",
                              [faces](const fs::path& path) { return WritePart(path, faces); }));
}
BENCHMARK(BM_Part)->Arg(6000)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(2);

void BM_Assembly(benchmark::State& state) {
  const int instances = static_cast<int>(state.range(0));
  CompareRoads(state,
               Fixture("assembly-" + std::to_string(instances) + ".stp",
                       [instances](const fs::path& path) { return WriteAssembly(path, instances); }),
               instances);
}
BENCHMARK(BM_Assembly)->Arg(1000)->Arg(10000)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::error_code ignored;
  fs::remove_all(kFolder, ignored);
  return 0;
}
