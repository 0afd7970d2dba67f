// Stands in for GltfCompression.cpp in a build without meshoptimizer.

#include "GltfCompression.h"

namespace qelt_gltf {

bool CanCompress() { return false; }

bool CompressGlb(const std::string&, std::string&, std::string& error) {
  error = "this build writes no compressed glTF: it was built without libmeshoptimizer-dev and nlohmann-json3-dev";
  return false;
}

}  // namespace qelt_gltf
