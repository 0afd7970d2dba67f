#include "QELTDefaultVisualizationTessellationArray.h"

#include <climits>
#include <new>

namespace {

constexpr int kMinimumGroupSize = 3;

// Makes room for one more element. A full array doubles its capacity, so that
// a long series of adds moves each list only a logarithmic number of times;
// reserving exactly one more would move both lists on every add.
template <typename T>
bool ReserveOneMore(QELTDynamicArray<T>& array) {
  const int count = array.Count();
  if (count < array.Capacity()) return true;
  if (count == INT_MAX) return false;
  const int doubled = count > INT_MAX / 2 ? INT_MAX : 2 * count;
  return array.Reserve(doubled > count ? doubled : count + 1);
}

}  // namespace

QELTDefaultVisualizationTessellationArray::QELTDefaultVisualizationTessellationArray() = default;

QELTDefaultVisualizationTessellationArray::~QELTDefaultVisualizationTessellationArray() {
  for (int i = 0; i < m_groups.Count(); ++i) delete m_groups[i];
  m_groups.Clear();
  m_formats.Clear();
}

QELTResult QELTDefaultVisualizationTessellationArray::GetTessellationCount(int& count) const {
  count = m_groups.Count();
  return QELT_S_OK;
}

QELTResult QELTDefaultVisualizationTessellationArray::GetTessellationData(int index,
                                                                          QELTVisualizationTessellationFormat& format,
                                                                          const int*& indices, int& count) const {
  format = QELT_VIS_TESSELLATION_FORMAT_NONE;
  indices = nullptr;
  count = 0;
  if (m_groups.Count() == 0 || m_formats.Count() != m_groups.Count()) return QELT_E_FAIL;
  if (index < 0 || index >= m_groups.Count()) return QELT_E_INVALID_ARGUMENT;
  const QELTDynamicArray<int>* group = m_groups[index];
  if (!group) return QELT_E_FAIL;
  count = group->Count();
  indices = group->Data();
  format = static_cast<QELTVisualizationTessellationFormat>(m_formats[index]);
  return QELT_S_OK;
}

QELTResult QELTDefaultVisualizationTessellationArray::AddTessellationData(QELTVisualizationTessellationFormat format,
                                                                          QELTDynamicArray<int>* indices) {
  if (format == QELT_VIS_TESSELLATION_FORMAT_NONE || !indices || indices->Count() < kMinimumGroupSize) {
    return QELT_E_INVALID_ARGUMENT;
  }
  return AppendGroup(format, indices);
}

QELTResult QELTDefaultVisualizationTessellationArray::AddTessellationData(QELTVisualizationTessellationFormat format,
                                                                          int* const indices, int count) {
  if (format == QELT_VIS_TESSELLATION_FORMAT_NONE || !indices || count < kMinimumGroupSize) {
    return QELT_E_INVALID_ARGUMENT;
  }
  auto* group = new (std::nothrow) QELTDynamicArray<int>();
  if (!group || !group->Append(indices, count)) {
    delete group;
    return QELT_E_FAIL;
  }
  const QELTResult result = AppendGroup(format, group);
  if (!result.IsSuccess()) delete group;
  return result;
}

QELTResult QELTDefaultVisualizationTessellationArray::AppendGroup(QELTVisualizationTessellationFormat format,
                                                                  QELTDynamicArray<int>* group) {
  // Room for both entries first, so that the two lists never differ in length.
  if (!ReserveOneMore(m_groups) || !ReserveOneMore(m_formats)) return QELT_E_FAIL;
  m_groups.Add(group);
  m_formats.Add(format);
  return QELT_S_OK;
}

QELT_VIS_DEFINE_HANDLE(QELTDefaultVisualizationTessellationArrayHandle);
