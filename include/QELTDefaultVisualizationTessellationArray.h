#ifndef QELT_DEFAULT_VISUALIZATION_TESSELLATION_ARRAY_H
#define QELT_DEFAULT_VISUALIZATION_TESSELLATION_ARRAY_H

#include "QELTBase.h"
#include "QELTVisualizationExport.h"
#include "QELTVisualizationHandle.h"
#include "QELTVisualizationTessellationArray.h"

// Tessellation array that producers fill. It owns every group's index array
// and destroys them when it is destroyed.
class QELT_VIS_API QELTDefaultVisualizationTessellationArray : public QELTVisualizationTessellationArray {
 public:
  QELTDefaultVisualizationTessellationArray();
  // Deletes every group's index array, adopted ones included.
  ~QELTDefaultVisualizationTessellationArray() override;
  // Copying would leave two arrays owning the same groups.
  QELTDefaultVisualizationTessellationArray(const QELTDefaultVisualizationTessellationArray&) = delete;
  QELTDefaultVisualizationTessellationArray& operator=(const QELTDefaultVisualizationTessellationArray&) = delete;

  QELTResult GetTessellationCount(int& count) const override;
  QELTResult GetTessellationData(int index, QELTVisualizationTessellationFormat& format, const int*& indices,
                                 int& count) const override;

  // Adopts `indices` as a new group: on QELT_S_OK this array owns it (the
  // caller created it with new and must neither delete nor change it).
  // QELT_E_INVALID_ARGUMENT for format 0, a null array or fewer than 3
  // indices; then nothing changes and the caller still owns `indices`.
  // QELT_E_FAIL, nothing adopted, when the group list cannot grow.
  virtual QELTResult AddTessellationData(QELTVisualizationTessellationFormat format, QELTDynamicArray<int>* indices);
  // Adds a new group holding a copy of indices[0 .. count-1]; only reads the
  // block, which the caller keeps. QELT_E_INVALID_ARGUMENT for format 0, a
  // null block or count < 3; QELT_E_FAIL when the group cannot be created.
  // Nothing changes on failure.
  virtual QELTResult AddTessellationData(QELTVisualizationTessellationFormat format, int* const indices, int count);

 private:
  // Appends an owned group and its format, or neither.
  QELTResult AppendGroup(QELTVisualizationTessellationFormat format, QELTDynamicArray<int>* group);

  // The format of each group, in the order of addition.
  QELTDynamicArray<int> m_formats;
  // One owned index array per group, same order.
  QELTDynamicArray<QELTDynamicArray<int>*> m_groups;
};

QELT_VIS_DECLARE_HANDLE(QELTDefaultVisualizationTessellationArrayHandle, QELTDefaultVisualizationTessellationArray);

#endif  // QELT_DEFAULT_VISUALIZATION_TESSELLATION_ARRAY_H
