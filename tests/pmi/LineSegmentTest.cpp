/*
 * Checks a line segment that carries a reference direction, the building block for finding cell
 * borders around a framed text. Most tests run a table of named cases through one query and stream
 * the case name into the failure message, so a new case is one more row. The segments come from a
 * small factory whose reference direction defaults to x, which makes expected projections readable
 * straight from the coordinates. Results are pinned at tolerance edges, ties and degenerate input,
 * where a small change in rounding or comparison shows first. No state is shared between tests.
 */
#include "QELTVisualizationLineSegment.h"

#include <cmath>
#include <limits>

#include "support/TestSupport.h"

namespace {

using Segment = QELTVisualizationLineSegment;

Segment Make(double x0, double y0, double z0, double x1, double y1, double z1, double rx = 1.0, double ry = 0.0,
             double rz = 0.0) {
  return Segment(QELTPoint3D(x0, y0, z0), QELTPoint3D(x1, y1, z1), QELTVector(rx, ry, rz));
}

// EXPECT_DOUBLE_EQ allows four units in the last place, so rounding in the arithmetic passes but
// an error the size of the segment's own tolerance does not.
void ExpectPoint(const QELTPoint3D& actual, double x, double y, double z, const char* what) {
  EXPECT_DOUBLE_EQ(actual[0], x) << what;
  EXPECT_DOUBLE_EQ(actual[1], y) << what;
  EXPECT_DOUBLE_EQ(actual[2], z) << what;
}

// The ordering keys are the start points projected on the left operand's
// (normalised) reference direction; `==` and `<=` are tolerant, `<` and `>`
// exact.
TEST(LineSegmentOrdering, ComparesStartKeysWithTheDeliberateMixOfTolerances) {
  struct Case {
    const char* name;
    double own, other;  // x of the two start points
    double referenceX;  // reference direction (referenceX, 0, 0)
    bool equal, less, lessEqual, greater;
  };
  // Keys 0.00005 apart count as equal and keys 0.0002 apart do not, which brackets the tolerance.
  // The row with reference 4 shows why normalising matters: raw projections would be 4 and 4.0002,
  // too far apart to be equal, while the normalised keys stay 0.00005 apart. With reference -1 the
  // keys of 1 and 2 become -1 and -2, so the first is the greater.
  constexpr Case kCases[] = {
      {"other within tolerance above", 1.0, 1.00005, 1.0, true, true, true, false},
      {"other within tolerance below", 1.00005, 1.0, 1.0, true, false, true, true},
      {"identical keys", 3.0, 3.0, 1.0, true, false, true, false},
      {"clearly less", 1.0, 2.0, 1.0, false, true, true, false},
      {"clearly greater", 2.0, 1.0, 1.0, false, false, false, true},
      {"just beyond tolerance above", 1.0, 1.0002, 1.0, false, true, true, false},
      {"reference is normalised", 1.0, 1.00005, 4.0, true, true, true, false},
      {"reversed reference flips the order", 1.0, 2.0, -1.0, false, false, false, true},
  };
  for (const Case& c : kCases) {
    // Ends far apart so that only the start points can matter.
    const Segment own = Make(c.own, 0, 0, -50, 7, 0, c.referenceX);
    // Both operands get the same reference direction, so these rows do not depend on whose
    // direction the operator uses.
    const Segment other = Make(c.other, 0, 0, 90, -3, 0, c.referenceX);
    EXPECT_EQ(own == other, c.equal) << "case " << c.name;
    EXPECT_EQ(own < other, c.less) << "case " << c.name;
    EXPECT_EQ(own <= other, c.lessEqual) << "case " << c.name;
    EXPECT_EQ(own > other, c.greater) << "case " << c.name;
  }
}

// With mixed reference directions the order is not antisymmetric, so a list is only sortable when
// its segments share one direction.
TEST(LineSegmentOrdering, ProjectsBothKeysOnTheLeftOperandsReference) {
  const Segment alongX = Make(0, 5, 0, 0, 6, 0, 1, 0, 0);
  const Segment alongY = Make(3, 0, 0, 3, 1, 0, 0, 1, 0);
  // Along x: 0 against 3. Along y: 0 against 5. Each is "less" than the other.
  EXPECT_TRUE(alongX < alongY);
  EXPECT_TRUE(alongY < alongX);
  EXPECT_FALSE(alongX > alongY);
  EXPECT_FALSE(alongY > alongX);
}

TEST(LineSegmentDistances, EndPointDistancesAndClosestPoint) {
  const Segment segment = Make(0, 0, 0, 4, 0, 0);
  // Minus one is no possible distance, so an output that is never written fails the test.
  float nearer = -1, farther = -1;
  segment.GetEndPointDistances(QELTPoint3D(3, 0, 0), nearer, farther);  // 3 from start, 1 from end
  EXPECT_FLOAT_EQ(nearer, 1.0f);
  EXPECT_FLOAT_EQ(farther, 3.0f);
  // The outputs are ordered by size and not by end: from x = 1 the start is the near one, from x =
  // 3 the end was, and both give 1 and 3.
  segment.GetEndPointDistances(QELTPoint3D(1, 0, 0), nearer, farther);
  EXPECT_FLOAT_EQ(nearer, 1.0f);
  EXPECT_FLOAT_EQ(farther, 3.0f);

  // The distance goes to the nearer end point, not to the line: this point lies on the segment,
  // yet the answer is 1 and not 0.
  EXPECT_FLOAT_EQ(segment.GetClosestPointDistance(QELTPoint3D(3, 0, 0)), 1.0f);
  EXPECT_FLOAT_EQ(segment.GetClosestPointDistance(QELTPoint3D(-2, 0, 0)), 2.0f);

  ExpectPoint(segment.GetClosestPoint(QELTPoint3D(1, 5, 0)), 0, 0, 0, "nearer the start");
  // The start is chosen only when it is strictly nearer. Here both ends are sqrt(29) away, so the
  // end wins.
  ExpectPoint(segment.GetClosestPoint(QELTPoint3D(2, 5, 0)), 4, 0, 0, "equidistant gives the end");
  // Nearer the start in double precision, a tie once rounded to float: the end.
  ExpectPoint(segment.GetClosestPoint(QELTPoint3D(2 - 1e-9, 5, 0)), 4, 0, 0, "float tie gives the end");
}

TEST(LineSegmentDistances, LengthMidPointAndPoints) {
  Segment segment = Make(1, 2, 3, 4, 6, 3);
  EXPECT_FLOAT_EQ(segment.GetLineLength(), 5.0f);
  ExpectPoint(segment.GetMidPoint(), 2.5, 4, 3, "midpoint");
  QELTPoint3D start, end;
  segment.GetPoints(start, end);
  ExpectPoint(start, 1, 2, 3, "start");
  ExpectPoint(end, 4, 6, 3, "end");
  const Segment tenth = Make(0, 0, 0, 0.1, 0, 0);
  // Exact comparison: the length must equal the double 0.1 rounded once to float.
  EXPECT_EQ(tenth.GetLineLength(), static_cast<float>(0.1));
}

// The nearest of start, midpoint and end is picked first, then the offset from it is split into a
// part along the reference direction and a part along the line. For (1, 12) the end (0, 10) is
// nearest, which gives 1 and 2.
TEST(LineSegmentMargins, MeasureFromTheNearestCharacteristicPoint) {
  struct Case {
    const char* name;
    double px, py;
    float alongReference, alongLine;
  };
  // Segment (0,0,0)-(0,10,0), reference direction x.
  constexpr Case kCases[] = {
      {"near the start", 2, 1, 2, 1},
      {"below the start, offsets are absolute", -2, -1, 2, 1},
      {"on the perpendicular bisector: the midpoint", 3, 5, 3, 0},
      {"beyond the end", 1, 12, 1, 2},
      {"midpoint and end tie: the midpoint", 1, 7.5, 1, 2.5},
      {"midpoint and start tie: the midpoint", 1, 2.5, 1, 2.5},
  };
  const Segment segment = Make(0, 0, 0, 0, 10, 0);
  for (const Case& c : kCases) {
    float alongReference = -1, alongLine = -1;
    segment.GetMargins(QELTPoint3D(c.px, c.py, 0), alongReference, alongLine);
    EXPECT_FLOAT_EQ(alongReference, c.alongReference) << "case " << c.name;
    EXPECT_FLOAT_EQ(alongLine, c.alongLine) << "case " << c.name;
  }
}

// GetResolvedPoint moves the nearer end by the full margin on every axis
// where the direction has a component beyond the tolerance.
TEST(LineSegmentResolvedPoint, MovesTheNearerEndPerAxis) {
  struct Case {
    const char* name;
    double start[3], end[3], reference[3], point[3];
    float alongReference, alongLine;
    double expected[3];
  };
  // In the first row the start (10, 0, 0) is nearer to the point and moves by 2 in x and 1 in y.
  // The diagonal row gives 3 on both axes, where scaling by the unit direction would give about
  // 2.12. In the last row the end is nearer and the line runs towards negative y, so the line
  // margin is subtracted: 0 - 1 = -1.
  constexpr Case kCases[] = {
      {"border along y", {10, 0, 0}, {10, 10, 0}, {1, 0, 0}, {2, 1, 0}, 2, 1, {12, 1, 0}},
      {"component within tolerance is ignored", {5, 5, 5}, {5, 5, 15}, {0.00005, -1, 0}, {5, 5, 5}, 2, 0, {5, 3, 5}},
      {"diagonal reference: full margin on both axes", {0, 0, 0}, {0, 0, 4}, {1, 1, 0}, {0, 0, 0}, 3, 0, {3, 3, 0}},
      {"border drawn downwards moves down", {10, 10, 0}, {10, 0, 0}, {1, 0, 0}, {2, 1, 0}, 2, 1, {12, -1, 0}},
  };
  for (const Case& c : kCases) {
    const Segment segment(QELTPoint3D(c.start[0], c.start[1], c.start[2]), QELTPoint3D(c.end[0], c.end[1], c.end[2]),
                          QELTVector(c.reference[0], c.reference[1], c.reference[2]));
    const QELTPoint3D resolved =
        segment.GetResolvedPoint(QELTPoint3D(c.point[0], c.point[1], c.point[2]), c.alongReference, c.alongLine);
    ExpectPoint(resolved, c.expected[0], c.expected[1], c.expected[2], c.name);
  }
}

// An edge must be as long as the reference length or half as long, and the point's height must
// fall strictly between the two ends. Length 5 therefore passes against 5 and 10 but not 7, and
// heights 0 and 5 are rejected as end points.
TEST(LineSegmentBorder, IsCellEdgeChecksLengthAndSpan) {
  struct Case {
    const char* name;
    bool reversed;
    double pointHeight;
    float referenceLength;
    bool expected;
  };
  // Segment of length 5 along y at x = 0; the point lies at x = 1.
  constexpr Case kCases[] = {
      {"same length", false, 2, 5.0f, true},
      {"half the reference", false, 2, 10.0f, true},
      {"within tolerance", false, 2, 5.00005f, true},
      {"other length", false, 2, 7.0f, false},
      {"drawn the other way", true, 2, 5.0f, true},
      {"height at the end point", false, 5, 5.0f, false},
      {"height at the start point", false, 0, 5.0f, false},
      {"height beyond the segment", false, 6, 5.0f, false},
  };
  for (const Case& c : kCases) {
    const Segment segment = c.reversed ? Make(0, 5, 0, 0, 0, 0) : Make(0, 0, 0, 0, 5, 0);
    EXPECT_EQ(segment.IsCellEdge(QELTPoint3D(1, c.pointHeight, 0), c.referenceLength), c.expected) << "case " << c.name;
  }
}

// The right angle is the double nearest to 1.5707964, about 7.3e-8 above pi/2.
TEST(LineSegmentBorder, IsOrthogonalComparesAgainst1_5707964) {
  const double halfPi = std::acos(0.0);
  struct Case {
    const char* name;
    double angle;
    bool expected;
  };
  // The last two rows tell the constant from pi/2 with a tolerance of 1e-4. Subtracting 0.00009996
  // leaves a gap of about 0.00010003 to 1.5707964, just outside; adding 0.00010005 leaves about
  // 0.00009998, just inside.
  const Case kCases[] = {
      {"perpendicular", halfPi, true},
      {"parallel", 0.0, false},
      {"antiparallel", 2 * halfPi, false},
      {"within tolerance of pi/2 but not of 1.5707964", halfPi - 0.00009996, false},
      {"beyond tolerance of pi/2 but within it of 1.5707964", halfPi + 0.00010005, true},
  };
  Segment segment = Make(0, 0, 0, 3, 0, 0);
  for (const Case& c : kCases) {
    EXPECT_EQ(segment.IsOrthogonal(QELTVector(std::cos(c.angle), std::sin(c.angle), 0)), c.expected)
        << "case " << c.name;
  }
  // A zero vector has no angle to the line, and neither has a segment of zero length, so both must
  // answer false.
  EXPECT_FALSE(segment.IsOrthogonal(QELTVector(0, 0, 0))) << "zero vector";
  Segment point = Make(1, 1, 1, 1, 1, 1);
  EXPECT_FALSE(point.IsOrthogonal(QELTVector(0, 1, 0))) << "segment of two equal points";
}

TEST(LineSegmentValue, DefaultCopyAndAssignment) {
  const double big = std::numeric_limits<double>::max();
  Segment placeholder;
  QELTPoint3D start, end;
  placeholder.GetPoints(start, end);
  ExpectPoint(start, big, big, big, "default start");
  ExpectPoint(end, big, big, big, "default end");

  Segment original = Make(1, 2, 3, 1, 7, 3);
  Segment copy(original);
  copy.GetPoints(start, end);
  ExpectPoint(start, 1, 2, 3, "copy start");
  ExpectPoint(end, 1, 7, 3, "copy end");
  EXPECT_TRUE(copy.IsOrthogonal(QELTVector(1, 0, 0))) << "copied line direction";

  placeholder = original;
  placeholder.GetPoints(start, end);
  ExpectPoint(end, 1, 7, 3, "assigned end");
  // The comparison projects on the left operand's reference direction, so 1 < 2 holds here only if
  // the assignment carried that direction over along with the points.
  EXPECT_TRUE(placeholder < Make(2, 0, 0, 2, 1, 0)) << "assigned reference direction";

  Segment& self = original;
  original = self;
  original.GetPoints(start, end);
  ExpectPoint(start, 1, 2, 3, "self-assigned start");
  EXPECT_FLOAT_EQ(original.GetLineLength(), 5.0f);
}

}  // namespace
