#ifndef QELT_VISUALIZATION_LINE_SEGMENT_H
#define QELT_VISUALIZATION_LINE_SEGMENT_H

#include "QELTBase.h"
#include "QELTVisualizationExport.h"

// A straight segment of model space with its unit line direction and a unit
// reference direction chosen by its creator (for annotation frames, the
// reading direction of the text). A plain value: copied, never counted.
//
// Geometry is computed in double precision; results declared as float are
// rounded at the end. Tolerant comparisons use the segment tolerance 0.0001.
class QELT_VIS_API QELTVisualizationLineSegment {
 public:
  // A placeholder: both points at the largest finite double in every
  // coordinate, both directions normalised from that same value.
  QELTVisualizationLineSegment();
  // The segment from `start` to `end`. The line direction is the normalised
  // end - start (a segment of two equal points gets what normalising a zero
  // vector gives); the reference direction is `reference` normalised.
  QELTVisualizationLineSegment(const QELTPoint3D& start, const QELTPoint3D& end, const QELTVector& reference);
  QELTVisualizationLineSegment(const QELTVisualizationLineSegment& other);
  QELTVisualizationLineSegment& operator=(const QELTVisualizationLineSegment& other);
  virtual ~QELTVisualizationLineSegment();

  // Order along this segment's reference direction: both start points are
  // projected on the reference direction of the left operand. `==` and `<=`
  // hold within the segment tolerance, `<` and `>` are exact, so for keys
  // closer than the tolerance `<=` and `>` can both hold.
  bool operator==(const QELTVisualizationLineSegment& other) const;
  bool operator<(const QELTVisualizationLineSegment& other) const;
  bool operator<=(const QELTVisualizationLineSegment& other) const;
  bool operator>(const QELTVisualizationLineSegment& other) const;

  // The end point nearer to `point` (compared after rounding both distances
  // to float); a tie gives the end point.
  QELTPoint3D GetClosestPoint(const QELTPoint3D& point) const;
  // The smaller of the two end point distances to `point`, as float.
  float GetClosestPointDistance(const QELTPoint3D& point) const;
  // The two end point distances to `point`, smaller first; which end is the
  // nearer one is not reported.
  void GetEndPointDistances(const QELTPoint3D& point, float& nearer, float& farther) const;
  // Distance from start to end, as float.
  float GetLineLength() const;
  // How far `point` lies from the nearest of start, end and midpoint (a tie
  // goes to the midpoint), as absolute distances along the reference
  // direction and along the line direction.
  void GetMargins(const QELTPoint3D& point, float& alongReference, float& alongLine) const;
  QELTPoint3D GetMidPoint() const;
  // Copies of the two end points.
  void GetPoints(QELTPoint3D& start, QELTPoint3D& end);
  // The end point nearer to `point`, moved by `alongReference` along the
  // reference direction and then by `alongLine` along the line direction.
  // Each move adds the full margin on every coordinate axis on which the
  // direction has a component beyond the tolerance, with that component's
  // sign, so it is a true move along the direction only for axis directions.
  QELTPoint3D GetResolvedPoint(const QELTPoint3D& point, float alongReference, float alongLine) const;
  // True when this segment can be a border of a cell whose first border has
  // length `referenceLength` and whose text is anchored at `point`: its
  // length equals referenceLength or half of it within the tolerance, and
  // the projection of `point` on the line direction lies strictly between
  // those of its two ends.
  bool IsCellEdge(const QELTPoint3D& point, float referenceLength) const;
  // True when the angle from the line direction to `vector` is within the
  // tolerance of 1.5707964 radians (false when either has length 0).
  bool IsOrthogonal(const QELTVector& vector);

 private:
  static const double QELT_VIS_LINE_SEG_TOL;

  void GetOperands(const QELTVisualizationLineSegment& other, double& own, double& others) const;
  float GetDirectionalMargin(const QELTPoint3D& point) const;
  float GetOrthogonalMargin(const QELTPoint3D& point) const;
  QELTPoint3D ResolvePointToMargin(const QELTPoint3D& point, QELTVector vector, float margin) const;

  QELTPoint3D m_startPoint;
  QELTPoint3D m_endPoint;
  QELTVector m_lineDirection;
  QELTVector m_referenceDirection;
};

#endif  // QELT_VISUALIZATION_LINE_SEGMENT_H
