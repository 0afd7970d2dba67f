#ifndef QELT_ARRAY_H
#define QELT_ARRAY_H

#include <climits>
#include <cstddef>
#include <new>
#include <type_traits>
#include <utility>

#include "QELTBaseExport.h"

// Growable arrays of fixed-size elements behind a header. The elements follow
// the header contiguously; every operation that grows the array may move the
// header, so callers pass its address and read it again afterwards.
struct QELTArrayHeader {
  int count;
  int capacity;
  int elementSize;
  int reserved;  // flags (QELT_ARRAY_BORROWED_STORAGE); also keeps the elements 16-byte aligned
};

// The header and its elements lie in storage that someone else provided and
// frees (qeltArrayPlace): the array never frees or resizes it, and growing
// copies the elements into a block of the array's own, which clears the flag.
constexpr int QELT_ARRAY_BORROWED_STORAGE = 1;

// Where array storage starts: its elements follow the header on the same
// boundary, whatever their type.
constexpr std::size_t QELT_ARRAY_STORAGE_ALIGNMENT = 16;

// Called once for every element by qeltArrayFree, before the storage goes.
class QELT_BASE_API QELTArrayFreeCallback {
 public:
  virtual ~QELTArrayFreeCallback();
  virtual void FreeElement(void* element) = 0;
};

// An empty array with room for `capacity` elements of `elementSize` bytes;
// null when the size is not positive or memory is exhausted.
QELT_BASE_API QELTArrayHeader* qeltArrayAllocate(int capacity, int elementSize);
// Bytes that a header with room for `capacity` elements of `elementSize`
// bytes takes, the header included; 0 when the size is not positive, the
// capacity is negative or the total does not fit in a size_t.
QELT_BASE_API std::size_t qeltArrayStorageBytes(int capacity, int elementSize);
// An empty array with room for `capacity` elements in `storage`, which the
// caller provides (16-byte aligned, at least qeltArrayStorageBytes bytes) and
// keeps valid until the array is freed or has grown out of it; the array is
// flagged QELT_ARRAY_BORROWED_STORAGE. Null, nothing written, for null or
// misaligned storage and for the sizes qeltArrayStorageBytes refuses.
QELT_BASE_API QELTArrayHeader* qeltArrayPlace(void* storage, int capacity, int elementSize);
// False for borrowed storage and for null; true when the array frees its own.
QELT_BASE_API bool qeltArrayOwnsStorage(const QELTArrayHeader* header);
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
// A new array holding copies of the elements, in storage of its own; null for
// null or on exhaustion.
QELT_BASE_API QELTArrayHeader* qeltArrayCopy(const QELTArrayHeader* header);
// Calls `callback` (may be null) on every element, then frees the storage
// unless it is borrowed.
QELT_BASE_API void qeltArrayFree(QELTArrayHeader* header, QELTArrayFreeCallback* callback);

// The capacity an array grows to so that it holds `needed` elements: the
// current capacity when it already does, else twice the current capacity
// (capped at INT_MAX) or `needed` when that is larger, so repeated appends
// stay amortised O(1) and one large block is not over-allocated. 0 for null.
QELT_BASE_API int qeltArrayGrowthCapacity(const QELTArrayHeader* header, int needed);

// Typed dynamic array of any copy-constructible element type. Storage is
// contiguous; Data() is valid (possibly null) while the array is not appended
// to. Trivially copyable elements move with realloc and block copies; other
// elements are copy-constructed in, relocated by move-construction (by
// copy-construction when their move may throw) and destroyed on Clear, on
// destruction and when the storage moves. Both kinds grow by the same rule
// (qeltArrayGrowthCapacity), refuse the same bad requests, and accept an
// element or block of the array itself. Every operation that returns false
// leaves the array unchanged; an exception from an element's constructor also
// leaves it unchanged and propagates. A new array holds no storage: the first
// Add, Append or Reserve allocates it (Append and Reserve exactly what they ask
// for), so the many model objects whose lists stay empty cost no allocation for
// them. UseStorage lets an array start in storage its holder allocated with
// other things, so that one allocation serves several small objects.
template <typename T>
class QELTDynamicArray : public QELTArrayFreeCallback {
  static_assert(std::is_copy_constructible<T>::value, "QELTDynamicArray needs copy-constructible elements");
  static_assert(alignof(T) <= QELT_ARRAY_STORAGE_ALIGNMENT, "QELTDynamicArray keeps its elements 16-byte aligned");

