#ifndef QELT_VISUALIZATION_DATA_PRIMITIVE_H
#define QELT_VISUALIZATION_DATA_PRIMITIVE_H

#include "QELTBase.h"
#include "QELTVisualizationExport.h"

// Empty counted base with no operations of its own; no published type takes
// it. A new object starts with reference count 0.
class QELT_VIS_API QELTVisualizationDataPrimitive : public QELTReferenceCount {
 public:
  QELTVisualizationDataPrimitive();
  virtual ~QELTVisualizationDataPrimitive();
};

#endif  // QELT_VISUALIZATION_DATA_PRIMITIVE_H
