// The STEP reader on the NIST sample files: unit, tree, faces, edges and
// colours as a consumer reads them through the interfaces.

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "QELTImportedModel.h"
#include "QELTStepReader.h"
#include "StepModelWalk.h"

namespace {

using namespace step_test;

const char kCtc01[] = QELT_SAMPLE_DIR "/nist_ctc_01_asme1_ap242.stp";
const char kFtc06[] = QELT_SAMPLE_DIR "/nist_ftc_06_asme1_rd.stp";

std::unique_ptr<QELTImportedModel> ReadFile(const char* path, const QELTStepReaderOptions& options = {}) {
  auto model = std::make_unique<QELTImportedModel>();
  std::string message;
  const QELTResult result = QELTStepReader::Read(path, options, *model, message);
  EXPECT_EQ(result, QELT_S_OK) << message;
  EXPECT_TRUE(message.empty()) << message;
  return model;
}

// One read per file for the whole program: reading is the slow part.
class SampleFiles : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    std::string message;
    s_ctc01 = &SampleModel(kCtc01, message);
    EXPECT_TRUE(message.empty()) << message;
    s_ftc06 = &SampleModel(kFtc06, message);
    EXPECT_TRUE(message.empty()) << message;
  }
  static QELTImportedModel* s_ctc01;
  static QELTImportedModel* s_ftc06;
};
QELTImportedModel* SampleFiles::s_ctc01 = nullptr;
QELTImportedModel* SampleFiles::s_ftc06 = nullptr;

int CountFaces(QELTVisualizationSceneGraphNode* geometry) {
  int faces = 0;
  for (QELTVisualizationMeshBody* body : MeshBodies(geometry)) faces += static_cast<int>(Faces(body).size());
  return faces;
}

int CountEdges(QELTVisualizationSceneGraphNode* geometry) {
  int edges = 0;
  for (QELTVisualizationMeshBody* body : MeshBodies(geometry)) edges += static_cast<int>(Edges(body).size());
  return edges;
}

int CountFreeEdges(QELTVisualizationSceneGraphNode* geometry) {
  int wires = 0;
  for (QELTVisualizationWireBody* body : WireBodies(geometry)) wires += WireCount(body);
  return wires;
}

TEST_F(SampleFiles, UnitAndTopLevelTree) {
  for (QELTImportedModel* model : {s_ctc01, s_ftc06}) {
    QELTUnit unit = QELT_UNIT_NONE;
    EXPECT_EQ(model->GetExporter().GetVisualizationUnit(unit), QELT_S_OK);
    EXPECT_EQ(unit, QELT_UNIT_MILLIMETER);
    QELTVisualizationSceneGraphNode* root = SceneRoot(*model);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(NodeName(root), "Root");
    std::vector<QELTVisualizationSceneGraphNode*> top = Children(root);
    ASSERT_EQ(top.size(), 2u);
    EXPECT_EQ(NodeName(top[0]), "Geometry");
    EXPECT_EQ(NodeName(top[1]), "PMI");
  }
}

// CTC-01's assembly holds the solid and an empty compound: parts without
// geometry are left out.
TEST_F(SampleFiles, PartsWithoutGeometryAreLeftOut) {
  std::vector<std::string> names;
  for (QELTVisualizationSceneGraphNode* node : Children(Children(Child(SceneRoot(*s_ctc01), "Geometry")).at(0))) {
    names.push_back(NodeName(node));
  }
  EXPECT_EQ(names, std::vector<std::string>{"SOLID"});
}

TEST_F(SampleFiles, FacesEdgesAndFreeEdges) {
  struct Case {
    const char* name;
    QELTImportedModel* model;
    int faces;
    int edges;
    int freeEdges;
    std::size_t pmiBodies;
  };
  const Case cases[] = {{"CTC-01", s_ctc01, 117, 318, 0, 23}, {"FTC-06", s_ftc06, 144, 331, 73, 0}};
  for (const Case& c : cases) {
    QELTVisualizationSceneGraphNode* geometry = Child(SceneRoot(*c.model), "Geometry");
    EXPECT_EQ(CountFaces(geometry), c.faces) << "case " << c.name;
    EXPECT_EQ(CountEdges(geometry), c.edges) << "case " << c.name;
    EXPECT_EQ(CountFreeEdges(geometry), c.freeEdges) << "case " << c.name;
    EXPECT_EQ(WireBodies(geometry).size(), c.freeEdges ? 1u : 0u) << "case " << c.name;
    EXPECT_EQ(PmiBodies(Child(SceneRoot(*c.model), "PMI")).size(), c.pmiBodies) << "case " << c.name;
  }
}

