// A build without the stroke font table (no fontTools or no font when it
// was configured): the text geometry is not available.
#include "GltfStrokeFont.h"

namespace qelt_gltf {

bool HaveStrokeFont() { return false; }

const StrokeFont& GetStrokeFont() {
  static const StrokeFont none{1000, 662, nullptr, 0, nullptr, nullptr};
  return none;
}

}  // namespace qelt_gltf
