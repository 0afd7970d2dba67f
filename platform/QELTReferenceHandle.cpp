#include "QELTReferenceHandle.h"

// The one out-of-line virtual function, so that the vtable and type information live in the base
// library.
bool QELTReferenceHandle::IsValid() const { return m_object != nullptr; }