TEST_F(SampleFiles, EveryCtc01FaceHasTheFileColourInSrgb) {
  QELTVisualizationSceneGraphNode* geometry = Child(SceneRoot(*s_ctc01), "Geometry");
  int checked = 0;
  for (QELTVisualizationMeshBody* body : MeshBodies(geometry)) {
    for (QELTVisualizationMesh* face : Faces(body)) {
      QELTVisualizationTessellationArray* groups = nullptr;
      QELTVisualizationColor* color = nullptr;
      ASSERT_EQ(face->GetMeshDefinition(groups, color), QELT_S_OK);
      ASSERT_NE(color, nullptr);
      unsigned short rgb[3] = {0, 0, 0};
      ASSERT_EQ(color->GetRGBColor(rgb), QELT_S_OK);
      EXPECT_EQ((std::array<unsigned short, 3>{rgb[0], rgb[1], rgb[2]}),
                (std::array<unsigned short, 3>{192, 169, 249}));
      ++checked;
    }
  }
  EXPECT_EQ(checked, 117);
}

// The numbers (#n) of the file's instances of `type`, read from its text.
std::set<long> InstancesOfType(const char* path, const std::string& type) {
  std::ifstream in(path);
  std::set<long> numbers;
  std::string line;
  const std::string marker = "=" + type + "(";
  while (std::getline(in, line)) {
    const std::size_t at = line.find(marker);
    if (!line.empty() && line[0] == '#' && at != std::string::npos) numbers.insert(std::stol(line.substr(1, at - 1)));
  }
  return numbers;
}

// Faces and edges name the STEP entities they were made from.
TEST_F(SampleFiles, FacesAndEdgesNameTheirStepEntities) {
  const std::set<long> faces = InstancesOfType(kCtc01, "ADVANCED_FACE");
  const std::set<long> edges = InstancesOfType(kCtc01, "EDGE_CURVE");
  ASSERT_EQ(faces.size(), 117u);
  std::set<long> named;
  for (QELTVisualizationMeshBody* body : MeshBodies(Child(SceneRoot(*s_ctc01), "Geometry"))) {
    for (QELTVisualizationMesh* face : Faces(body)) {
      QELTVisualizationEntityID* id = nullptr;
      long number = -1;
      ASSERT_EQ(face->GetEntityID(id), QELT_S_OK);
      ASSERT_EQ(id->GetLongEntityID(number), QELT_S_OK);
      EXPECT_EQ(faces.count(number), 1u) << "#" << number;
      named.insert(number);
    }
    for (QELTVisualizationWire* edge : Edges(body)) {
      QELTVisualizationEntityID* id = nullptr;
      long number = -1;
      ASSERT_EQ(edge->GetEntityID(id), QELT_S_OK);
      ASSERT_EQ(id->GetLongEntityID(number), QELT_S_OK);
      EXPECT_EQ(edges.count(number), 1u) << "#" << number;
    }
  }
  EXPECT_EQ(named, faces) << "every face once";
}

// The model has no place for layers: the reader keeps them by body PID.
TEST_F(SampleFiles, Ftc06LayersAreKeptByBody) {
  std::set<std::string> layers;
  for (QELTVisualizationMeshBody* body : MeshBodies(Child(SceneRoot(*s_ftc06), "Geometry"))) {
    QELTString pid;
    body->GetPID(pid);
    if (const std::vector<std::string>* found = s_ftc06->FindLayers(Utf8(pid)))
      layers.insert(found->begin(), found->end());
  }
  for (QELTVisualizationWireBody* body : WireBodies(Child(SceneRoot(*s_ftc06), "Geometry"))) {
    QELTString pid;
    body->GetPID(pid);
    if (const std::vector<std::string>* found = s_ftc06->FindLayers(Utf8(pid)))
      layers.insert(found->begin(), found->end());
  }
  EXPECT_EQ(layers.size(), 10u);
}

