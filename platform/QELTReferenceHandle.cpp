#include "QELTReferenceHandle.h"

QELTReferenceHandle::QELTReferenceHandle(QELTReferenceCount* object) : m_object(object) {
  if (m_object) m_object->RaiseReference();
}

QELTReferenceHandle::QELTReferenceHandle(const QELTReferenceHandle& other) : m_object(other.m_object) {
  if (m_object) m_object->RaiseReference();
}

QELTReferenceHandle& QELTReferenceHandle::operator=(const QELTReferenceHandle& other) {
  QELTReferenceCount* previous = m_object;
  m_object = other.m_object;
  if (m_object) m_object->RaiseReference();
  qeltReleaseReference(previous);
  return *this;
}

QELTReferenceHandle::~QELTReferenceHandle() { qeltReleaseReference(m_object); }

bool QELTReferenceHandle::IsValid() const { return m_object != nullptr; }

bool QELTReferenceHandle::operator==(const QELTReferenceHandle& other) const { return m_object == other.m_object; }

bool QELTReferenceHandle::operator<(const QELTReferenceHandle& other) const { return m_object < other.m_object; }
