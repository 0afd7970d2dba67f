#ifndef QELT_VISUALIZATION_ATTRIBUTE_H
#define QELT_VISUALIZATION_ATTRIBUTE_H

#include "QELTVisualizationExport.h"
#include "QELTBase.h"

// A typed attribute; GetType names its kind with one of the QELT_VIS_ATTR_ constants.
class QELT_VIS_API QELTVisualizationAttribute : public QELTReferenceCount {
 public:
  static const QELTString QELT_VIS_ATTR_BOUNDINGVOLUME;  // "QELTVisualizationBoundingVolume"
  static const QELTString QELT_VIS_ATTR_COLOR;           // "QELTVisualizationColor"
  static const QELTString QELT_VIS_ATTR_FONT;            // "QELTVisualizationFont"
  static const QELTString QELT_VIS_ATTR_HIDDEN;          // "QELTVisualizationHidden"
  static const QELTString QELT_VIS_ATTR_TRANSFORM;       // "QELTVisualizationTransform"

  QELTVisualizationAttribute();
  virtual ~QELTVisualizationAttribute();

  // Writes the attribute's type name.
  virtual QELTResult GetType(QELTString& type) = 0;
};

#endif  // QELT_VISUALIZATION_ATTRIBUTE_H
