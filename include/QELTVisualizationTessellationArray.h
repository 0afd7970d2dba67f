#ifndef QELT_VISUALIZATION_TESSELLATION_ARRAY_H
#define QELT_VISUALIZATION_TESSELLATION_ARRAY_H

#include <cstdint>

#include "QELTBase.h"
#include "QELTVisualizationDataArray.h"
#include "QELTVisualizationExport.h"
#include "QELTVisualizationHandle.h"

// The index groups that join the vertices of one mesh into faces. Each group
// holds at least three indices and a non-zero format; formats and indices are
// handed back exactly as they were added, never interpreted.
class QELT_VIS_API QELTVisualizationTessellationArray : public QELTVisualizationDataArray {
 public:
  // How a group's indices form faces. 0 means no format and is refused; every
  // other value is the consumer's to define.
  enum QELTVisualizationTessellationFormat : std::int32_t { QELT_VIS_TESSELLATION_FORMAT_NONE = 0 };

  QELTVisualizationTessellationArray();
  ~QELTVisualizationTessellationArray() override;

  // Writes the number of groups; always QELT_S_OK.
  virtual QELTResult GetTessellationCount(int& count) const = 0;
  // Writes 0, null and 0 first. QELT_E_FAIL when there is no group;
  // QELT_E_INVALID_ARGUMENT when index is outside [0, group count). Otherwise
  // writes the group's format, the address of its first index (borrowed;
  // valid until this array is destroyed) and its index count.
  virtual QELTResult GetTessellationData(int index, QELTVisualizationTessellationFormat& format, const int*& indices,
                                         int& count) const = 0;
};

QELT_VIS_DECLARE_HANDLE(QELTVisualizationTessellationArrayHandle, QELTVisualizationTessellationArray);

#endif  // QELT_VISUALIZATION_TESSELLATION_ARRAY_H
