#ifndef QELT_REFERENCE_COUNT_H
#define QELT_REFERENCE_COUNT_H

#include <cstdint>

#include "QELTBaseExport.h"

// Intrusive reference count. Lowering the count never destroys the object:
// the holder that lowers it reads the count and deletes the object at 0.
// Counts are not atomic; a model is not shared between threads while it is
// modified.
class QELT_BASE_API QELTReferenceCount {
 public:
  explicit QELTReferenceCount(uint64_t initial);
  // A copy is a new object: it starts at 0 and the source's count is not
  // copied.
  QELTReferenceCount(const QELTReferenceCount& other);
  // Assignment leaves this object's count as it was, so assigning one model
  // object to another never corrupts ownership.
  QELTReferenceCount& operator=(const QELTReferenceCount& other);
  virtual ~QELTReferenceCount();

  // Both return the count after the change. Lowering a count of 0 keeps 0.
  virtual uint64_t RaiseReference();
  virtual uint64_t LowerReference();
  // A fixed name for diagnostics; never overridden by the model classes.
  virtual const char* GetName() const;

  uint64_t GetReferenceCount() const { return m_referenceCount; }

 private:
  uint64_t m_referenceCount;
};

// Lowers the count of `object` and deletes it when the count reaches 0.
// Null is ignored. This is the release step every plain-pointer holder runs.
QELT_BASE_API void qeltReleaseReference(QELTReferenceCount* object);

#endif  // QELT_REFERENCE_COUNT_H
