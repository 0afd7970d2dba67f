#ifndef QELT_DEFAULT_VISUALIZATION_COLORS_ARRAY_H
#define QELT_DEFAULT_VISUALIZATION_COLORS_ARRAY_H

#include "QELTBase.h"
#include "QELTVisualizationColorsArray.h"
#include "QELTVisualizationExport.h"

// Color list that owns its colors outright: its destruction deletes every
// non-null color in it without reading or lowering reference counts. There
// is no handle class for color lists.
class QELT_VIS_API QELTDefaultVisualizationColorsArray : public QELTVisualizationColorsArray {
 public:
  QELTDefaultVisualizationColorsArray();
  // Deletes every non-null color, in order.
  ~QELTDefaultVisualizationColorsArray() override;
  // Copying would leave two lists owning the same colors.
  QELTDefaultVisualizationColorsArray(const QELTDefaultVisualizationColorsArray&) = delete;
  QELTDefaultVisualizationColorsArray& operator=(const QELTDefaultVisualizationColorsArray&) = delete;

  QELTResult GetColors(const QELTVisualizationColor**& colors, int& count) override;

  // Appends `color` unchanged, null included, without raising its count. The
  // list then owns the color: it must come from new, be held by nobody else
  // and not be deleted by the caller. QELT_E_FAIL when the list cannot grow
  // (the caller then still owns the color); otherwise QELT_S_OK.
  virtual QELTResult AddColor(QELTVisualizationColor* color);
};

#endif  // QELT_DEFAULT_VISUALIZATION_COLORS_ARRAY_H
