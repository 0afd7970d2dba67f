#ifndef QELT_VISUALIZATION_VIEWS_COMMON_H
#define QELT_VISUALIZATION_VIEWS_COMMON_H

// Rules that cameras, views, captures and their arrays share: optional values with set flags,
// point-and-two-directions triples, object members held by handles, and counted pointer lists.

#include <limits>

#include "QELTBase.h"

namespace QELTViews {
// Marks a coordinate that was never set.
inline float UnsetCoordinate() { return std::numeric_limits<float>::max(); }

inline QELTPointf UnsetPoint() { return QELTPointf(UnsetCoordinate(), UnsetCoordinate(), UnsetCoordinate()); }

inline QELTVectorf UnsetVector() { return QELTVectorf(UnsetCoordinate(), UnsetCoordinate(), UnsetCoordinate()); }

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

// Writes null, then the borrowed object when the handle holds one.
template <class Handle, class T>
QELTResult GetHeld(const Handle& handle, T*& out) {
  out = nullptr;
  if (!handle.IsValid()) return QELT_E_FAIL;
  out = handle;
  return QELT_S_OK;
}

// The handle takes a reference on a non-null object and releases the one it held.
template <class Handle, class T>
QELTResult SetRequired(Handle& handle, T* object) {
  if (object == nullptr) return QELT_E_INVALID_ARGUMENT;
  handle = Handle(object);
  return QELT_S_OK;
}

// A list of raw pointers that holds one counted reference on each element.
template <class T>
QELTResult AddCounted(QELTDynamicArray<T*>& list, T* object) {
  if (object == nullptr) return QELT_E_INVALID_ARGUMENT;
  if (!list.Add(object)) return QELT_E_FAIL;
  object->RaiseReference();
  return QELT_S_OK;
}

// Writes null first; QELT_E_FAIL for an empty list, QELT_E_INVALID_ARGUMENT outside the list.
template <class T, class Out>
QELTResult GetCounted(const QELTDynamicArray<T*>& list, int index, Out*& out) {
  out = nullptr;
  if (list.Count() == 0) return QELT_E_FAIL;
  if (index < 0 || index >= list.Count()) return QELT_E_INVALID_ARGUMENT;
  out = list[index];
  return QELT_S_OK;
}

// Releases every element in order, destroying those whose count reaches 0, and empties the list.
template <class T>
void ReleaseCounted(QELTDynamicArray<T*>& list) {
  for (int i = 0; i < list.Count(); ++i) qeltReleaseReference(list[i]);
  list.Clear();
}
}  // namespace QELTViews

#endif  // QELT_VISUALIZATION_VIEWS_COMMON_H
