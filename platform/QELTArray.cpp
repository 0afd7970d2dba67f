/*
 * Keeps count, capacity and element size in a header at the front of one block, and treats the
 * elements behind it as raw bytes. Adding goes through qeltArrayAppend, which asks GrowFor for
 * room; that calls Resize only when the capacity is too small. Growing rewrites the caller's
 * header pointer, so element addresses taken earlier may be stale. The pointer changes only once
 * the new block exists, so a failed growth leaves the array as it was. No constructors run here;
 * QELTDynamicArray handles elements that need them.
 */
#include "QELTArray.h"

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

constexpr size_t kHeaderBytes = sizeof(QELTArrayHeader);
static_assert(kHeaderBytes % QELT_ARRAY_STORAGE_ALIGNMENT == 0, "elements must stay 16-byte aligned");

char* ElementsOf(QELTArrayHeader* header) { return reinterpret_cast<char*>(header) + kHeaderBytes; }
const char* ElementsOf(const QELTArrayHeader* header) { return reinterpret_cast<const char*>(header) + kHeaderBytes; }

// Byte size of a header with room for `capacity` elements, or 0 on overflow.
size_t BlockBytes(int capacity, int elementSize) {
  const size_t elements = static_cast<size_t>(capacity) * static_cast<size_t>(elementSize);
  // Dividing back detects a wrapped product. With a 32-bit size_t, 65536 elements of 65536 bytes
  // multiply to 0, and 0 / 65536 is not 65536, so the size is refused. The test for 0 avoids
  // dividing by zero; an empty array still needs its header.
  if (capacity != 0 && elements / static_cast<size_t>(capacity) != static_cast<size_t>(elementSize)) return 0;
  if (elements > SIZE_MAX - kHeaderBytes) return 0;
  return kHeaderBytes + elements;
}

// Byte offset of `address` within the elements of `header`, or -1 when it
// lies outside them.
ptrdiff_t OffsetInto(const QELTArrayHeader* header, const void* address) {
  const auto begin = reinterpret_cast<uintptr_t>(ElementsOf(header));
  const auto end = begin + static_cast<uintptr_t>(header->count) * static_cast<uintptr_t>(header->elementSize);
  const auto at = reinterpret_cast<uintptr_t>(address);
  return at >= begin && at < end ? static_cast<ptrdiff_t>(at - begin) : -1;
}

bool Borrowed(const QELTArrayHeader* header) { return (header->reserved & QELT_ARRAY_BORROWED_STORAGE) != 0; }

// A block of the array's own holding a copy of the borrowed header and its
// elements; the borrowed storage stays as it is, its owner's to free.
void* MoveOutOfBorrowed(const QELTArrayHeader* header, size_t bytes) {
  void* moved = std::malloc(bytes);
  if (!moved) return nullptr;
  std::memcpy(moved, header,
              kHeaderBytes + static_cast<size_t>(header->count) * static_cast<size_t>(header->elementSize));
  // The copied header still carries the flag; left set, qeltArrayFree would never release this
  // block.
  static_cast<QELTArrayHeader*>(moved)->reserved &= ~QELT_ARRAY_BORROWED_STORAGE;
  return moved;
}

// Moves the array to storage for exactly `capacity` elements.
bool Resize(QELTArrayHeader** header, int capacity) {
  // `capacity` must not be below the count, since moving out of borrowed storage copies all
  // counted elements; both callers pass only larger capacities.
  const size_t bytes = BlockBytes(capacity, (*header)->elementSize);
  if (bytes == 0) return false;
  // realloc may only be given a block that came from malloc, so borrowed storage takes the copying
  // path. When either fails, the old block is still valid and still referenced.
  void* moved = Borrowed(*header) ? MoveOutOfBorrowed(*header, bytes) : std::realloc(*header, bytes);
  if (!moved) return false;
  *header = static_cast<QELTArrayHeader*>(moved);
  (*header)->capacity = capacity;
  return true;
}

bool GrowFor(QELTArrayHeader** header, int needed) {
  if (needed <= (*header)->capacity) return true;
  return Resize(header, qeltArrayGrowthCapacity(*header, needed));
}

}  // namespace

QELTArrayFreeCallback::~QELTArrayFreeCallback() = default;

