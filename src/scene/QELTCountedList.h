#ifndef QELT_SRC_SCENE_COUNTED_LIST_H
#define QELT_SRC_SCENE_COUNTED_LIST_H

#include "QELTBase.h"

// Lists of plain pointers on which the holder keeps one counted reference per element (an element
// added twice is counted twice).
namespace qelt_scene {
// Appends item and raises its count. A list that cannot grow takes no reference.
template <class T>
QELTResult AddCounted(QELTDynamicArray<T*>& list, T* item) {
  if (item == nullptr) return QELT_E_INVALID_ARGUMENT;
  if (!list.Add(item)) return QELT_E_FAIL;
  item->RaiseReference();
  return QELT_S_OK;
}

template <class T>
QELTResult GetCountedAt(const QELTDynamicArray<T*>& list, int index, T*& item) {
  item = nullptr;
  if (index < 0 || index >= list.Count()) return QELT_E_INVALID_ARGUMENT;
  item = list[index];
  return item != nullptr ? QELT_S_OK : QELT_E_FAIL;
}

// Gives back the reference held on every element (deleting those nobody else holds), then empties
// the list.
template <class T>
void ReleaseAllCounted(QELTDynamicArray<T*>& list) {
  for (int i = 0; i < list.Count(); ++i) qeltReleaseReference(list[i]);
  list.Clear();
}

}  // namespace qelt_scene

#endif  // QELT_SRC_SCENE_COUNTED_LIST_H
