#ifndef QELT_REFERENCE_HANDLE_H
#define QELT_REFERENCE_HANDLE_H

#include "QELTBaseExport.h"
#include "QELTReferenceCount.h"

// Holds one reference to a counted object. Taking an object raises its count;
// letting go lowers it and deletes the object when the count reaches 0.
// Typed handles derive from this class and read `m_object` directly.
class QELT_BASE_API QELTReferenceHandle {
 public:
  virtual ~QELTReferenceHandle();
  // True when the handle refers to an object.
  virtual bool IsValid() const;

 protected:
  QELTReferenceHandle(QELTReferenceCount* object = nullptr);
  QELTReferenceHandle(const QELTReferenceHandle& other);
  // Takes the other handle's object first, then lets go of the old one, so
  // self-assignment and assignment between handles of one object are safe.
  QELTReferenceHandle& operator=(const QELTReferenceHandle& other);
  // Both compare the stored object pointers.
  bool operator==(const QELTReferenceHandle& other) const;
  bool operator<(const QELTReferenceHandle& other) const;

  QELTReferenceCount* m_object;
};

#endif  // QELT_REFERENCE_HANDLE_H
