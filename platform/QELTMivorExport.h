#ifndef QELT_MIVOR_EXPORT_H
#define QELT_MIVOR_EXPORT_H

// Symbol visibility of the translation framework; see QELTBaseExport.h.
#if defined(QELT_MIVOR_BUILDING) || defined(QELT_MIVOR_SHARED)
#define QELT_MIVOR_API __attribute__((visibility("default")))
#else
#define QELT_MIVOR_API
#endif

#endif  // QELT_MIVOR_EXPORT_H
