#ifndef QELT_ARRAY_H
#define QELT_ARRAY_H

#include <cstddef>
#include <type_traits>

#include "QELTBaseExport.h"

// Growable arrays of fixed-size elements behind a header. The elements follow
// the header contiguously; every operation that grows the array may move the
// header, so callers pass its address and read it again afterwards.
struct QELTArrayHeader {
  int count;
  int capacity;
  int elementSize;
  int reserved;  // keeps the elements 16-byte aligned
};

// Called once for every element by qeltArrayFree, before the storage goes.
class QELT_BASE_API QELTArrayFreeCallback {
 public:
  virtual ~QELTArrayFreeCallback();
  virtual void FreeElement(void* element) = 0;
};

// An empty array with room for `capacity` elements of `elementSize` bytes;
// null when the size is not positive or memory is exhausted.
QELT_BASE_API QELTArrayHeader* qeltArrayAllocate(int capacity, int elementSize);
// Appends a copy of the element at `element`, which may be one of the array's
// own elements. Returns false (array unchanged) when the array cannot grow.
QELT_BASE_API bool qeltArrayAdd(QELTArrayHeader** header, const void* element);
// Appends `count` elements copied from `elements` in one block; the block may
// lie in the array's own storage, also behind the count after a Clear. Returns false (array unchanged) when count
// is negative, the new size does not fit in an int, or memory is exhausted.
QELT_BASE_API bool qeltArrayAppend(QELTArrayHeader** header, const void* elements, int count);
// Makes room for at least `capacity` elements in total. Returns false (array
// unchanged) when memory is exhausted.
QELT_BASE_API bool qeltArrayReserve(QELTArrayHeader** header, int capacity);
// Number of elements; 0 for null.
QELT_BASE_API int qeltArrayCount(const QELTArrayHeader* header);
// Element storage, or null for a null header.
QELT_BASE_API void* qeltArrayData(QELTArrayHeader* header);
QELT_BASE_API const void* qeltArrayData(const QELTArrayHeader* header);
// Drops every element; keeps the storage.
QELT_BASE_API void qeltArrayClear(QELTArrayHeader* header);
// A new array holding copies of the elements; null for null or on exhaustion.
QELT_BASE_API QELTArrayHeader* qeltArrayCopy(const QELTArrayHeader* header);
// Calls `callback` (may be null) on every element, then frees the storage.
QELT_BASE_API void qeltArrayFree(QELTArrayHeader* header, QELTArrayFreeCallback* callback);

// Typed dynamic array of trivially copyable elements. Storage is contiguous;
// Data() is valid (possibly null) while the array is not appended to. A new
// array holds no storage: the first Add, Append or Reserve allocates it (Append
// and Reserve exactly what they ask for), so the many model objects whose lists
// stay empty cost no allocation for them.
template <typename T>
class QELTDynamicArray : public QELTArrayFreeCallback {
  static_assert(std::is_trivially_copyable<T>::value, "QELTDynamicArray holds trivially copyable elements only");

 public:
  QELTDynamicArray() : m_header(nullptr) {}
  QELTDynamicArray(const QELTDynamicArray& other) : QELTArrayFreeCallback(), m_header(qeltArrayCopy(other.m_header)) {}
  QELTDynamicArray& operator=(const QELTDynamicArray& other) {
    if (this != &other) {
      QELTArrayHeader* copy = qeltArrayCopy(other.m_header);
      qeltArrayFree(m_header, nullptr);
      m_header = copy;
    }
    return *this;
  }
  ~QELTDynamicArray() override { qeltArrayFree(m_header, nullptr); }

  int Count() const { return m_header ? m_header->count : 0; }
  int Capacity() const { return m_header ? m_header->capacity : 0; }
  T* Data() { return static_cast<T*>(qeltArrayData(m_header)); }
  const T* Data() const { return static_cast<const T*>(qeltArrayData(m_header)); }
  T& operator[](int index) { return Data()[index]; }
  const T& operator[](int index) const { return Data()[index]; }

  // Appends one element; the common case (room left) runs inline.
  bool Add(const T& element) {
    if (m_header && m_header->count < m_header->capacity) {
      Data()[m_header->count++] = element;
      return true;
    }
    return Allocated(1) && qeltArrayAdd(&m_header, &element);
  }
  // Appends a block of `count` elements with one copy.
  bool Append(const T* elements, int count) {
    if (count == 0) return true;
    return count > 0 && Allocated(count) && qeltArrayAppend(&m_header, elements, count);
  }
  bool Reserve(int capacity) {
    if (capacity <= 0) return capacity == 0;
    return Allocated(capacity) && qeltArrayReserve(&m_header, capacity);
  }
  void Clear() { qeltArrayClear(m_header); }

  void FreeElement(void*) override {}

 private:
  // Storage exists afterwards (room for `capacity` when it had none); false when
  // memory is exhausted.
  bool Allocated(int capacity) {
    if (!m_header) m_header = qeltArrayAllocate(capacity, sizeof(T));
    return m_header != nullptr;
  }

  QELTArrayHeader* m_header;
};

#endif  // QELT_ARRAY_H
