#ifndef QELT_BASE_EXPORT_H
#define QELT_BASE_EXPORT_H

// Symbol visibility of the base library. The library is built with hidden
// visibility; only what carries this macro is exported.
#if defined(QELT_BASE_BUILDING) || defined(QELT_BASE_SHARED)
#define QELT_BASE_API __attribute__((visibility("default")))
#else
#define QELT_BASE_API
#endif

#endif  // QELT_BASE_EXPORT_H
