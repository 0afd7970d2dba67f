#ifndef QELT_OBJECT_POOL_H
#define QELT_OBJECT_POOL_H

#include <cstddef>
#include <new>

#include "QELTBaseExport.h"

// Small-object pool behind the class-specific allocation of the objects a
// model holds by the million (scene nodes, bodies, data primitives, data
// arrays). It belongs to the libraries' implementation: published headers
// never include it and users never call it.
//
// Sizes up to kLargestPooledSize are rounded up to a multiple of 16 bytes and
// served from slabs of that size class; larger ones go to the global
// operator new and delete. Each thread keeps a short free list per size
// class, so that creating and freeing objects takes no lock; full lists move
// to and from a locked depot per size class. An object may be freed on
// another thread than the one that created it, and a thread's lists go back
// to the depot when the thread ends.
//
// Memory handed to the pool is kept for reuse until the process ends: freeing
// a model returns its objects to the pool, not to the C library. The slabs are
// mapped from the system apart from malloc's heap, so they never keep the C
// library from returning the rest of a freed model. (A leak checker that scans
// only malloc's heap would not see the pointers objects in the slabs hold:
// memory checkers get the pass-through described below.)
//
// The pool passes every call straight through to the global operator new and
// delete (so that memory checkers see each object) when the library is built
// with AddressSanitizer, when the process runs under valgrind (its preload
// library is in LD_PRELOAD), and when the environment variable
// QELT_OBJECT_POOL is "0" when the pool is first used. That choice is made
// once per process.
class QELT_BASE_API QELTObjectPool {
 public:
  static constexpr std::size_t kLargestPooledSize = 512;

  // Memory for one object of `size` bytes, aligned for any standard type.
  // The first throws std::bad_alloc, the second returns null, when no memory
  // is left.
  static void* Allocate(std::size_t size);
  static void* Allocate(std::size_t size, const std::nothrow_t&) noexcept;
  // Gives back memory from Allocate; `size` is the size it was asked for.
  // Null is ignored.
  static void Free(void* object, std::size_t size) noexcept;
  // The same when the size is not known (the matching deallocation of a
  // nothrow allocation whose constructor threw): the pool finds it from the
  // slab the memory lies in, which takes a lock.
  static void Free(void* object) noexcept;

  // False when the pool passes every call through (see above).
  static bool IsPooling() noexcept;
  // True when `object` lies in one of the pool's slabs.
  static bool Owns(const void* object) noexcept;
  // Bytes of the slabs the pool holds, in use or free: what it keeps from
  // the C library.
  static std::size_t GetReservedBytes() noexcept;
};

#endif  // QELT_OBJECT_POOL_H
