#ifndef QELT_SRC_MODEL_HELD_OBJECT_H
#define QELT_SRC_MODEL_HELD_OBJECT_H

#include "QELTBase.h"

// Single objects a holder keeps through a handle (or a plain pointer it owns).
namespace qelt_model {

// Writes the held object (borrowed), or null and `whenEmpty` when nothing is held. `held` is a
// handle or a plain pointer.
template <class Holder, class Out>
QELTResult GetHeld(const Holder& held, Out*& out, QELTResult whenEmpty = QELT_E_FAIL) {
  out = held;
  if (out == nullptr) return whenEmpty;
  return QELT_S_OK;
}

// Makes the handle hold a non-null object and release the one it held; null gives
// QELT_E_INVALID_ARGUMENT and leaves the handle as it was. The new handle takes its reference
// before the old one is released, so setting the object already held keeps it alive.
template <class Handle, class T>
QELTResult SetHeld(Handle& handle, T* object) {
  if (object == nullptr) return QELT_E_INVALID_ARGUMENT;
  handle = Handle(object);
  return QELT_S_OK;
}

}  // namespace qelt_model

#endif  // QELT_SRC_MODEL_HELD_OBJECT_H
