#ifndef QELT_DEFAULT_VISUALIZATION_POINTS_H
#define QELT_DEFAULT_VISUALIZATION_POINTS_H

#include "QELTBase.h"
#include "QELTVisualizationColor.h"
#include "QELTVisualizationExport.h"
#include "QELTVisualizationHandle.h"
#include "QELTVisualizationPoints.h"

class QELTVisualizationEntityID;

// Point set that producers fill. It holds one reference to its points array
// and to its color and copies its indices. Its entity identifier is only
// referred to, never counted: the caller keeps it alive and releases it.
class QELT_VIS_API QELTDefaultVisualizationPoints : public QELTVisualizationPoints {
 public:
  QELTDefaultVisualizationPoints();
  // Lets go of everything RemovePoints lets go of; the entity identifier is
  // not touched.
  ~QELTDefaultVisualizationPoints() override;
  // Copying would give two point sets one uncounted reference to the array.
  QELTDefaultVisualizationPoints(const QELTDefaultVisualizationPoints&) = delete;
  QELTDefaultVisualizationPoints& operator=(const QELTDefaultVisualizationPoints&) = delete;

  // Writes QELTVisualizationData::QELT_VIS_DATA_POINTS; QELT_S_OK.
  QELTResult GetType(QELTString& type) override;
  QELTResult GetEntityID(QELTVisualizationEntityID*& id) override;
  QELTResult GetPID(QELTString& pid) const override;
  QELTResult GetPoints(QELTVisualizationPointsArray*& points) const override;
  QELTResult GetPointData(const int*& indices, int& count, QELTVisualizationColor*& color,
                          QELTVisualizationMarkerStyle& style) const override;
  QELTResult GetMarkerStyle(QELTVisualizationMarkerStyle& style) const override;

  // Refers to `id` without counting it. QELT_E_INVALID_ARGUMENT for null
  // (nothing changes).
  virtual QELTResult SetEntityID(QELTVisualizationEntityID* id);
  // Replaces everything but marker style and PID: holds `points` (the array
  // already held stays held), stores a copy of indices[0 .. count-1] (none for
  // count <= 0, when `indices` may be null), holds `color` or, for null, a new
  // default color, and refers to `id` (null forgets an earlier identifier).
  // QELT_E_INVALID_ARGUMENT for null points, or a null block with count > 0;
  // QELT_E_FAIL when the index storage cannot grow. Nothing changes on failure.
  virtual QELTResult SetPoints(QELTVisualizationPointsArray* points, const int* indices, int count,
                               QELTVisualizationColor* color, QELTVisualizationEntityID* id);
  // The five-argument SetPoints with no index.
  virtual QELTResult SetPoints(QELTVisualizationPointsArray* points, QELTVisualizationColor* color,
                               QELTVisualizationEntityID* id);
  // Holds `color` in place of the previous one. QELT_E_INVALID_ARGUMENT for
  // null (nothing changes).
  virtual QELTResult SetPointsColor(QELTVisualizationColor* color);
  // Stores any value; QELT_S_OK.
  virtual QELTResult SetMarkerStyle(QELTVisualizationMarkerStyle style);
  // Lets go of points array and color, removes all indices and forgets the
  // entity identifier; marker style and PID stay. QELT_S_OK.
  virtual QELTResult RemovePoints();
  // Stores a copy, empty strings included; QELT_S_OK.
  virtual QELTResult SetPID(const QELTString& pid);

 private:
  // Appends the offsets 0, 3, ..., 3 * (n - 1) of the points array's n points.
  // QELT_E_FAIL without a points array or when the storage cannot grow.
  QELTResult GenerateTrivialIndexArray() const;
  void CleanUpPoints();
  void CleanUpIndices();
  void CleanUpColor();
  void CleanUpEntityID();

  // Counted by hand.
  QELTVisualizationPointsArray* m_points;
  // Mutable because GetPointData, a const query, generates the trivial
  // indices on first use.
  mutable QELTDynamicArray<int> m_indices;
  QELTVisualizationMarkerStyle m_markerStyle;
  QELTVisualizationColorHandle m_color;
  // Not counted: the point set only refers to it.
  QELTVisualizationEntityID* m_entityID;
  QELTString m_pid;
};

QELT_VIS_DECLARE_HANDLE(QELTDefaultVisualizationPointsHandle, QELTDefaultVisualizationPoints);

#endif  // QELT_DEFAULT_VISUALIZATION_POINTS_H