 public:
  QELTDynamicArray() : m_header(nullptr) {}
  QELTDynamicArray(const QELTDynamicArray& other) : QELTArrayFreeCallback(), m_header(CopyOf(other.m_header)) {}
  QELTDynamicArray& operator=(const QELTDynamicArray& other) {
    if (this != &other) {
      QELTArrayHeader* copy = CopyOf(other.m_header);
      Free(m_header);
      m_header = copy;
    }
    return *this;
  }
  ~QELTDynamicArray() override { Free(m_header); }

  int Count() const { return m_header ? m_header->count : 0; }
  int Capacity() const { return m_header ? m_header->capacity : 0; }
  T* Data() { return static_cast<T*>(qeltArrayData(m_header)); }
  const T* Data() const { return static_cast<const T*>(qeltArrayData(m_header)); }
  T& operator[](int index) { return Data()[index]; }
  const T& operator[](int index) const { return Data()[index]; }

  // Appends one element; the common case (room left) runs inline.
  bool Add(const T& element) {
    if (m_header && m_header->count < m_header->capacity) {
      StoreAtEnd(element);
      return true;
    }
    if (!Allocated(1)) return false;
    if constexpr (kTrivial) {
      return qeltArrayAdd(&m_header, &element);
    } else {
      if (m_header->count < m_header->capacity) {
        StoreAtEnd(element);
        return true;
      }
      return m_header->count < INT_MAX && Relocate(Grown(m_header->count + 1), &element, 1);
    }
  }
  // Appends a block of `count` elements: one block copy for trivially
  // copyable elements. False for a negative count, a null block with a
  // positive count, or a size that does not fit in an int.
  bool Append(const T* elements, int count) {
    if (count == 0) return true;
    if (count < 0 || !Allocated(count)) return false;
    if constexpr (kTrivial) {
      return qeltArrayAppend(&m_header, elements, count);
    } else {
      if (!elements || m_header->count > INT_MAX - count) return false;
      const int needed = m_header->count + count;
      if (needed > m_header->capacity) return Relocate(Grown(needed), elements, count);
      // A block of the array's own elements lies before the count, so it
      // stays in place while the copies are made behind it.
      ConstructedRange copies(Data() + m_header->count);
      copies.CopyFrom(elements, count);
      copies.Keep();
      m_header->count = needed;
      return true;
    }
  }
  bool Reserve(int capacity) {
    if (capacity <= 0) return capacity == 0;
    if (!Allocated(capacity)) return false;
    if constexpr (kTrivial) {
      return qeltArrayReserve(&m_header, capacity);
    } else {
      if (capacity <= m_header->capacity) return true;
      return Relocate(capacity, nullptr, 0);
    }
  }
  // Drops (destroys) every element; keeps the storage.
  void Clear() {
    if constexpr (!kTrivial) {
      if (m_header) DestroyRange(Data(), m_header->count);
    }
    qeltArrayClear(m_header);
  }
  // Destroys every element and lets go of the storage, freeing it unless it
  // is borrowed: afterwards the array holds no storage, as a new one.
  void Reset() {
    Free(m_header);
    m_header = nullptr;
  }

  // Bytes that UseStorage needs for `capacity` elements; 0 for a negative
  // capacity or a size that does not fit in a size_t.
  static std::size_t StorageBytes(int capacity) { return qeltArrayStorageBytes(capacity, sizeof(T)); }
  // Starts the array in `storage` (16-byte aligned, at least
  // StorageBytes(capacity) bytes) with room for `capacity` elements. The
  // caller keeps that storage and must keep it valid while the array uses it:
  // until the array is destroyed, Reset, assigned to, or grows past
  // `capacity`, when its elements move to storage of its own. Only an array
  // that holds no storage takes it; false, array unchanged, otherwise and for
  // storage that qeltArrayPlace refuses.
  bool UseStorage(void* storage, int capacity) {
    if (m_header) return false;
    m_header = qeltArrayPlace(storage, capacity, sizeof(T));
    return m_header != nullptr;
  }
  // False while the array holds no storage or borrowed storage.
  bool OwnsStorage() const { return qeltArrayOwnsStorage(m_header); }

  void FreeElement(void* element) override {
    if constexpr (!kTrivial) static_cast<T*>(element)->~T();
  }

 private:
  static constexpr bool kTrivial = std::is_trivially_copyable<T>::value;

