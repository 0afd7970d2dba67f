#ifndef QELT_REFERENCE_COUNT_H
#define QELT_REFERENCE_COUNT_H

#include <atomic>
#include <cstdint>

#include "QELTBaseExport.h"

// Intrusive reference count. Lowering the count never destroys the object:
// the holder that lowers it deletes the object when the count reaches 0.
//
// Threads. Raising and lowering are atomic, so any number of threads may
// read one finished model at once, including every getter that hands out a
// counted handle and copies of handles to the same objects. What must not
// run concurrently with anything else on the same objects:
// - modifying the model (any setter, adder, Detach..., Remove..., and an
//   exporter's preprocessing, which the utilities' queries run);
// - the first text query of one PMI body (GetTextCount, or GetText with an
//   index in range), which resolves its framed texts; the first queries of
//   different bodies may run on different threads, also when their texts
//   share text properties;
// - the first GetPointData of a point set that holds no index, which stores
//   its generated trivial indices.
// After those first queries, reading has no side effect.
class QELT_BASE_API QELTReferenceCount {
 public:
  // The constructor and the destructor are inline (the vtable stays with
  // RaiseReference in the base library): every model object runs both.
  explicit QELTReferenceCount(uint64_t initial) : m_referenceCount(initial) {}
  // A copy is a new object: it starts at 0 and the source's count is not
  // copied.
  QELTReferenceCount(const QELTReferenceCount& other);
  // Assignment leaves this object's count as it was, so assigning one model
  // object to another never corrupts ownership.
  QELTReferenceCount& operator=(const QELTReferenceCount& other);
  virtual ~QELTReferenceCount() = default;

  // Both return the count after the change, read in the same atomic step, so
  // two threads lowering one object see two different results and exactly
  // one of them sees 0. Lowering a count of 0 keeps 0.
  virtual uint64_t RaiseReference();
  virtual uint64_t LowerReference();
  // A fixed name for diagnostics; never overridden by the model classes.
  virtual const char* GetName() const;

  // A snapshot: another thread may change the count right after it is read,
  // so a holder that shares objects across threads decides on deletion from
  // the result of LowerReference (as qeltReleaseReference does).
  uint64_t GetReferenceCount() const { return m_referenceCount.load(std::memory_order_acquire); }

 private:
  std::atomic<uint64_t> m_referenceCount;
};

// Lowers the count of `object` and deletes it when that lowering brought the
// count to 0. Null is ignored. This is the release step every plain-pointer
// holder runs; it is inline so that releasing an empty holder costs no call.
inline void qeltReleaseReference(QELTReferenceCount* object) {
  if (object && object->LowerReference() == 0) delete object;
}

#endif  // QELT_REFERENCE_COUNT_H
