#ifndef QELT_VISUALIZATION_DATA_ARRAY_H
#define QELT_VISUALIZATION_DATA_ARRAY_H

#include "QELTBase.h"
#include "QELTVisualizationExport.h"
#include "QELTVisualizationPooledAllocation.h"

// Empty base of the counted array types (points, normals, tessellation, line
// definitions, PIDs, colors, text properties, views, captures). A new object
// starts with reference count 0.
class QELT_VIS_API QELTVisualizationDataArray : public QELTReferenceCount {
 public:
  QELTVisualizationDataArray();
  virtual ~QELTVisualizationDataArray();

  QELT_VIS_DECLARE_POOLED_ALLOCATION()
};

#endif  // QELT_VISUALIZATION_DATA_ARRAY_H
