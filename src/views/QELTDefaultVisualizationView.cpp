/*
 * Stores the settings of one visualization view: its name, hidden flag, view axis, annotation
 * PIDs, entity ID and PID. Strings, the hidden flag and the axis each have a set flag that a
 * successful setter raises and nothing here lowers, while the two objects are held by handles.
 * Setters that refuse their input leave the earlier value readable.
 */
#include "QELTDefaultVisualizationView.h"

#include "QELTViewRules.h"
#include "model/QELTHeldObject.h"

QELT_VIS_DEFINE_HANDLE(QELTDefaultVisualizationViewHandle);

// Unlike the set flags, the unset axis triples are visible outside: GetViewAxis copies them out
// when no axis was given.
QELTDefaultVisualizationView::QELTDefaultVisualizationView()
    : m_isHidden(false),
      m_isHiddenSet(false),
      m_viewAxisPoint(qelt_views::UnsetPoint()),
      m_viewAxisFirstDirection(qelt_views::UnsetVector()),
      m_viewAxisSecondDirection(qelt_views::UnsetVector()),
      m_viewAxisSet(false),
      m_pidSet(false),
      m_displayNameSet(false) {}

QELTDefaultVisualizationView::~QELTDefaultVisualizationView() = default;

QELTResult QELTDefaultVisualizationView::GetDisplayName(QELTString& name) const {
  return qelt_views::GetString(m_displayName, m_displayNameSet, name);
}

QELTResult QELTDefaultVisualizationView::GetIsHidden(bool& hidden) const {
  return qelt_views::GetFlag(m_isHidden, m_isHiddenSet, hidden);
}

// The buffers are filled before the flag decides the result, so a view without an axis writes the
// unset value into all nine floats and returns QELT_E_FAIL. A null buffer is refused first, before
// any of the three is written.
QELTResult QELTDefaultVisualizationView::GetViewAxis(float* const point, float* const firstDirection,
                                                     float* const secondDirection) const {
  if (!qelt_views::AllGiven(point, firstDirection, secondDirection)) return QELT_E_INVALID_ARGUMENT;
  qelt_views::CopyOut(m_viewAxisPoint, point);
  qelt_views::CopyOut(m_viewAxisFirstDirection, firstDirection);
  qelt_views::CopyOut(m_viewAxisSecondDirection, secondDirection);
  return m_viewAxisSet ? QELT_S_OK : QELT_E_FAIL;
}

QELTResult QELTDefaultVisualizationView::GetAnnotationPIDs(QELTVisualizationPIDArray*& pids) const {
  return qelt_model::GetHeld(m_annotationPIDs, pids);
}

QELTResult QELTDefaultVisualizationView::GetEntityID(QELTVisualizationEntityID*& id) {
  return qelt_model::GetHeld(m_entityID, id);
}

QELTResult QELTDefaultVisualizationView::GetPID(QELTString& pid) const {
  return qelt_views::GetString(m_pid, m_pidSet, pid);
}

// An empty name is stored and marked as set, which makes it differ from a name never given only in
// the result of GetDisplayName.
QELTResult QELTDefaultVisualizationView::SetDisplayName(const QELTString& name) {
  m_displayName = name;
  m_displayNameSet = true;
  return QELT_S_OK;
}

QELTResult QELTDefaultVisualizationView::SetIsHidden(bool hidden) {
  m_isHidden = hidden;
  m_isHiddenSet = true;
  return QELT_S_OK;
}

// The axis changes as a whole or not at all: directions (0, 1, 0) and (0, 3, 0) have an angle of 0
// and are refused with the old triples and flag intact.
QELTResult QELTDefaultVisualizationView::SetViewAxis(const float* const point, const float* const firstDirection,
                                                     const float* const secondDirection) {
  return qelt_views::SetPointAndDirections(point, firstDirection, secondDirection, m_viewAxisPoint,
                                           m_viewAxisFirstDirection, m_viewAxisSecondDirection, m_viewAxisSet);
}

QELTResult QELTDefaultVisualizationView::SetAnnotationPIDs(QELTVisualizationPIDArray* pids) {
  return qelt_model::SetHeld(m_annotationPIDs, pids);
}

QELTResult QELTDefaultVisualizationView::SetEntityID(QELTVisualizationEntityID* id) {
  return qelt_model::SetHeld(m_entityID, id);
}

// An empty pid is refused, so it cannot be used to clear an earlier one.
QELTResult QELTDefaultVisualizationView::SetPID(const QELTString& pid) {
  return qelt_views::SetNonEmptyString(pid, m_pid, m_pidSet);
}
