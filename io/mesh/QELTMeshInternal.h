#ifndef QELT_MESH_INTERNAL_H
#define QELT_MESH_INTERNAL_H

// Private to the mesh reader: what the entry point learned about the file,
// and the builder that turns Assimp's scene into the model.

#include <stdexcept>
#include <string>

#include "QELTBase.h"

struct aiScene;
class QELTImportedModel;
struct QELTMeshReaderOptions;

namespace qelt_mesh {

// The model refused something the builder handed it; Read turns it into
// QELT_E_FAIL with the message. Never leaves the reader.
class BuildFailure : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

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

}  // namespace qelt_mesh

#endif  // QELT_MESH_INTERNAL_H
