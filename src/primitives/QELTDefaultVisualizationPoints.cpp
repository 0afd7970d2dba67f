/*
 * Stores a set of marker points: a points array, the indices that pick points from it, a color, a
 * marker style and an identifier. Indices are offsets into the flat coordinate array, so point i
 * starts at 3 * i. When the caller gives none, GetPointData builds a list covering all points on
 * first use and keeps it in m_indices. SetPoints may be called again on a filled object, and
 * RemovePoints empties it, as the destructor does.
 */
#include "QELTDefaultVisualizationPoints.h"

#include <climits>
#include <new>

#include "model/QELTCountedMember.h"
#include "QELTDefaultVisualizationColor.h"
#include "QELTVisualizationPointsArray.h"

QELTDefaultVisualizationPoints::QELTDefaultVisualizationPoints()
    : m_points(nullptr), m_markerStyle(QELT_VIS_MARKER_STYLE_DEFAULT), m_entityID(nullptr) {}

QELTDefaultVisualizationPoints::~QELTDefaultVisualizationPoints() { RemovePoints(); }

QELTResult QELTDefaultVisualizationPoints::GetType(QELTString& type) {
  type = QELTVisualizationData::QELT_VIS_DATA_POINTS;
  return QELT_S_OK;
}

QELTResult QELTDefaultVisualizationPoints::GetEntityID(QELTVisualizationEntityID*& id) {
  id = m_entityID;
  return id ? QELT_S_OK : QELT_E_FAIL;
}

QELTResult QELTDefaultVisualizationPoints::GetPID(QELTString& pid) const {
  pid = m_pid;
  return pid.length() > 0 ? QELT_S_OK : QELT_E_FAIL;
}

QELTResult QELTDefaultVisualizationPoints::GetPoints(QELTVisualizationPointsArray*& points) const {
  points = m_points;
  return points ? QELT_S_OK : QELT_E_FAIL;
}

// Succeeds only when there is both an index list and a color. With no points held, count is 0 and
// the other outputs are left untouched, so callers must check the result first.
QELTResult QELTDefaultVisualizationPoints::GetPointData(const int*& indices, int& count, QELTVisualizationColor*& color,
                                                        QELTVisualizationMarkerStyle& style) const {
  count = 0;
  if (!m_points) return QELT_E_FAIL;
  // An empty m_indices stands for all points. The generated list stays until SetPoints or
  // RemovePoints clears it, so later calls reuse it.
  if (m_indices.Count() == 0 && !m_points->IsEmpty()) GenerateTrivialIndexArray();
  indices = m_indices.Data();
  count = m_indices.Count();
  color = m_color;
  style = m_markerStyle;
  return indices && color ? QELT_S_OK : QELT_E_FAIL;
}

QELTResult QELTDefaultVisualizationPoints::GetMarkerStyle(QELTVisualizationMarkerStyle& style) const {
  style = m_markerStyle;
  return QELT_S_OK;
}

QELTResult QELTDefaultVisualizationPoints::SetEntityID(QELTVisualizationEntityID* id) {
  if (!id) return QELT_E_INVALID_ARGUMENT;
  m_entityID = id;
  return QELT_S_OK;
}

QELTResult QELTDefaultVisualizationPoints::SetPoints(QELTVisualizationPointsArray* points, const int* indices,
                                                     int count, QELTVisualizationColor* color,
                                                     QELTVisualizationEntityID* id) {
  // A count of zero or less means no explicit indices, and the pointer is then ignored.
  if (!points || (count > 0 && !indices)) return QELT_E_INVALID_ARGUMENT;
  // Growing the index storage first is the only step that can fail, so a
  // refusal leaves the point set as it was.
  if (count > 0 && !m_indices.Reserve(count)) return QELT_E_FAIL;
  qelt_model::Hold(m_points, points);
  CleanUpIndices();
  if (count > 0) m_indices.Append(indices, count);
  QELTVisualizationColorHandle defaultColor;
  SetPointsColor(qelt_model::GivenOrDefault<QELTDefaultVisualizationColor>(color, defaultColor));
  // Null is accepted here and drops the previous identifier, whereas SetEntityID refuses it.
  m_entityID = id;
  return QELT_S_OK;
}

QELTResult QELTDefaultVisualizationPoints::SetPoints(QELTVisualizationPointsArray* points,
                                                     QELTVisualizationColor* color, QELTVisualizationEntityID* id) {
  return SetPoints(points, nullptr, 0, color, id);
}

QELTResult QELTDefaultVisualizationPoints::SetPointsColor(QELTVisualizationColor* color) {
  if (!color) return QELT_E_INVALID_ARGUMENT;
  m_color = QELTVisualizationColorHandle(color);
  return QELT_S_OK;
}

QELTResult QELTDefaultVisualizationPoints::SetMarkerStyle(QELTVisualizationMarkerStyle style) {
  m_markerStyle = style;
  return QELT_S_OK;
}

// The marker style and PID survive; only what SetPoints supplies is removed.
QELTResult QELTDefaultVisualizationPoints::RemovePoints() {
  CleanUpPoints();
  CleanUpIndices();
  CleanUpColor();
  CleanUpEntityID();
  return QELT_S_OK;
}

QELTResult QELTDefaultVisualizationPoints::SetPID(const QELTString& pid) {
  m_pid = pid;
  return QELT_S_OK;
}

// For three points the list becomes 0, 3, 6. The method is const because GetPointData is, and it
// changes only the cached indices.
QELTResult QELTDefaultVisualizationPoints::GenerateTrivialIndexArray() const {
  if (!m_points) return QELT_E_FAIL;
  int pointCount = 0;
  m_points->GetPointCount(pointCount);
  // The largest offset, 3 * (pointCount - 1), must fit in an int; the library's
  // own points arrays never hold more floats than that.
  if (pointCount > INT_MAX / 3 + 1) return QELT_E_FAIL;
  // Reserving the full size up front means a lack of memory is met before the first offset is
  // written, not halfway through the list.
  if (!m_indices.Reserve(m_indices.Count() + pointCount)) return QELT_E_FAIL;
  for (int i = 0; i < pointCount; ++i) m_indices.Add(3 * i);
  return QELT_S_OK;
}

void QELTDefaultVisualizationPoints::CleanUpPoints() { qelt_model::Release(m_points); }

void QELTDefaultVisualizationPoints::CleanUpIndices() { m_indices.Clear(); }

void QELTDefaultVisualizationPoints::CleanUpColor() { m_color = QELTVisualizationColorHandle(); }

void QELTDefaultVisualizationPoints::CleanUpEntityID() { m_entityID = nullptr; }

QELT_VIS_DEFINE_HANDLE(QELTDefaultVisualizationPointsHandle);
