#ifndef QELT_GLTF_COMPRESSION_H
#define QELT_GLTF_COMPRESSION_H

// Compressed geometry for a .glb the writer has serialized: positions
// quantized to 16-bit integers on one grid over the whole model, its step the
// power of two just below 1/16383 of the model's largest extent (a point
// moves by at most 1/32766 of that extent), normals to 8-bit
// integers (KHR_mesh_quantization), then every vertex and index stream
// meshopt-encoded (EXT_meshopt_compression, with a fallback buffer that holds
// no bytes, so both extensions are required). Triangle lists are reordered
// for the vertex cache first: within each face range where the mesh's
// extras name its faces' triangles by position, not at all under any other
// mesh extras. Every node, its name, extras and camera stay as
// they are: a node that carries a mesh gets one child that carries it with
// the grid's scale and offset.

#include <string>

namespace qelt_gltf {

// Reads `glb` (a glTF 2.0 binary with at most one buffer, the BIN chunk) and
// writes its compressed form into `compressed`. Returns false with `error`
// when `glb` is not such a file or the build has no meshoptimizer.
bool CompressGlb(const std::string& glb, std::string& compressed, std::string& error);

// Whether this build can compress (it was built with meshoptimizer).
bool CanCompress();

}  // namespace qelt_gltf

#endif  // QELT_GLTF_COMPRESSION_H
