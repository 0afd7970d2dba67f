#ifndef QELT_SRC_MODEL_COUNTED_LIST_H
#define QELT_SRC_MODEL_COUNTED_LIST_H

#include "QELTBase.h"

// Lists of plain pointers on which the holder keeps one counted reference per element (an element
// added twice is counted twice).
namespace qelt_model {

// Appends item and raises its count. Null gives QELT_E_INVALID_ARGUMENT; a list that cannot grow
// gives QELT_E_FAIL. Neither takes a reference.
template <class T>
QELTResult AddCounted(QELTDynamicArray<T*>& list, T* item) {
  if (item == nullptr) return QELT_E_INVALID_ARGUMENT;
  if (!list.Add(item)) return QELT_E_FAIL;
  item->RaiseReference();
  return QELT_S_OK;
}

// Writes null, then the element at index (borrowed). QELT_E_INVALID_ARGUMENT outside the list,
// QELT_E_FAIL for a null entry.
template <class T, class Out>
QELTResult GetCountedAt(const QELTDynamicArray<T*>& list, int index, Out*& item) {
  item = nullptr;
  if (index < 0 || index >= list.Count()) return QELT_E_INVALID_ARGUMENT;
  item = list[index];
  return item != nullptr ? QELT_S_OK : QELT_E_FAIL;
}

// Gives back the reference held on every element, from the first to the last (deleting those
// nobody else holds), then empties the list.
template <class T>
void ReleaseAllCounted(QELTDynamicArray<T*>& list) {
  for (int i = 0; i < list.Count(); ++i) qeltReleaseReference(list[i]);
  list.Clear();
}

}  // namespace qelt_model

#endif  // QELT_SRC_MODEL_COUNTED_LIST_H
