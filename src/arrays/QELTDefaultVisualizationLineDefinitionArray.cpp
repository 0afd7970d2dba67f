/*
 * Stores one line definition, a format with its index list, which a successful set replaces as a
 * whole and a get exposes without copying.
 */
#include "QELTDefaultVisualizationLineDefinitionArray.h"

QELTDefaultVisualizationLineDefinitionArray::QELTDefaultVisualizationLineDefinitionArray() = default;
QELTDefaultVisualizationLineDefinitionArray::~QELTDefaultVisualizationLineDefinitionArray() = default;

QELTResult QELTDefaultVisualizationLineDefinitionArray::GetLineDefinitionData(QELTVisualizationLineFormat& format,
                                                                              const int*& indices, int& count) {
  format = QELT_VIS_LINE_FORMAT_NONE;
  indices = nullptr;
  count = 0;
  // A format set with no indices still reads as no definition, because both parts are needed.
  if (m_format == QELT_VIS_LINE_FORMAT_NONE || m_indices.Count() == 0) return QELT_E_FAIL;
  format = m_format;
  count = m_indices.Count();
  // Points into the member list, so the next successful set can invalidate it.
  indices = m_indices.Data();
  return QELT_S_OK;
}

QELTResult QELTDefaultVisualizationLineDefinitionArray::SetLineDefinitionData(QELTVisualizationLineFormat format,
                                                                              const int* const indices, int count) {
  // A count of 0 is accepted even with null indices; it empties the list, after which
  // GetLineDefinitionData fails.
  if (format == QELT_VIS_LINE_FORMAT_NONE || count < 0 || (count > 0 && !indices)) return QELT_E_INVALID_ARGUMENT;
  // Growing first keeps the old definition intact when memory runs out.
  if (!m_indices.Reserve(count)) return QELT_E_FAIL;
  m_indices.Clear();
  m_indices.Append(indices, count);
  m_format = format;
  return QELT_S_OK;
}

QELT_VIS_DEFINE_HANDLE(QELTDefaultVisualizationLineDefinitionArrayHandle);
