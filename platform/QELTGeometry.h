#ifndef QELT_GEOMETRY_H
#define QELT_GEOMETRY_H

#include "QELTBaseExport.h"

class QELTVector;

// A position in double precision.
class QELT_BASE_API QELTPoint {
 public:
  QELTPoint();
  QELTPoint(double x, double y, double z);
  virtual ~QELTPoint();

  double operator[](int index) const { return m_xyz[index]; }
  double& operator[](int index) { return m_xyz[index]; }
  double DistanceTo(const QELTPoint& other) const;

 protected:
  double m_xyz[3];
};

// A model-space point; the difference of two points is a vector.
class QELT_BASE_API QELTPoint3D : public QELTPoint {
 public:
  QELTPoint3D();
  QELTPoint3D(double x, double y, double z);
  ~QELTPoint3D() override;

  QELTVector operator-(const QELTPoint3D& other) const;
};

// A direction or displacement in double precision.
class QELT_BASE_API QELTVector {
 public:
  QELTVector();
  QELTVector(double x, double y, double z);
  virtual ~QELTVector();

  double operator[](int index) const { return m_xyz[index]; }
  double& operator[](int index) { return m_xyz[index]; }
  // Dot product.
  double operator*(const QELTVector& other) const;
  double Length() const;
  // Divides by the length when it is positive and finite; otherwise the
  // vector becomes (0, 0, 0).
  void Normalize();
  // Angle to `other` in radians: acos of the cosine clamped to [-1, 1]; NaN
  // when either vector has length 0.
  double AngleTo(const QELTVector& other) const;

 private:
  double m_xyz[3];
};

// A position in single precision.
class QELT_BASE_API QELTPointf {
 public:
  QELTPointf();
  QELTPointf(float x, float y, float z);
  virtual ~QELTPointf();

  float operator[](int index) const { return m_xyz[index]; }
  float DistanceTo(const QELTPointf& other) const;

 private:
  float m_xyz[3];
};

// A direction in single precision.
class QELT_BASE_API QELTVectorf {
 public:
  QELTVectorf();
  QELTVectorf(float x, float y, float z);
  virtual ~QELTVectorf();

  float operator[](int index) const { return m_xyz[index]; }
  // Exact component-wise equality.
  bool operator==(const QELTVectorf& other) const;
  // Cross product.
  QELTVectorf operator^(const QELTVectorf& other) const;
  float Length() const;
  // Angle in radians, as QELTVector::AngleTo but in single precision.
  float AngleTo(const QELTVectorf& other) const;

 private:
  float m_xyz[3];
};

#endif  // QELT_GEOMETRY_H
