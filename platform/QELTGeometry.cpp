/*
 * Implements points and vectors in double and single precision on top of three shared templates
 * for dot product, distance and angle. Each template computes in the precision of its arguments,
 * so the float classes never widen to double. Both AngleTo methods pass a dot product and a
 * product of lengths to ClampedAcos.
 */
#include "QELTGeometry.h"

#include <cmath>
#include <limits>

namespace {

template <typename Real>
Real Dot3(const Real* a, const Real* b) {
  return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

// Distance between two points, in the precision of their coordinates.
template <typename Real>
Real Distance3(const Real* a, const Real* b) {
  const Real d[3] = {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
  return std::sqrt(Dot3(d, d));
}

// Angle from a dot product and the product of both lengths, between 0 and pi without a sign. For
// (1,0,0) and (0,2,0) that is acos(0 / 2), or pi/2.
template <typename Real>
Real ClampedAcos(Real dot, Real lengthProduct) {
  // The negated test also catches a NaN product, which `lengthProduct <= 0` would let through.
  if (!(lengthProduct > Real(0))) return std::numeric_limits<Real>::quiet_NaN();
  Real cosine = dot / lengthProduct;
  // Rounding can push the cosine of parallel vectors just past 1, where acos would return NaN
  // instead of 0.
  if (cosine > Real(1)) cosine = Real(1);
  if (cosine < Real(-1)) cosine = Real(-1);
  return std::acos(cosine);
}

}  // namespace

QELTPoint::QELTPoint() : m_xyz{0.0, 0.0, 0.0} {}
QELTPoint::QELTPoint(double x, double y, double z) : m_xyz{x, y, z} {}
QELTPoint::~QELTPoint() = default;

double QELTPoint::DistanceTo(const QELTPoint& other) const { return Distance3(m_xyz, other.m_xyz); }

QELTPoint3D::QELTPoint3D() = default;
QELTPoint3D::QELTPoint3D(double x, double y, double z) : QELTPoint(x, y, z) {}
QELTPoint3D::~QELTPoint3D() = default;

QELTVector QELTPoint3D::operator-(const QELTPoint3D& other) const {
  return QELTVector(m_xyz[0] - other.m_xyz[0], m_xyz[1] - other.m_xyz[1], m_xyz[2] - other.m_xyz[2]);
}

QELTVector::QELTVector() : m_xyz{0.0, 0.0, 0.0} {}
QELTVector::QELTVector(double x, double y, double z) : m_xyz{x, y, z} {}
QELTVector::~QELTVector() = default;

double QELTVector::operator*(const QELTVector& other) const { return Dot3(m_xyz, other.m_xyz); }

double QELTVector::Length() const { return std::sqrt(*this * *this); }

void QELTVector::Normalize() {
  const double length = Length();
  // Length squares the components, so (1e200, 0, 0) has an infinite length and ends up as the zero
  // vector, although its components are finite.
  if (length > 0.0 && std::isfinite(length)) {
    for (double& c : m_xyz) c /= length;
  } else {
    m_xyz[0] = m_xyz[1] = m_xyz[2] = 0.0;
  }
}

double QELTVector::AngleTo(const QELTVector& other) const {
  return ClampedAcos(*this * other, Length() * other.Length());
}

QELTPointf::QELTPointf() : m_xyz{0.0f, 0.0f, 0.0f} {}
QELTPointf::QELTPointf(float x, float y, float z) : m_xyz{x, y, z} {}
QELTPointf::~QELTPointf() = default;

float QELTPointf::DistanceTo(const QELTPointf& other) const { return Distance3(m_xyz, other.m_xyz); }

QELTVectorf::QELTVectorf() : m_xyz{0.0f, 0.0f, 0.0f} {}
QELTVectorf::QELTVectorf(float x, float y, float z) : m_xyz{x, y, z} {}
QELTVectorf::~QELTVectorf() = default;

bool QELTVectorf::operator==(const QELTVectorf& other) const {
  return m_xyz[0] == other.m_xyz[0] && m_xyz[1] == other.m_xyz[1] && m_xyz[2] == other.m_xyz[2];
}

// Swapping the operands flips the sign: x ^ y gives z, y ^ x gives -z. In C++ ^ binds more loosely
// than ==, so comparing a cross product needs parentheses around it.
QELTVectorf QELTVectorf::operator^(const QELTVectorf& other) const {
  return QELTVectorf(m_xyz[1] * other.m_xyz[2] - m_xyz[2] * other.m_xyz[1],
                     m_xyz[2] * other.m_xyz[0] - m_xyz[0] * other.m_xyz[2],
                     m_xyz[0] * other.m_xyz[1] - m_xyz[1] * other.m_xyz[0]);
}

float QELTVectorf::Length() const { return std::sqrt(Dot3(m_xyz, m_xyz)); }

float QELTVectorf::AngleTo(const QELTVectorf& other) const {
  return ClampedAcos(Dot3(m_xyz, other.m_xyz), Length() * other.Length());
}
