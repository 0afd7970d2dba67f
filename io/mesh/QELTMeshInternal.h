#ifndef QELT_MESH_INTERNAL_H
#define QELT_MESH_INTERNAL_H

// Private to the mesh reader: what the entry point learned about the file,
// and the builder that turns Assimp's scene into the model.

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "QELTBase.h"
#include "QELTModelFill.h"

struct aiScene;
class QELTImportedModel;
struct QELTMeshReaderOptions;

namespace qelt_mesh {

// The model refused something the builder handed it (io/common's fill
// rule); Read turns it into QELT_E_FAIL with the message. Never leaves the
// reader.
using BuildFailure = qelt_io::FillFailure;

// What the format says beyond Assimp's scene.
struct FileFacts {
  QELTUnit unit = QELT_UNIT_NONE;
  bool yUp = false;            // the scene's up axis is +Y (the model's is +Z)
  bool linearColours = false;  // colours are linear (glTF), not sRGB
  // Assimp's glTF import copies the camera node's translation into the
  // camera's own position and stores the vertical field of view times the
  // aspect ratio as the horizontal one; its other importers give the full
  // horizontal angle and a position relative to the node.
  bool gltfCameras = false;
};

// Fills `model` from `scene`; throws BuildFailure when the model refuses a value.
void BuildModel(const aiScene& scene, const QELTMeshReaderOptions& options, const FileFacts& facts,
                QELTImportedModel& model);

// A triangle mesh read without Assimp.
struct PlainMesh {
  std::string name;            // UTF-8; the node and body take it
  std::vector<float> xyz;      // three per point, all finite
  std::vector<float> normals;  // three per point, unit length
  std::vector<int> triangles;  // coordinate offsets, three per triangle
  // One 0xRRGGBBAA (8-bit sRGB) per triangle, or empty when every triangle is `colour`.
  std::vector<std::uint32_t> triangleColours;
  std::uint32_t colour = 0xFFFFFFFF;
};

// Fills `model` with "Root" / "Geometry" / one node per mesh that has
// triangles, each with a mesh body of one face per colour (all faces of a
// mesh share its points and normals). Frees each mesh's arrays once the model
// holds them. Warns when no mesh has a triangle. Throws BuildFailure when the
// model refuses a value. With `yUp`, "Geometry" turns the meshes' +Y into +Z.
void BuildPlainModel(std::vector<PlainMesh>& meshes, bool yUp, QELTImportedModel& model);

// Reads a binary or ASCII STL file without Assimp, streaming: memory holds
// the distinct vertices and the triangles, never the file. Joins the corners
// that share position and facet normal when options.joinIdenticalVertices is
// set. Returns QELT_S_OK, or QELT_E_FAIL with one line in `message` naming the
// file and what is wrong with it (truncated, a count that does not match its
// size, a line that is not STL, more triangles than the model can index).
// Triangles with a coordinate that is not finite are skipped with a warning.
QELTResult ReadStl(const std::string& path, const QELTMeshReaderOptions& options, QELTImportedModel& model,
                   std::string& message);

// The warning every reader gives for a file that holds nothing to draw.
extern const char* const kNoGeometryWarning;

}  // namespace qelt_mesh

#endif  // QELT_MESH_INTERNAL_H
