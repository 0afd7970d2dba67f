#ifndef QELT_SRC_VIEWS_VIEW_RULES_H
#define QELT_SRC_VIEWS_VIEW_RULES_H

// Rules that cameras, views, captures and their arrays share: optional values with set flags,
// point-and-two-directions triples, and the arrays' answer for an empty list.

#include "QELTBase.h"
#include "model/QELTCountedList.h"
#include "model/QELTUnset.h"

namespace qelt_views {
inline QELTPointf UnsetPoint() { return QELTPointf(qelt_model::kUnset, qelt_model::kUnset, qelt_model::kUnset); }

inline QELTVectorf UnsetVector() { return QELTVectorf(qelt_model::kUnset, qelt_model::kUnset, qelt_model::kUnset); }

// Three-float buffers of the point-and-directions operations: a null one is refused.
inline bool AllGiven(const float* const first, const float* const second, const float* const third) {
  return first != nullptr && second != nullptr && third != nullptr;
}

template <class Triple>
void CopyOut(const Triple& value, float* const out) {
  out[0] = value[0];
  out[1] = value[1];
  out[2] = value[2];
}

// Writes the empty string, then the stored one when it is set.
inline QELTResult GetString(const QELTString& stored, bool set, QELTString& out) {
  out = QELTString();
  if (!set) return QELT_E_FAIL;
  out = stored;
  return QELT_S_OK;
}

inline QELTResult SetNonEmptyString(const QELTString& in, QELTString& stored) {
  if (in.length() <= 0) return QELT_E_INVALID_ARGUMENT;
  stored = in;
  return QELT_S_OK;
}

inline QELTResult SetNonEmptyString(const QELTString& in, QELTString& stored, bool& set) {
  const QELTResult result = SetNonEmptyString(in, stored);
  if (result.IsSuccess()) set = true;
  return result;
}

// Writes false, then the stored flag when it is set.
inline QELTResult GetFlag(bool stored, bool set, bool& out) {
  out = false;
  if (!set) return QELT_E_FAIL;
  out = stored;
  return QELT_S_OK;
}

// A point with two directions, as a view axis or a clipping plane. Stored only when the angle
// between the directions is greater than 0; "not greater" also refuses a NaN angle (a zero
// direction).
inline QELTResult SetPointAndDirections(const float* const point, const float* const first, const float* const second,
                                        QELTPointf& storedPoint, QELTVectorf& storedFirst, QELTVectorf& storedSecond,
                                        bool& set) {
  if (!AllGiven(point, first, second)) return QELT_E_INVALID_ARGUMENT;
  const QELTVectorf firstDirection(first[0], first[1], first[2]);
  const QELTVectorf secondDirection(second[0], second[1], second[2]);
  if (!(firstDirection.AngleTo(secondDirection) > 0.0f)) return QELT_E_INVALID_ARGUMENT;
  storedPoint = QELTPointf(point[0], point[1], point[2]);
  storedFirst = firstDirection;
  storedSecond = secondDirection;
  set = true;
  return QELT_S_OK;
}

// Writes null first; QELT_E_FAIL for an empty list whatever the index, QELT_E_INVALID_ARGUMENT
// outside the list.
template <class T, class Out>
QELTResult GetListed(const QELTDynamicArray<T*>& list, int index, Out*& out) {
  out = nullptr;
  if (list.Count() == 0) return QELT_E_FAIL;
  return qelt_model::GetCountedAt(list, index, out);
}
}  // namespace qelt_views

#endif  // QELT_SRC_VIEWS_VIEW_RULES_H