  // Storage exists afterwards (room for `capacity` when it had none); false
  // when memory is exhausted.
  bool Allocated(int capacity) {
    if (!m_header) m_header = qeltArrayAllocate(capacity, sizeof(T));
    return m_header != nullptr;
  }

  // Stores a copy of `element` in the room behind the last element.
  void StoreAtEnd(const T& element) {
    if constexpr (kTrivial) {
      Data()[m_header->count] = element;
    } else {
      new (Data() + m_header->count) T(element);
    }
    ++m_header->count;
  }

  static void DestroyRange(T* first, int count) {
    for (int i = 0; i < count; ++i) first[i].~T();
  }

  // Elements constructed one by one into raw storage; unless kept, they are
  // destroyed again when the range goes, so an element constructor that
  // throws leaves no half-built state behind.
  class ConstructedRange {
   public:
    explicit ConstructedRange(T* first) : m_first(first) {}
    ~ConstructedRange() { DestroyRange(m_first, m_count); }
    ConstructedRange(const ConstructedRange&) = delete;
    ConstructedRange& operator=(const ConstructedRange&) = delete;
    void CopyFrom(const T* source, int count) {
      for (int i = 0; i < count; ++i, ++m_count) new (m_first + i) T(source[i]);
    }
    // Moves when the move cannot throw, else copies, so that the source stays
    // whole until every element has its new place.
    void RelocateFrom(T* source, int count) {
      for (int i = 0; i < count; ++i, ++m_count) new (m_first + i) T(std::move_if_noexcept(source[i]));
    }
    void Keep() { m_count = 0; }

   private:
    T* m_first;
    int m_count = 0;
  };

  // Storage that is freed (without touching elements) unless kept.
  class StorageGuard {
   public:
    explicit StorageGuard(QELTArrayHeader* header) : m_header(header) {}
    ~StorageGuard() { qeltArrayFree(m_header, nullptr); }
    StorageGuard(const StorageGuard&) = delete;
    StorageGuard& operator=(const StorageGuard&) = delete;
    QELTArrayHeader* Keep() {
      QELTArrayHeader* kept = m_header;
      m_header = nullptr;
      return kept;
    }

   private:
    QELTArrayHeader* m_header;
  };

  int Grown(int needed) const { return qeltArrayGrowthCapacity(m_header, needed); }

  // Moves the elements to new storage for `capacity` elements with copies of
  // appended[0 .. appendedCount-1] behind them. The copies are made first,
  // while the old storage still holds them if they are the array's own
  // elements; only then are the old elements relocated and destroyed.
  bool Relocate(int capacity, const T* appended, int appendedCount) {
    QELTArrayHeader* grown = qeltArrayAllocate(capacity, sizeof(T));
    if (!grown) return false;
    StorageGuard storage(grown);
    T* target = static_cast<T*>(qeltArrayData(grown));
    const int kept = m_header->count;
    ConstructedRange appendedCopies(target + kept);
    appendedCopies.CopyFrom(appended, appendedCount);
    ConstructedRange relocated(target);
    relocated.RelocateFrom(Data(), kept);
    relocated.Keep();
    appendedCopies.Keep();
    grown->count = kept + appendedCount;
    Free(m_header);
    m_header = storage.Keep();
    return true;
  }

  // A new array holding copies of the elements (room for at least one); null
  // for null or when memory is exhausted.
  static QELTArrayHeader* CopyOf(const QELTArrayHeader* header) {
    if constexpr (kTrivial) {
      return qeltArrayCopy(header);
    } else {
      if (!header) return nullptr;
      QELTArrayHeader* copy = qeltArrayAllocate(header->count > 0 ? header->count : 1, sizeof(T));
      if (!copy) return nullptr;
      StorageGuard storage(copy);
      ConstructedRange copies(static_cast<T*>(qeltArrayData(copy)));
      copies.CopyFrom(static_cast<const T*>(qeltArrayData(header)), header->count);
      copies.Keep();
      copy->count = header->count;
      return storage.Keep();
    }
  }

  static void Free(QELTArrayHeader* header) {
    if constexpr (!kTrivial) {
      if (header) DestroyRange(static_cast<T*>(qeltArrayData(header)), header->count);
    }
    qeltArrayFree(header, nullptr);
  }

  QELTArrayHeader* m_header;
};

#endif  // QELT_ARRAY_H
