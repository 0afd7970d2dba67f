/*
 * Models a straight segment by its two end points, its line direction and a reference direction,
 * both normalized on construction. Comparisons rank segments by how far their start points lie
 * along the left operand's reference direction. The margin methods measure a point along the two
 * directions, while GetResolvedPoint works the other way and steps from the nearer end by given
 * margins.
 */
#include "QELTVisualizationLineSegment.h"

#include <cmath>
#include <limits>

namespace {

// A point read as a position vector from the origin.
QELTVector AsVector(const QELTPoint3D& point) { return QELTVector(point[0], point[1], point[2]); }

// The angle that counts as a right angle. It is the double nearest to the
// decimal 1.5707964 (slightly above pi/2), kept as the toolkit has always
// compared it.
constexpr double kRightAngle = 1.5707964;

}  // namespace

// One absolute tolerance serves lengths, projections, direction components and angles in radians,
// so changing it affects all of these tests.
const double QELTVisualizationLineSegment::QELT_VIS_LINE_SEG_TOL = 0.0001;

// The end point and reference direction copy members initialized earlier, so the class must
// declare the start point and line direction before them.
QELTVisualizationLineSegment::QELTVisualizationLineSegment()
    : m_startPoint(std::numeric_limits<double>::max(), std::numeric_limits<double>::max(),
                   std::numeric_limits<double>::max()),
      m_endPoint(m_startPoint),
      m_lineDirection(std::numeric_limits<double>::max(), std::numeric_limits<double>::max(),
                      std::numeric_limits<double>::max()),
      m_referenceDirection(m_lineDirection) {
  m_lineDirection.Normalize();
  m_referenceDirection.Normalize();
}

// The line direction runs from start to end: (1,2,0) to (4,6,0) gives (3,4,0), normalized to
// (0.6,0.8,0). The reference may have any nonzero length.
QELTVisualizationLineSegment::QELTVisualizationLineSegment(const QELTPoint3D& start, const QELTPoint3D& end,
                                                           const QELTVector& reference)
    : m_startPoint(start),
      m_endPoint(end),
      m_lineDirection(end[0] - start[0], end[1] - start[1], end[2] - start[2]),
      m_referenceDirection(reference) {
  m_lineDirection.Normalize();
  m_referenceDirection.Normalize();
}

QELTVisualizationLineSegment::QELTVisualizationLineSegment(const QELTVisualizationLineSegment& other) = default;

QELTVisualizationLineSegment& QELTVisualizationLineSegment::operator=(const QELTVisualizationLineSegment& other) {
  if (this != &other) {
    m_startPoint = other.m_startPoint;
    m_endPoint = other.m_endPoint;
    m_lineDirection = other.m_lineDirection;
    m_referenceDirection = other.m_referenceDirection;
  }
  return *this;
}

QELTVisualizationLineSegment::~QELTVisualizationLineSegment() = default;

// Both start points are projected on this segment's reference direction; the other segment's is
// ignored, so swapping the operands can change the result when the directions differ. With
// reference (0,1,0), starts (0,5,0) and (3,7,0) give 5 and 7.
void QELTVisualizationLineSegment::GetOperands(const QELTVisualizationLineSegment& other, double& own,
                                               double& others) const {
  own = AsVector(m_startPoint) * m_referenceDirection;
  others = AsVector(other.m_startPoint) * m_referenceDirection;
}

// Equal means level along the reference direction, not the same end points. It is not transitive:
// 0 equals 0.00008 and that equals 0.00016, but 0 does not equal 0.00016.
bool QELTVisualizationLineSegment::operator==(const QELTVisualizationLineSegment& other) const {
  double own = 0.0, others = 0.0;
  GetOperands(other, own, others);
  return Gk_Func::equal(own, others, QELT_VIS_LINE_SEG_TOL);
}

// `<` and `>` are exact on purpose while `==` and `<=` are tolerant: the
// frame sort partitions with `<=` and orders pairs with `>`.
bool QELTVisualizationLineSegment::operator<(const QELTVisualizationLineSegment& other) const {
  double own = 0.0, others = 0.0;
  GetOperands(other, own, others);
  return own < others;
}

// Overlaps with `>` inside the tolerance: for projections 5.00005 and 5 both hold.
bool QELTVisualizationLineSegment::operator<=(const QELTVisualizationLineSegment& other) const {
  double own = 0.0, others = 0.0;
  GetOperands(other, own, others);
  return Gk_Func::lesseq(own, others, QELT_VIS_LINE_SEG_TOL);
}

bool QELTVisualizationLineSegment::operator>(const QELTVisualizationLineSegment& other) const {
  double own = 0.0, others = 0.0;
  GetOperands(other, own, others);
  return own > others;
}

// Distances are compared as floats, and a tie returns the end point.
QELTPoint3D QELTVisualizationLineSegment::GetClosestPoint(const QELTPoint3D& point) const {
  const float toStart = static_cast<float>(m_startPoint.DistanceTo(point));
  const float toEnd = static_cast<float>(m_endPoint.DistanceTo(point));
  return toStart < toEnd ? m_startPoint : m_endPoint;
}