// Every face is a triangle list whose indices are coordinate offsets inside
// the face's own points, with one normal per point.
TEST_F(SampleFiles, FacesAreTriangleListsOverTheirOwnPoints) {
  for (QELTImportedModel* model : {s_ctc01, s_ftc06}) {
    for (QELTVisualizationMeshBody* body : MeshBodies(Child(SceneRoot(*model), "Geometry"))) {
      for (QELTVisualizationMesh* face : Faces(body)) {
        QELTVisualizationPointsArray* points = nullptr;
        QELTVisualizationNormalsArray* normals = nullptr;
        ASSERT_EQ(face->GetPoints(points), QELT_S_OK);
        ASSERT_EQ(face->GetNormals(normals), QELT_S_OK);
        const float* normalData = nullptr;
        int normalCount = 0;
        normals->GetNormals(normalData, normalCount);
        const int pointCount = PointCount(points);
        EXPECT_EQ(normalCount, pointCount);
        QELTVisualizationTessellationArray* groups = nullptr;
        QELTVisualizationColor* color = nullptr;
        face->GetMeshDefinition(groups, color);
        int groupCount = 0;
        groups->GetTessellationCount(groupCount);
        ASSERT_EQ(groupCount, 1);
        QELTVisualizationTessellationArray::QELTVisualizationTessellationFormat format{};
        const int* indices = nullptr;
        int count = 0;
        groups->GetTessellationData(0, format, indices, count);
        EXPECT_EQ(format, 1);
        ASSERT_EQ(count % 3, 0);
        for (int i = 0; i < count; ++i) {
          ASSERT_EQ(indices[i] % 3, 0);
          ASSERT_LT(indices[i], 3 * pointCount);
        }
      }
    }
  }
}

// An edge draws on the points array of one of the body's faces, never on a
// copy of its own.
TEST_F(SampleFiles, EdgesShareTheirFacesPoints) {
  for (QELTImportedModel* model : {s_ctc01, s_ftc06}) {
    for (QELTVisualizationMeshBody* body : MeshBodies(Child(SceneRoot(*model), "Geometry"))) {
      std::set<QELTVisualizationPointsArray*> facePoints;
      for (QELTVisualizationMesh* face : Faces(body)) {
        QELTVisualizationPointsArray* points = nullptr;
        face->GetPoints(points);
        facePoints.insert(points);
      }
      for (QELTVisualizationWire* edge : Edges(body)) {
        QELTVisualizationPointsArray* points = nullptr;
        ASSERT_EQ(edge->GetPoints(points), QELT_S_OK);
        EXPECT_EQ(facePoints.count(points), 1u);
        QELTVisualizationLineDefinitionArray* line = nullptr;
        QELTVisualizationColor* color = nullptr;
        ASSERT_EQ(edge->GetLineDefinition(line, color), QELT_S_OK);
        QELTVisualizationLineDefinitionArray::QELTVisualizationLineFormat format{};
        const int* indices = nullptr;
        int count = 0;
        line->GetLineDefinitionData(format, indices, count);
        EXPECT_GE(count, 2);
        for (int i = 0; i < count; ++i) ASSERT_LT(indices[i], 3 * PointCount(points));
      }
    }
  }
}

// A finer deflection gives more triangles on the same faces: the mesh
// follows the options, not a fixed tessellation stored in the file.
TEST(StepReaderMeshing, FinerDeflectionGivesMoreTriangles) {
  QELTStepReaderOptions fine;
  fine.relativeDeflection = 0.0005;
  std::string message;
  QELTImportedModel& standard = SampleModel(kCtc01, message);
  auto fineModel = ReadFile(kCtc01, fine);
  auto triangles = [](QELTImportedModel& model) {
    int total = 0;
    for (QELTVisualizationMeshBody* body : MeshBodies(Child(SceneRoot(model), "Geometry"))) {
      for (QELTVisualizationMesh* face : Faces(body)) total += TriangleCount(face);
    }
    return total;
  };
  EXPECT_GT(triangles(*fineModel), triangles(standard));
  EXPECT_EQ(CountFaces(Child(SceneRoot(*fineModel), "Geometry")), 117);
}

// Refusals through the entry point: the result code, and one line that
// names the file.
TEST(StepReaderRefusals, ArgumentsAndFilesThatCannotBeRead) {
  QELTStepReaderOptions negative;
  negative.relativeDeflection = -0.1;
  QELTStepReaderOptions flat;
  flat.angularDeflection = 0.0;
  struct Case {
    const char* name;
    const char* path;
    QELTStepReaderOptions options;
    long result;
    const char* words;
  };
  const Case cases[] = {
      {"null path", nullptr, {}, QELT_E_INVALID_ARGUMENT, "no file"},
      {"empty path", "", {}, QELT_E_INVALID_ARGUMENT, "no file"},
      {"negative deflection", kCtc01, negative, QELT_E_INVALID_ARGUMENT, "options"},
      {"no angle", kCtc01, flat, QELT_E_INVALID_ARGUMENT, "options"},
      {"missing file", "/nonexistent/part.stp", {}, QELT_E_NOT_FOUND, "cannot open"},
      {"a folder", QELT_SAMPLE_DIR, {}, QELT_E_FAIL, QELT_SAMPLE_DIR},
  };
  for (const Case& c : cases) {
    QELTImportedModel model;
    std::string message;
    EXPECT_EQ(QELTStepReader::Read(c.path, c.options, model, message), c.result) << "case " << c.name;
    EXPECT_NE(message.find(c.words), std::string::npos) << "case " << c.name << ": " << message;
    EXPECT_EQ(message.find('\n'), std::string::npos) << "case " << c.name;
    if (c.path && *c.path) {
      EXPECT_EQ(message.rfind(c.path, 0), 0u) << "case " << c.name << ": " << message;
    }
  }
}

