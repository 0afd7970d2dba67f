#ifndef QELT_DEFAULT_VISUALIZATION_ATTRIBUTES_H
#define QELT_DEFAULT_VISUALIZATION_ATTRIBUTES_H

#include "QELTVisualizationAttributes.h"

// Holds one reference on each attribute set, through its handle member; an attribute once set can
// be replaced but not removed.
class QELT_VIS_API QELTDefaultVisualizationAttributes : public QELTVisualizationAttributes {
 public:
  // All four attributes unset; reference count 0.
  QELTDefaultVisualizationAttributes();
  // Releases the font, line type, hidden flag and color, in this order.
  virtual ~QELTDefaultVisualizationAttributes();

  QELTResult GetColor(QELTVisualizationColorHandle& color) const override;
  QELTResult GetHidden(QELTVisualizationHiddenHandle& hidden) const override;
  QELTResult GetLineType(QELTVisualizationLineTypeHandle& lineType) const override;
  QELTResult GetFont(QELTVisualizationFontHandle& font) const override;

  // Each setter: a handle that refers to an object replaces the held one (whose reference is
  // released), QELT_S_OK; an empty handle gives QELT_E_INVALID_ARGUMENT and keeps the held one.
  virtual QELTResult SetColor(QELTVisualizationColorHandle color);
  virtual QELTResult SetHidden(QELTVisualizationHiddenHandle hidden);
  virtual QELTResult SetLineType(QELTVisualizationLineTypeHandle lineType);
  virtual QELTResult SetFont(QELTVisualizationFontHandle font);

 private:
  QELTDefaultVisualizationAttributes(const QELTDefaultVisualizationAttributes&) = delete;
  QELTDefaultVisualizationAttributes& operator=(const QELTDefaultVisualizationAttributes&) = delete;

  QELTVisualizationColorHandle m_color;
  QELTVisualizationHiddenHandle m_hidden;
  QELTVisualizationLineTypeHandle m_lineType;
  QELTVisualizationFontHandle m_font;
};

QELT_VIS_DECLARE_HANDLE(QELTDefaultVisualizationAttributesHandle, QELTDefaultVisualizationAttributes);

#endif  // QELT_DEFAULT_VISUALIZATION_ATTRIBUTES_H
