#ifndef QELT_VISUALIZATION_LINE_DEFINITION_ARRAY_H
#define QELT_VISUALIZATION_LINE_DEFINITION_ARRAY_H

#include <cstdint>

#include "QELTBase.h"
#include "QELTVisualizationDataArray.h"
#include "QELTVisualizationExport.h"
#include "QELTVisualizationHandle.h"

// How the points of one polyline are connected: one line format and one
// sequence of indices. Each index is a coordinate offset into the polyline's
// points block (three times the point's number). Setting replaces the whole
// definition.
class QELT_VIS_API QELTVisualizationLineDefinitionArray : public QELTVisualizationDataArray {
 public:
  // How the indices form lines. 0 means no format and is refused; the PMI body
  // reads 2 and 3 as closed lines and every other value as an open line.
  enum QELTVisualizationLineFormat : std::int32_t { QELT_VIS_LINE_FORMAT_NONE = 0 };

  QELTVisualizationLineDefinitionArray();
  ~QELTVisualizationLineDefinitionArray() override;

  // Writes 0, null and 0 first. With a format and at least one index stored,
  // writes the format, the address of the first index (borrowed; valid until
  // the next set or the array's destruction) and the index count, QELT_S_OK;
  // otherwise QELT_E_FAIL.
  virtual QELTResult GetLineDefinitionData(QELTVisualizationLineFormat& format, const int*& indices, int& count) = 0;

 protected:
  QELTVisualizationLineFormat m_format;
  // Coordinate offsets into the points block, in drawing order.
  QELTDynamicArray<int> m_indices;
};

QELT_VIS_DECLARE_HANDLE(QELTVisualizationLineDefinitionArrayHandle, QELTVisualizationLineDefinitionArray);

#endif  // QELT_VISUALIZATION_LINE_DEFINITION_ARRAY_H