// A temporary folder removed with the object.
class ScratchFolder {
 public:
  ScratchFolder()
      : m_path(std::filesystem::temp_directory_path() / ("qelt-step-reader-" + std::to_string(getpid()))) {
    std::filesystem::create_directories(m_path);
  }
  ~ScratchFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
  }
  std::string File(const std::string& name) const { return (m_path / name).string(); }

 private:
  std::filesystem::path m_path;
};

long PeakResidentKiB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

// A 4 GB file that is not STEP: Open CASCADE refuses it at once, and the
// decoding of the file's text, which runs beside it, reads only its first
// block. The file is sparse, so making it costs nothing either.
TEST(StepReaderRefusals, ALargeFileThatIsNotStepIsRefusedWithoutReadingIt) {
  const ScratchFolder folder;
  const std::string path = folder.File("large.stp");
  {
    std::ofstream create(path, std::ios::binary);
  }
  ASSERT_EQ(truncate(path.c_str(), 4LL << 30), 0);
  const long peakBefore = PeakResidentKiB();
  const auto start = std::chrono::steady_clock::now();
  {
    QELTImportedModel model;
    std::string message;
    EXPECT_EQ(QELTStepReader::Read(path.c_str(), QELTStepReaderOptions(), model, message), QELT_E_FAIL);
    EXPECT_NE(message.find("not a STEP file"), std::string::npos) << message;
  }  // the model waits for the release, and with it for the decoding
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // A sanity bound only: copying the file took 24 s and 7.7 GB.
  EXPECT_LT(seconds, 5.0);
  EXPECT_LT(PeakResidentKiB() - peakBefore, 64L * 1024) << "KiB the read added to the peak";
}

// Sets this process's RLIMIT_RSS (which Linux does not enforce) for the scope.
class ResidentLimit {
 public:
  explicit ResidentLimit(rlim_t bytes) {
    getrlimit(RLIMIT_RSS, &m_previous);
    const rlimit limit{bytes, m_previous.rlim_max};
    setrlimit(RLIMIT_RSS, &limit);
  }
  ~ResidentLimit() { setrlimit(RLIMIT_RSS, &m_previous); }
  ResidentLimit(const ResidentLimit&) = delete;
  ResidentLimit& operator=(const ResidentLimit&) = delete;

 private:
  rlimit m_previous{};
};

TEST(StepReaderRefusals, AFileLargerThanTheMemoryLimitIsRefusedNamingTheLimit) {
  std::string message;
  {
    const ResidentLimit limit(100 * 1024);  // CTC-01 is 388 KiB
    QELTImportedModel model;
    EXPECT_EQ(QELTStepReader::Read(kCtc01, QELTStepReaderOptions(), model, message), QELT_E_FAIL);
  }
  EXPECT_NE(message.find("larger than the memory limit of the process (1 MB)"), std::string::npos) << message;
  EXPECT_NE(message.find("(1 MB)"), std::string::npos) << message;
  QELTImportedModel model;
  {
    const ResidentLimit limit(64 << 20);
    EXPECT_EQ(QELTStepReader::Read(kCtc01, QELTStepReaderOptions(), model, message), QELT_S_OK) << message;
  }
}