int qeltArrayGrowthCapacity(const QELTArrayHeader* header, int needed) {
  if (!header) return 0;
  const int current = header->capacity;
  if (needed <= current) return current;
  // Comparing with INT_MAX / 2 first keeps the doubling from overflowing. From capacity 4, needing
  // 5 gives 8 and needing 20 gives 20; from capacity 0, needing 1 gives 1.
  const int doubled = current > INT_MAX / 2 ? INT_MAX : current * 2;
  return needed > doubled ? needed : doubled;
}

size_t qeltArrayStorageBytes(int capacity, int elementSize) {
  if (elementSize <= 0 || capacity < 0) return 0;
  return BlockBytes(capacity, elementSize);
}

QELTArrayHeader* qeltArrayAllocate(int capacity, int elementSize) {
  const size_t bytes = qeltArrayStorageBytes(capacity, elementSize);
  if (bytes == 0) return nullptr;
  auto* header = static_cast<QELTArrayHeader*>(std::malloc(bytes));
  if (!header) return nullptr;
  *header = QELTArrayHeader{0, capacity, elementSize, 0};
  return header;
}

QELTArrayHeader* qeltArrayPlace(void* storage, int capacity, int elementSize) {
  if (!storage || reinterpret_cast<uintptr_t>(storage) % QELT_ARRAY_STORAGE_ALIGNMENT != 0) return nullptr;
  if (qeltArrayStorageBytes(capacity, elementSize) == 0) return nullptr;
  return new (storage) QELTArrayHeader{0, capacity, elementSize, QELT_ARRAY_BORROWED_STORAGE};
}

bool qeltArrayOwnsStorage(const QELTArrayHeader* header) { return header && !Borrowed(header); }

bool qeltArrayAdd(QELTArrayHeader** header, const void* element) { return qeltArrayAppend(header, element, 1); }

bool qeltArrayAppend(QELTArrayHeader** header, const void* elements, int count) {
  if (!header || !*header || count < 0) return false;
  if (count == 0) return true;
  if (!elements) return false;
  QELTArrayHeader* h = *header;
  // Written as a subtraction because count + count could itself overflow int.
  if (h->count > INT_MAX - count) return false;
  // The source may lie in this array's own storage, which growing can move.
  const ptrdiff_t ownOffset = OffsetInto(h, elements);
  if (!GrowFor(header, h->count + count)) return false;
  h = *header;
  // An offset found before growing is applied to the block as it is now. Stored elements beyond
  // the count give -1, yet their address still holds: a block that starts at or after the count
  // and ends within the capacity fits without growing.
  const void* source = ownOffset < 0 ? elements : ElementsOf(h) + ownOffset;
  // memmove: after a Clear the source may be stored elements beyond the count, which the
  // destination overlaps.
  std::memmove(ElementsOf(h) + static_cast<size_t>(h->count) * static_cast<size_t>(h->elementSize), source,
               static_cast<size_t>(count) * static_cast<size_t>(h->elementSize));
  h->count += count;
  return true;
}

bool qeltArrayReserve(QELTArrayHeader** header, int capacity) {
  if (!header || !*header || capacity < 0) return false;
  if (capacity <= (*header)->capacity) return true;
  return Resize(header, capacity);
}

int qeltArrayCount(const QELTArrayHeader* header) { return header ? header->count : 0; }

void* qeltArrayData(QELTArrayHeader* header) { return header ? ElementsOf(header) : nullptr; }

const void* qeltArrayData(const QELTArrayHeader* header) { return header ? ElementsOf(header) : nullptr; }

void qeltArrayClear(QELTArrayHeader* header) {
  if (header) header->count = 0;
}

QELTArrayHeader* qeltArrayCopy(const QELTArrayHeader* header) {
  if (!header) return nullptr;
  // The copy drops spare room: 3 elements in a capacity of 8 give a capacity of 3. An empty array
  // gets room for one, so later doubling starts from 1.
  const int capacity = header->count > 0 ? header->count : 1;
  QELTArrayHeader* copy = qeltArrayAllocate(capacity, header->elementSize);
  if (!copy) return nullptr;
  std::memcpy(ElementsOf(copy), ElementsOf(header),
              static_cast<size_t>(header->count) * static_cast<size_t>(header->elementSize));
  copy->count = header->count;
  return copy;
}

void qeltArrayFree(QELTArrayHeader* header, QELTArrayFreeCallback* callback) {
  if (!header) return;
  if (callback) {
    char* element = ElementsOf(header);
    // Only counted elements reach the callback, so after a Clear it is not called at all.
    for (int i = 0; i < header->count; ++i, element += header->elementSize) callback->FreeElement(element);
  }
  if (!Borrowed(header)) std::free(header);
}
