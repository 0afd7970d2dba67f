#ifndef QELT_GLTF_PLACEMENT_H
#define QELT_GLTF_PLACEMENT_H

// How a model node's transform goes into glTF node matrices. glTF wants each
// node matrix to split into translation, rotation and scale; a model matrix
// with shear does not, so it is written as two nodes whose product is exact.

#include <array>
#include <string>

#include "QELTSceneWalk.h"

namespace qelt_gltf {

using Matrix = qelt_io::Matrix4;  // column-major, as glTF stores it
using Vec3 = std::array<double, 3>;

constexpr Matrix kIdentity = qelt_io::kIdentity4;
using qelt_io::Multiply;

inline double Dot(const Vec3& a, const Vec3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
inline Vec3 Cross(const Vec3& a, const Vec3& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

struct Placement {
  bool valid = true;  // false: glTF cannot hold it (non-finite, singular); `why` says so
  std::string why;
  Matrix outer = kIdentity;  // the node's own matrix
  bool split = false;        // when set, `inner` goes on a child node that takes the node's content
  Matrix inner = kIdentity;  // a rotation
  Matrix local = kIdentity;  // outer x inner: the model's transform as written
};

// The placement of p' = m p + t (m[row][col]). A matrix within float noise of
// translation x rotation x scale is written as the exact product of the three
// nearest ones; one with real shear as U S (outer) and V^T (inner), its
// singular value decomposition.
Placement PlaceTransform(const float (&m)[3][3], const float (&t)[3]);

}  // namespace qelt_gltf

#endif  // QELT_GLTF_PLACEMENT_H
