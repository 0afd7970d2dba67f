#ifndef QELT_GLTF_SCENE_H
#define QELT_GLTF_SCENE_H

#include <string>

#include <tiny_gltf.h>

#include "GltfMeshes.h"
#include "QELTGltfWriter.h"

class QELTVisualizationExporter;

namespace qelt_gltf {

// Fills `model` from a preprocessed exporter: the document node (unit to
// metres, Z-up to Y-up), one node per model node below it, the meshes, the PMI
// extras and one camera per capture. False with `error` set when the scene
// cannot be walked (no root, a cycle, too many nodes).
bool BuildScene(QELTVisualizationExporter& exporter, const QELTGltfWriterOptions& options, tinygltf::Model& model,
                Warnings& warnings, std::string& error);

}  // namespace qelt_gltf

#endif  // QELT_GLTF_SCENE_H
