#ifndef QELT_SRC_MODEL_POOLED_ALLOCATION_H
#define QELT_SRC_MODEL_POOLED_ALLOCATION_H

#include "QELTObjectPool.h"
#include "QELTVisualizationPooledAllocation.h"

// Defines the allocation that QELT_VIS_DECLARE_POOLED_ALLOCATION declares in `Class`: the object
// pool for the usual alignment, the global functions for over-aligned classes. The deallocation
// gets the size of the object's own class (the destructors are virtual), so an object of a derived
// class of any size returns to the size class it came from.
#define QELT_VIS_DEFINE_POOLED_ALLOCATION(Class)                                                                      \
  void* Class::operator new(std::size_t size) { return QELTObjectPool::Allocate(size); }                              \
  void* Class::operator new(std::size_t size, const std::nothrow_t&) noexcept {                                       \
    return QELTObjectPool::Allocate(size, std::nothrow);                                                              \
  }                                                                                                                   \
  void* Class::operator new(std::size_t size, std::align_val_t alignment) { return ::operator new(size, alignment); } \
  void* Class::operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {           \
    return ::operator new(size, alignment, std::nothrow);                                                             \
  }                                                                                                                   \
  void Class::operator delete(void* object, std::size_t size) noexcept { QELTObjectPool::Free(object, size); }        \
  void Class::operator delete(void* object, std::size_t, std::align_val_t alignment) noexcept {                       \
    ::operator delete(object, alignment);                                                                             \
  }                                                                                                                   \
  void Class::operator delete(void* object, const std::nothrow_t&) noexcept { QELTObjectPool::Free(object); }         \
  void Class::operator delete(void* object, std::align_val_t alignment, const std::nothrow_t&) noexcept {             \
    ::operator delete(object, alignment);                                                                             \
  }

#endif  // QELT_SRC_MODEL_POOLED_ALLOCATION_H