float QELTVisualizationLineSegment::GetClosestPointDistance(const QELTPoint3D& point) const {
  const double toStart = m_startPoint.DistanceTo(point);
  const double toEnd = m_endPoint.DistanceTo(point);
  return static_cast<float>(toEnd > toStart ? toStart : toEnd);
}

void QELTVisualizationLineSegment::GetEndPointDistances(const QELTPoint3D& point, float& nearer, float& farther) const {
  const double toStart = m_startPoint.DistanceTo(point);
  const double toEnd = m_endPoint.DistanceTo(point);
  nearer = static_cast<float>(toStart);
  farther = static_cast<float>(toEnd);
  if (toStart > toEnd) {
    nearer = static_cast<float>(toEnd);
    farther = static_cast<float>(toStart);
  }
}

float QELTVisualizationLineSegment::GetLineLength() const {
  return static_cast<float>(m_startPoint.DistanceTo(m_endPoint));
}

// Measures from the midpoint unless an end is strictly closer. For (0,0,0) to (10,0,0) with
// reference (0,1,0), point (9,2,0) is closer to the end; the offset (-1,2,0) gives 2 along the
// reference and 1 along the line.
void QELTVisualizationLineSegment::GetMargins(const QELTPoint3D& point, float& alongReference, float& alongLine) const {
  const QELTPoint3D midPoint = GetMidPoint();
  const double toStart = m_startPoint.DistanceTo(point);
  const double toEnd = m_endPoint.DistanceTo(point);
  const double toMid = midPoint.DistanceTo(point);
  const QELTPoint3D& reference = toMid > toEnd ? m_endPoint : (toMid > toStart ? m_startPoint : midPoint);
  const QELTVector offset = point - reference;
  alongReference = static_cast<float>(std::fabs(offset * m_referenceDirection));
  alongLine = static_cast<float>(std::fabs(offset * m_lineDirection));
}

QELTPoint3D QELTVisualizationLineSegment::GetMidPoint() const {
  return QELTPoint3D((m_startPoint[0] + m_endPoint[0]) * 0.5, (m_startPoint[1] + m_endPoint[1]) * 0.5,
                     (m_startPoint[2] + m_endPoint[2]) * 0.5);
}

void QELTVisualizationLineSegment::GetPoints(QELTPoint3D& start, QELTPoint3D& end) {
  start = m_startPoint;
  end = m_endPoint;
}

// The given point only selects an end; the result is that end shifted by both margins.
QELTPoint3D QELTVisualizationLineSegment::GetResolvedPoint(const QELTPoint3D& point, float alongReference,
                                                           float alongLine) const {
  QELTPoint3D resolved = GetClosestPoint(point);
  resolved = ResolvePointToMargin(resolved, m_referenceDirection, alongReference);
  resolved = ResolvePointToMargin(resolved, m_lineDirection, alongLine);
  return resolved;
}

// The length must match the reference length or half of it, so 10 accepts 10 or 5. The point must
// also project strictly between the ends; one level with an end fails.
bool QELTVisualizationLineSegment::IsCellEdge(const QELTPoint3D& point, float referenceLength) const {
  const double length = static_cast<double>(GetLineLength());
  const double halfLength = static_cast<double>(referenceLength * 0.5f);
  if (!Gk_Func::equal(length, static_cast<double>(referenceLength), QELT_VIS_LINE_SEG_TOL) &&
      !Gk_Func::equal(length, halfLength, QELT_VIS_LINE_SEG_TOL)) {
    return false;
  }
  const double height = AsVector(point) * m_lineDirection;
  const double startHeight = AsVector(m_startPoint) * m_lineDirection;
  const double endHeight = AsVector(m_endPoint) * m_lineDirection;
  return (startHeight < height && height < endHeight) || (endHeight < height && height < startHeight);
}

// The tolerance far exceeds the gap between kRightAngle and pi/2.
bool QELTVisualizationLineSegment::IsOrthogonal(const QELTVector& vector) {
  return Gk_Func::equal(m_lineDirection.AngleTo(vector), kRightAngle, QELT_VIS_LINE_SEG_TOL);
}

// Measured from the origin, unlike GetMargins, which measures from a point on the segment.
float QELTVisualizationLineSegment::GetDirectionalMargin(const QELTPoint3D& point) const {
  return static_cast<float>(std::fabs(AsVector(point) * m_referenceDirection));
}

float QELTVisualizationLineSegment::GetOrthogonalMargin(const QELTPoint3D& point) const {
  return static_cast<float>(std::fabs(AsVector(point) * m_lineDirection));
}

// Only the sign of each component counts: direction (0.6,-0.8,0) with margin 2 moves the origin to
// (2,-2,0).
QELTPoint3D QELTVisualizationLineSegment::ResolvePointToMargin(const QELTPoint3D& point, QELTVector vector,
                                                               float margin) const {
  QELTPoint3D moved = point;
  for (int axis = 0; axis < 3; ++axis) {
    // Without this skip, a rounding residue such as 0.00001 would shift the axis by the whole
    // margin.
    if (Gk_Func::equal(vector[axis], 0.0, QELT_VIS_LINE_SEG_TOL)) continue;
    if (vector[axis] > 0.0) {
      moved[axis] += static_cast<double>(margin);
    } else if (vector[axis] < 0.0) {
      moved[axis] -= static_cast<double>(margin);
    }
  }
  return moved;
}
