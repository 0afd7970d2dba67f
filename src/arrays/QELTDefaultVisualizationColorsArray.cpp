/*
 * Collects raw color pointers, hands out its own storage to readers, and deletes the colors when
 * it is destroyed.
 */
#include "QELTDefaultVisualizationColorsArray.h"

#include "QELTVisualizationColor.h"

QELTDefaultVisualizationColorsArray::QELTDefaultVisualizationColorsArray() = default;

QELTDefaultVisualizationColorsArray::~QELTDefaultVisualizationColorsArray() {
  // The list owns its colors outright: their reference counts are neither
  // read nor lowered.
  for (int i = 0; i < m_colors.Count(); ++i) delete m_colors[i];
  m_colors.Clear();
}

QELTResult QELTDefaultVisualizationColorsArray::GetColors(const QELTVisualizationColor**& colors, int& count) {
  colors = nullptr;
  count = 0;
  if (m_colors.Count() == 0) return QELT_E_FAIL;
  colors = const_cast<const QELTVisualizationColor**>(m_colors.Data());
  count = m_colors.Count();
  return QELT_S_OK;
}

// A stored color belongs to the list from here on, so it must come from new and be added only
// once; a second entry would be deleted twice.
QELTResult QELTDefaultVisualizationColorsArray::AddColor(QELTVisualizationColor* color) {
  return m_colors.Add(color) ? QELT_S_OK : QELT_E_FAIL;
}
