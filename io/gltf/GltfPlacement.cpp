#include "GltfPlacement.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace qelt_gltf {

namespace {

using Mat3 = std::array<std::array<double, 3>, 3>;  // [row][col]

// Below this the columns count as orthogonal and the matrix is written as
// given; up to kNoise the difference is float noise of a producer and the
// nearest translation x rotation x scale is written; above it, two nodes.
constexpr double kExact = 1e-7;
constexpr double kNoise = 1e-3;

Vec3 Column(const Mat3& a, int c) { return {a[0][c], a[1][c], a[2][c]}; }
double Det(const Mat3& a) { return Dot(Column(a, 0), Cross(Column(a, 1), Column(a, 2))); }

Mat3 Multiply3(const Mat3& a, const Mat3& b) {
  Mat3 out{};
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) {
      out[r][c] = a[r][0] * b[0][c] + a[r][1] * b[1][c] + a[r][2] * b[2][c];
    }
  }
  return out;
}

Mat3 Transpose(const Mat3& a) {
  Mat3 out{};
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) out[r][c] = a[c][r];
  }
  return out;
}

// a = v diag(d) v^T for a symmetric a, by cyclic Jacobi rotations (a 3 x 3
// matrix converges in a handful of sweeps).
void SymmetricEigen(Mat3 a, Mat3& v, Vec3& d) {
  v = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
  const double scale = std::fabs(a[0][0]) + std::fabs(a[1][1]) + std::fabs(a[2][2]);
  for (int sweep = 0; sweep < 50; ++sweep) {
    const double off = a[0][1] * a[0][1] + a[0][2] * a[0][2] + a[1][2] * a[1][2];
    if (off <= 1e-30 * scale * scale) break;
    for (const auto& [p, q] : {std::pair<int, int>{0, 1}, {0, 2}, {1, 2}}) {
      if (a[p][q] == 0.0) continue;
      const double theta = (a[q][q] - a[p][p]) / (2.0 * a[p][q]);
      const double t = (theta >= 0 ? 1.0 : -1.0) / (std::fabs(theta) + std::sqrt(theta * theta + 1.0));
      const double c = 1.0 / std::sqrt(t * t + 1.0);
      const double s = t * c;
      for (int k = 0; k < 3; ++k) {
        const double kp = a[k][p], kq = a[k][q];
        a[k][p] = c * kp - s * kq;
        a[k][q] = s * kp + c * kq;
      }
      for (int k = 0; k < 3; ++k) {
        const double pk = a[p][k], qk = a[q][k];
        a[p][k] = c * pk - s * qk;
        a[q][k] = s * pk + c * qk;
      }
      for (int k = 0; k < 3; ++k) {
        const double kp = v[k][p], kq = v[k][q];
        v[k][p] = c * kp - s * kq;
        v[k][q] = s * kp + c * kq;
      }
    }
  }
  d = {a[0][0], a[1][1], a[2][2]};
}

// m = u diag(s) v^T, v a rotation, u orthogonal (a reflection when m mirrors).
void Decompose(const Mat3& m, Mat3& u, Vec3& s, Mat3& v) {
  Vec3 d{};
  SymmetricEigen(Multiply3(Transpose(m), m), v, d);
  if (Det(v) < 0) {
    for (int k = 0; k < 3; ++k) v[k][2] = -v[k][2];
  }
  Vec3 columns[3];
  for (int i = 0; i < 3; ++i) {
    s[i] = std::sqrt(std::max(d[i], 0.0));
    const Vec3 mv{Dot({m[0][0], m[0][1], m[0][2]}, Column(v, i)), Dot({m[1][0], m[1][1], m[1][2]}, Column(v, i)),
                  Dot({m[2][0], m[2][1], m[2][2]}, Column(v, i))};
    for (int k = 0; k < 3; ++k) columns[i][k] = mv[k] / s[i];
  }
  // Orthonormal again, largest singular value first, so that rounding in
  // the small ones cannot tilt the large ones.
  int order[3] = {0, 1, 2};
  std::sort(order, order + 3, [&](int a, int b) { return s[a] > s[b]; });
  Vec3& first = columns[order[0]];
  Vec3& second = columns[order[1]];
  Vec3& third = columns[order[2]];
  const double firstLength = std::sqrt(Dot(first, first));
  for (double& x : first) x /= firstLength;
  const double along = Dot(second, first);
  for (int k = 0; k < 3; ++k) second[k] -= along * first[k];
  const double secondLength = std::sqrt(Dot(second, second));
  for (double& x : second) x /= secondLength;
  const Vec3 normal = Cross(first, second);
  const double sign = Dot(normal, third) < 0 ? -1.0 : 1.0;
  for (int k = 0; k < 3; ++k) third[k] = sign * normal[k];
  for (int i = 0; i < 3; ++i) {
    for (int k = 0; k < 3; ++k) u[k][i] = columns[i][k];
  }
}

