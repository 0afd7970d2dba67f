#ifndef QELT_VISUALIZATION_HANDLE_H
#define QELT_VISUALIZATION_HANDLE_H

#include "QELTBase.h"
#include "QELTVisualizationExport.h"

// Declares the typed handle class `Handle` whose target type is `Target`.
//
// A handle holds one counted reference to its object: building it on a
// pointer or copying it raises the count, reassigning or destroying it lowers
// the count and deletes the object when the count reaches 0. Each handle is a
// distinct class with no data of its own; two handle classes never convert
// into each other. Converting an empty handle gives null; `operator->` does
// not test for null. Use after `Target` is complete; pair it with
// QELT_VIS_DEFINE_HANDLE in one source of the library.
#define QELT_VIS_DECLARE_HANDLE(Handle, Target)                                                   \
  class QELT_VIS_API Handle : public QELTReferenceHandle {                                        \
   public:                                                                                        \
    Handle(Target* object = nullptr) : QELTReferenceHandle(object) {}                             \
    Handle(const Handle& other) : QELTReferenceHandle(other) {}                                   \
    const Handle& operator=(const Handle& other) {                                                \
      QELTReferenceHandle::operator=(other);                                                      \
      return *this;                                                                               \
    }                                                                                             \
    bool operator==(const Handle& other) const { return QELTReferenceHandle::operator==(other); } \
    bool operator<(const Handle& other) const { return QELTReferenceHandle::operator<(other); }   \
    operator Target*() const { return static_cast<Target*>(m_object); }                           \
    Target* operator->() { return static_cast<Target*>(m_object); }                               \
    const Target* operator->() const { return static_cast<const Target*>(m_object); }             \
    virtual ~Handle();                                                                            \
  }

// Defines the out-of-line members of a handle declared with
// QELT_VIS_DECLARE_HANDLE, so that its vtable lives in the library.
#define QELT_VIS_DEFINE_HANDLE(Handle) Handle::~Handle() = default

#endif  // QELT_VISUALIZATION_HANDLE_H
