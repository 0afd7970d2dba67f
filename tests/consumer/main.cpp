// Builds a one-triangle mesh body under a "Geometry" node, serves it through
// a default exporter registered with a document, reads it back through the
// interfaces and checks counts and ownership; exits non-zero with a message on
// any fault. Uses every one of the three installed libraries and, where the
// package has them (QELT_CONSUMER_WRITERS), the glTF and SVG writers.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "QELTDefaultVisualizationExporter.h"
#include "QELTMivor.h"
#include "QELTVisualizationRep.h"
#include "QELTVizUtils.h"
#if QELT_CONSUMER_WRITERS
#include "QELTGltfWriter.h"
#include "QELTSvgWriter.h"
#endif

namespace {

// Faults are counted instead of ending the run at the first one; main turns a count other than 0
// into exit code 1.
int g_failures = 0;

void Expect(bool condition, const char* what) {
  if (!condition) {
    std::fprintf(stderr, "consumer: %s\n", what);
    ++g_failures;
  }
}

#if QELT_CONSUMER_WRITERS
// The model as a .glb in memory, and its SVGs (it has no PMI body: none) in
// a fresh folder.
void CheckWriters(QELTDocument& document) {
  QELTGltfBytes glb;
  QELTWriteReport report;
  // A binary glTF file begins with the four ASCII bytes "glTF". They are compared only after the
  // writer has reported success.
  Expect(QELTGltfWriter::WriteToMemory(document, QELTGltfWriterOptions(), glb, report) == QELT_S_OK &&
             glb.file.compare(0, 4, "glTF") == 0,
         "the glTF writer gives no .glb");
  // mkdtemp replaces the six X characters in place, so this has to be a writable array and not a
  // pointer to a literal. The folder is created in the current working directory.
  char folder[] = "qelt-consumer-XXXXXX";
  Expect(mkdtemp(folder) != nullptr, "no scratch folder");
  std::vector<std::string> paths;
  // A model without PMI is no error for the writer: it must succeed and list no files.
  Expect(QELTSvgWriter::Write(document, folder, QELTSvgWriterOptions(), paths, report) == QELT_S_OK && paths.empty(),
         "the SVG writer fails on a model without PMI");
  // A slash in a name would otherwise be read as a folder separator.
  Expect(QELTSvgWriter::FileStem("a/b") == "a_b", "the SVG writer names files otherwise");
  // Removes a directory only while it is empty, which holds here because no SVG was written.
  std::remove(folder);
}
#endif

}  // namespace

int main() {
  // Three points of x, y, z each. The 3 given to SetPoints below counts points, not floats, and
  // index 3 of the block is the x of the second point, 10.
  const float corners[] = {0.0f, 0.0f, 0.0f, 10.0f, 0.0f, 0.0f, 0.0f, 10.0f, 0.0f};
  const float normals[] = {0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 1.0f};
  // Indices into the points above; the 3 passed with them is the length of this array.
  int triangle[] = {0, 1, 2};

  QELTDefaultVisualizationPointsArray* points = new QELTDefaultVisualizationPointsArray;
  QELTDefaultVisualizationNormalsArray* normalArray = new QELTDefaultVisualizationNormalsArray;
  QELTDefaultVisualizationTessellationArray* groups = new QELTDefaultVisualizationTessellationArray;
  Expect(points->SetPoints(corners, 3) == QELT_S_OK, "SetPoints failed");
  Expect(normalArray->SetNormals(normals, 3) == QELT_S_OK, "SetNormals failed");
  Expect(groups->AddTessellationData(QELTVisualizationTessellationArray::QELTVisualizationTessellationFormat(1),
                                     triangle, 3) == QELT_S_OK,
         "AddTessellationData failed");

  // None of the objects created with new is deleted here. Each is handed to the next holder: the
  // arrays to the mesh, the mesh to the body, the body to the node and the node to the exporter.
  QELTDefaultVisualizationMesh* face = new QELTDefaultVisualizationMesh;
  Expect(face->SetMeshData(points, normalArray, groups, nullptr, nullptr) == QELT_S_OK, "SetMeshData failed");
  QELTDefaultVisualizationMeshBody* body = new QELTDefaultVisualizationMeshBody;
  Expect(body->AddFace(face) == QELT_S_OK, "AddFace failed");
  QELTDefaultVisualizationSceneGraphNode* geometry = new QELTDefaultVisualizationSceneGraphNode;
  Expect(geometry->SetName(QELTVisualizationSceneGraphNode::QELT_VIS_NODE_GEOMETRY) == QELT_S_OK, "SetName failed");
  Expect(geometry->SetVisualizationMeshBody(body) == QELT_S_OK, "SetVisualizationMeshBody failed");

  QELTDocument document;
  document.SetUnit(QELT_UNIT_MILLIMETER);
  QELTDefaultVisualizationExporter exporter(&document);
  Expect(exporter.SetSceneRoot(geometry) == QELT_S_OK, "SetSceneRoot failed");
  document.SetExportRep(&exporter);

  QELTRepType type("Visualization");
  QELTExportRepresentation* representation = nullptr;
  // Comparing addresses shows that the document serves this very exporter and not a copy.
  Expect(document.GetExportRep(type, representation) == QELT_S_OK && representation == &exporter,
         "the document does not serve the exporter");
  QELTVisualizationSceneGraphNode* root = nullptr;
  QELTVisualizationMeshBody* readBody = nullptr;
  int faceCount = 0;
  QELTVisualizationMesh* readFace = nullptr;
  QELTVisualizationPointsArray* readPoints = nullptr;
  const float* block = nullptr;
  int pointCount = 0;
  Expect(exporter.GetSceneRoot(root) == QELT_S_OK && root == geometry, "the exporter does not serve the root");
  Expect(root->GetVisualizationMeshBody(readBody) == QELT_S_OK, "the root has no mesh body");
  Expect(readBody->GetFaceCount(faceCount) == QELT_S_OK && faceCount == 1, "face count is not 1");
  Expect(readBody->GetFace(0, readFace) == QELT_S_OK && readFace == face, "face 0 is not the mesh");
  Expect(readFace->GetPoints(readPoints) == QELT_S_OK && readPoints == points, "mesh points differ");
  Expect(readPoints->GetPoints(block, pointCount) == QELT_S_OK && pointCount == 3 && block[3] == 10.0f,
         "points block differs");
  // The one reference belongs to the body. GetFace has handed out the same mesh above without
  // adding another, so readFace is borrowed and must not be released.
  Expect(face->GetReferenceCount() == 1, "the body does not hold one reference to its face");
  // The question is a negative one: false means that a Geometry node was found, hence the
  // negation.
  Expect(!QELTVizUtils::HasNoBRepViz(&document), "the utilities find no Geometry node");
  QELTUnit unit = QELT_UNIT_NONE;
  // The exporter was never given a unit; the answer comes from the one set on the document.
  Expect(exporter.GetVisualizationUnit(unit) == QELT_S_OK && unit == QELT_UNIT_MILLIMETER,
         "the exporter does not report millimetres");

#if QELT_CONSUMER_WRITERS
  CheckWriters(document);
#endif
  if (g_failures != 0) {
    return 1;
  }
  std::printf("consumer: ok\n");
  return 0;
}