Matrix FromColumns(const Mat3& a, const float* t) {
  Matrix out = kIdentity;
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) out[c * 4 + r] = a[r][c];
    out[12 + r] = t ? t[r] : 0.0;
  }
  return out;
}

}  // namespace

Placement PlaceTransform(const float (&m)[3][3], const float (&t)[3]) {
  Placement placement;
  Mat3 a{};
  bool finite = std::isfinite(t[0]) && std::isfinite(t[1]) && std::isfinite(t[2]);
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) {
      a[r][c] = m[r][c];
      finite = finite && std::isfinite(a[r][c]);
    }
  }
  if (!finite) {
    placement.valid = false;
    placement.why = "transform with non-finite values";
    return placement;
  }
  const double lengths[3] = {std::sqrt(Dot(Column(a, 0), Column(a, 0))), std::sqrt(Dot(Column(a, 1), Column(a, 1))),
                             std::sqrt(Dot(Column(a, 2), Column(a, 2)))};
  if (!(lengths[0] > 1e-12 && lengths[1] > 1e-12 && lengths[2] > 1e-12) ||
      std::fabs(Det(a)) < 1e-12 * lengths[0] * lengths[1] * lengths[2]) {
    placement.valid = false;
    placement.why = "singular transform";
    return placement;
  }
  double shear = 0.0;
  for (int i = 0; i < 3; ++i) {
    for (int j = i + 1; j < 3; ++j) {
      shear = std::max(shear, std::fabs(Dot(Column(a, i), Column(a, j))) / (lengths[i] * lengths[j]));
    }
  }
  if (shear <= kExact) {
    placement.outer = placement.local = FromColumns(a, t);
    return placement;
  }
  Mat3 u{}, v{};
  Vec3 s{};
  Decompose(a, u, s, v);
  if (shear <= kNoise) {
    // The nearest rotation (the polar factor u v^T) with the columns' lengths.
    Mat3 rotation = Multiply3(u, Transpose(v));
    for (int r = 0; r < 3; ++r) {
      for (int c = 0; c < 3; ++c) rotation[r][c] *= lengths[c];
    }
    placement.outer = placement.local = FromColumns(rotation, t);
    return placement;
  }
  Mat3 scaled = u;
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) scaled[r][c] *= s[c];
  }
  placement.outer = FromColumns(scaled, t);
  placement.inner = FromColumns(Transpose(v), nullptr);
  placement.split = true;
  placement.local = Multiply(placement.outer, placement.inner);
  // A column far shorter than the others leaves its singular value to
  // rounding: such a decomposition is refused rather than written wrong.
  for (int c = 0; c < 3; ++c) {
    double error = 0.0;
    for (int r = 0; r < 3; ++r) {
      const double written = placement.local[c * 4 + r];
      error += std::isfinite(written) ? (written - a[r][c]) * (written - a[r][c]) : INFINITY;
    }
    if (!(std::sqrt(error) <= 1e-6 * lengths[c])) {
      placement = Placement();
      placement.valid = false;
      placement.why = "sheared transform too close to singular to write exactly";
      return placement;
    }
  }
  return placement;
}

}  // namespace qelt_gltf
