#ifndef QELT_VISUALIZATION_COLORS_ARRAY_H
#define QELT_VISUALIZATION_COLORS_ARRAY_H

#include "QELTBase.h"
#include "QELTVisualizationDataArray.h"
#include "QELTVisualizationExport.h"

class QELTVisualizationColor;

// An ordered list of colors, offered to producers and consumers as a plain
// container. Readers borrow the color pointers.
class QELT_VIS_API QELTVisualizationColorsArray : public QELTVisualizationDataArray {
 public:
  QELTVisualizationColorsArray();
  ~QELTVisualizationColorsArray() override;

  // Writes null and 0 first; for a non-empty list writes the address of the
  // first stored pointer (borrowed; valid until the next add or the list's
  // destruction) and the number of pointers, null entries included.
  // QELT_E_FAIL when the list is empty.
  virtual QELTResult GetColors(const QELTVisualizationColor**& colors, int& count) = 0;

 protected:
  // The added color pointers, in order of addition.
  QELTDynamicArray<QELTVisualizationColor*> m_colors;
};

#endif  // QELT_VISUALIZATION_COLORS_ARRAY_H
