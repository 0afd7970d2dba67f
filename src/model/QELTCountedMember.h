#ifndef QELT_SRC_MODEL_COUNTED_MEMBER_H
#define QELT_SRC_MODEL_COUNTED_MEMBER_H

#include <new>

#include "QELTBase.h"

// Plain-pointer members that their holder counts by hand.
namespace qelt_model {

// Stores `object` in `member` and takes a reference to it, then lets go of the
// object held before. Raising first keeps an object that is set again alive.
template <typename T>
void Hold(T*& member, T* object) {
  if (object) object->RaiseReference();
  T* previous = member;
  member = object;
  qeltReleaseReference(previous);
}

// Lets go of the held object, deleting it when this was its last reference,
// and sets the member to null.
template <typename T>
void Release(T*& member) {
  T* previous = member;
  member = nullptr;
  qeltReleaseReference(previous);
}

// Returns `given`, or a new Default object (null when it cannot be created)
// that `keeper` holds while it is offered to its (overridable) setter. The
// keeper's release deletes it when the setter did not keep it, so a setter
// that refuses it, or releases it itself, leaves nothing to leak or to read
// after it is gone.
template <class Default, class Handle, class T>
T* GivenOrDefault(T* given, Handle& keeper) {
  if (given != nullptr) return given;
  keeper = Handle(new (std::nothrow) Default());
  return keeper;
}

}  // namespace qelt_model

#endif  // QELT_SRC_MODEL_COUNTED_MEMBER_H