// Open CASCADE's parser refuses a string of more than 16,380 characters and
// says only that the file cannot be parsed; the reader names the string.
TEST(StepReaderRefusals, AStringLongerThanOpenCascadeReadsIsNamed) {
  std::ifstream in(kCtc01, std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::string name = "'NIST Complex Test Case 1'";  // first in #4267, a SHAPE_REPRESENTATION
  ASSERT_NE(text.find(name), std::string::npos);
  const ScratchFolder folder;
  struct Case {
    std::size_t length;
    long result;
    const char* words;
  };
  const Case cases[] = {
      {16380, QELT_S_OK, ""},
      {16381, QELT_E_FAIL, "instance #4267 holds a string of 16381 characters; Open CASCADE reads strings of at most 16380"},
      {100000, QELT_E_FAIL, "instance #4267 holds a string of 100000 characters"},
  };
  for (const Case& c : cases) {
    std::string changed = text;
    changed.replace(changed.find(name), name.size(), "'" + std::string(c.length, 'x') + "'");
    const std::string path = folder.File("long-" + std::to_string(c.length) + ".stp");
    std::ofstream(path, std::ios::binary) << changed;
    QELTImportedModel model;
    std::string message;
    EXPECT_EQ(QELTStepReader::Read(path.c_str(), QELTStepReaderOptions(), model, message), c.result) << c.length;
    EXPECT_NE(message.find(c.words), std::string::npos) << c.length << ": " << message;
  }
}

// Entities that refer to themselves or to each other read (Open CASCADE leaks
// them, which the sanitizer builds' suppressions leave to it).
TEST(StepReaderRefusals, EntityCyclesRead) {
  std::ifstream in(kCtc01, std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::size_t end = text.rfind("ENDSEC;");
  ASSERT_NE(end, std::string::npos);
  text.insert(end,
              "#999990=STYLED_ITEM('a',(#999991),#999991);\n#999991=STYLED_ITEM('b',(#999990),#999990);\n"
              "#999992=TESSELLATED_GEOMETRIC_SET('t',(#999992));\n");
  const ScratchFolder folder;
  const std::string path = folder.File("cycles.stp");
  std::ofstream(path, std::ios::binary) << text;
  QELTImportedModel model;
  std::string message;
  EXPECT_EQ(QELTStepReader::Read(path.c_str(), QELTStepReaderOptions(), model, message), QELT_S_OK) << message;
  EXPECT_EQ(CountFaces(Child(SceneRoot(model), "Geometry")), 117);
}

// Read returns before Open CASCADE's objects are freed; that release must use
// neither the caller's options nor anything it reports to, and the model must
// be whole when Read returns. The parts are meshed on another thread than the
// one that reads, yet every report comes from the caller's thread, which reads
// and transfers.
TEST(StepReaderRelease, NothingOfTheCallerIsUsedAfterReadReturns) {
  struct Reports {
    std::atomic<bool> returned{false};
    std::atomic<int> late{0};
    std::atomic<int> fromOtherThreads{0};
    std::thread::id reporter;
    std::vector<std::string> stages;
  };
  Reports reports;
  auto options = std::make_unique<QELTStepReaderOptions>();
  options->progress.context = &reports;
  options->progress.report = [](void* context, const char* stage, double) {
    Reports& into = *static_cast<Reports*>(context);
    if (into.reporter == std::thread::id()) into.reporter = std::this_thread::get_id();
    if (into.reporter != std::this_thread::get_id()) ++into.fromOtherThreads;
    if (into.returned) {
      ++into.late;
    } else if (into.stages.empty() || into.stages.back() != stage) {
      into.stages.push_back(stage);
    }
  };
  auto model = std::make_unique<QELTImportedModel>();
  std::string message;
  ASSERT_EQ(QELTStepReader::Read(kCtc01, *options, *model, message), QELT_S_OK) << message;
  reports.returned = true;
  options.reset();  // under AddressSanitizer, a release that still read them fails here
  const int faces = CountFaces(Child(SceneRoot(*model), "Geometry"));
  model.reset();  // waits for the release
  EXPECT_EQ(faces, 117);
  EXPECT_EQ(reports.late.load(), 0);
  EXPECT_EQ(reports.fromOtherThreads.load(), 0);
  EXPECT_EQ(reports.reporter, std::this_thread::get_id()) << "Open CASCADE reads and transfers on the caller's thread";
  const std::vector<std::string> expected = {"reading", "transferring", "meshing", "filling the model"};
  EXPECT_EQ(reports.stages, expected);
}

// The model keeps a reader's pending release: its destructor waits for it, and
// a second one waits for the first.
TEST(StepReaderRelease, TheModelWaitsForPendingReleases) {
  std::atomic<int> finished{0};
  std::promise<void> first;
  std::promise<void> second;
  std::vector<std::thread> releases;
  auto release = [&finished](std::promise<void>& done, int order) {
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    finished = order;
    done.set_value();
  };
  {
    QELTImportedModel model;
    model.KeepPendingRelease(first.get_future());
    releases.emplace_back(release, std::ref(first), 1);
    model.KeepPendingRelease(second.get_future());
    EXPECT_EQ(finished.load(), 1);
    releases.emplace_back(release, std::ref(second), 2);
  }
  EXPECT_EQ(finished.load(), 2);
  for (std::thread& thread : releases) thread.join();
}

}  // namespace
