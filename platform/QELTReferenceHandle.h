#ifndef QELT_REFERENCE_HANDLE_H
#define QELT_REFERENCE_HANDLE_H

#include "QELTBaseExport.h"
#include "QELTReferenceCount.h"

// Holds one reference to a counted object. Taking an object raises its count;
// letting go lowers it and deletes the object when the count reaches 0.
// Typed handles derive from this class and read `m_object` directly.
class QELT_BASE_API QELTReferenceHandle {
 public:
  // Inline, as are the constructors and the assignment: a model holds several handles per object,
  // and a call into the base library for each empty one cost more than the test it runs.
  virtual ~QELTReferenceHandle() { qeltReleaseReference(m_object); }
  // True when the handle refers to an object.
  virtual bool IsValid() const;

 protected:
  QELTReferenceHandle(QELTReferenceCount* object = nullptr) : m_object(object) {
    if (m_object) m_object->RaiseReference();
  }
  QELTReferenceHandle(const QELTReferenceHandle& other) : m_object(other.m_object) {
    if (m_object) m_object->RaiseReference();
  }
  // Takes the other handle's object first, then lets go of the old one, so
  // self-assignment and assignment between handles of one object are safe.
  QELTReferenceHandle& operator=(const QELTReferenceHandle& other) {
    QELTReferenceCount* const previous = m_object;
    m_object = other.m_object;
    if (m_object) m_object->RaiseReference();
    qeltReleaseReference(previous);
    return *this;
  }
  // Both compare the stored object pointers.
  bool operator==(const QELTReferenceHandle& other) const { return m_object == other.m_object; }
  bool operator<(const QELTReferenceHandle& other) const { return m_object < other.m_object; }

  QELTReferenceCount* m_object;
};

#endif  // QELT_REFERENCE_HANDLE_H
