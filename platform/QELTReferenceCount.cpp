#include "QELTReferenceCount.h"

static_assert(sizeof(std::atomic<uint64_t>) == sizeof(uint64_t) && std::atomic<uint64_t>::is_always_lock_free,
              "the atomic count keeps the layout of a plain 64-bit count");

QELTReferenceCount::QELTReferenceCount(const QELTReferenceCount&) : m_referenceCount(0) {}

QELTReferenceCount& QELTReferenceCount::operator=(const QELTReferenceCount&) { return *this; }

// Taking a reference needs no ordering: the caller already holds one (or is
// the creator), so the object cannot go away meanwhile.
uint64_t QELTReferenceCount::RaiseReference() { return m_referenceCount.fetch_add(1, std::memory_order_relaxed) + 1; }

// Release orders this holder's last use before the count falls; acquire makes
// the thread that brings it to 0 see every other holder's uses before it
// deletes the object.
uint64_t QELTReferenceCount::LowerReference() {
  uint64_t current = m_referenceCount.load(std::memory_order_relaxed);
  while (current > 0) {
    if (m_referenceCount.compare_exchange_weak(current, current - 1, std::memory_order_acq_rel,
                                               std::memory_order_relaxed))
      return current - 1;
  }
  return 0;
}

const char* QELTReferenceCount::GetName() const { return "QELTReferenceCount"; }
