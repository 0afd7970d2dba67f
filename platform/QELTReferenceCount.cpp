#include "QELTReferenceCount.h"

QELTReferenceCount::QELTReferenceCount(uint64_t initial) : m_referenceCount(initial) {}

QELTReferenceCount::QELTReferenceCount(const QELTReferenceCount&) : m_referenceCount(0) {}

QELTReferenceCount& QELTReferenceCount::operator=(const QELTReferenceCount&) { return *this; }

QELTReferenceCount::~QELTReferenceCount() = default;

uint64_t QELTReferenceCount::RaiseReference() { return ++m_referenceCount; }

uint64_t QELTReferenceCount::LowerReference() {
  if (m_referenceCount > 0) --m_referenceCount;
  return m_referenceCount;
}

const char* QELTReferenceCount::GetName() const { return "QELTReferenceCount"; }

void qeltReleaseReference(QELTReferenceCount* object) {
  if (!object) return;
  object->LowerReference();
  if (object->GetReferenceCount() == 0) delete object;
}
