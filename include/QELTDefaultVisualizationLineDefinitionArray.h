#ifndef QELT_DEFAULT_VISUALIZATION_LINE_DEFINITION_ARRAY_H
#define QELT_DEFAULT_VISUALIZATION_LINE_DEFINITION_ARRAY_H

#include "QELTBase.h"
#include "QELTVisualizationExport.h"
#include "QELTVisualizationHandle.h"
#include "QELTVisualizationLineDefinitionArray.h"

// Line definition array that producers fill.
class QELT_VIS_API QELTDefaultVisualizationLineDefinitionArray : public QELTVisualizationLineDefinitionArray {
 public:
  QELTDefaultVisualizationLineDefinitionArray();
  ~QELTDefaultVisualizationLineDefinitionArray() override;

  QELTResult GetLineDefinitionData(QELTVisualizationLineFormat& format, const int*& indices, int& count) override;

  // Replaces format and indices with `format` and a copy of
  // indices[0 .. count-1]; the caller keeps its block, which may be null when
  // count is 0. Index values are not checked against any points array.
  // QELT_E_INVALID_ARGUMENT for format 0, count < 0, or a null block with
  // count > 0; QELT_E_FAIL when the storage cannot grow. Nothing changes on
  // failure.
  virtual QELTResult SetLineDefinitionData(QELTVisualizationLineFormat format, const int* const indices, int count);
};

QELT_VIS_DECLARE_HANDLE(QELTDefaultVisualizationLineDefinitionArrayHandle, QELTDefaultVisualizationLineDefinitionArray);

#endif  // QELT_DEFAULT_VISUALIZATION_LINE_DEFINITION_ARRAY_H
