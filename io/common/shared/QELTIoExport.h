#ifndef QELT_IO_EXPORT_H
#define QELT_IO_EXPORT_H

// Symbol visibility of the io libraries (readers, writers, the consumer kit).
// Each is a shared library built with hidden visibility (QELT_IO_BUILDING);
// its users see QELT_IO_SHARED. Whole published classes and free functions
// carry QELT_IO_API.
#if defined(QELT_IO_BUILDING) || defined(QELT_IO_SHARED)
#define QELT_IO_API __attribute__((visibility("default")))
#else
#define QELT_IO_API
#endif

#endif  // QELT_IO_EXPORT_H
