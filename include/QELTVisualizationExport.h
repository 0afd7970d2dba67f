#ifndef QELT_VISUALIZATION_EXPORT_H
#define QELT_VISUALIZATION_EXPORT_H

// Symbol visibility of the visualization library. The library is built with
// hidden visibility (QELT_VIS_BUILDING); users of the shared library see
// QELT_VIS_SHARED. Whole published classes carry QELT_VIS_API, so their
// vtables and type information are shared across the boundary.
#if defined(QELT_VIS_BUILDING) || defined(QELT_VIS_SHARED)
#define QELT_VIS_API __attribute__((visibility("default")))
#else
#define QELT_VIS_API
#endif

#endif  // QELT_VISUALIZATION_EXPORT_H
