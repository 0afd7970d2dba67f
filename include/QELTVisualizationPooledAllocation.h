#ifndef QELT_VISUALIZATION_POOLED_ALLOCATION_H
#define QELT_VISUALIZATION_POOLED_ALLOCATION_H

#include <cstddef>
#include <new>

// Declares the class-specific allocation of an interface class whose objects
// a model holds by the million (scene nodes, bodies, data primitives, data
// arrays). `new` and `delete` of the class and of every class derived from it,
// users' own included, take the memory from the library's small-object pool,
// which keeps freed memory for the next objects instead of returning it to the
// C library. The usual forms stay available: plain, nothrow, placement and
// over-aligned (the last goes to the global operator new). Arrays (`new[]`)
// use the global allocation. Memory from `::new` must not be freed with a
// plain `delete` of these classes, nor the reverse.
#define QELT_VIS_DECLARE_POOLED_ALLOCATION()                                                               \
  static void* operator new(std::size_t size);                                                             \
  static void* operator new(std::size_t size, const std::nothrow_t&) noexcept;                             \
  static void* operator new(std::size_t size, std::align_val_t alignment);                                 \
  static void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept; \
  static void* operator new(std::size_t, void* place) noexcept { return place; }                           \
  static void operator delete(void* object, std::size_t size) noexcept;                                    \
  static void operator delete(void* object, std::size_t size, std::align_val_t alignment) noexcept;        \
  static void operator delete(void* object, const std::nothrow_t&) noexcept;                               \
  static void operator delete(void* object, std::align_val_t alignment, const std::nothrow_t&) noexcept;   \
  static void operator delete(void*, void*) noexcept {}

#endif  // QELT_VISUALIZATION_POOLED_ALLOCATION_H
