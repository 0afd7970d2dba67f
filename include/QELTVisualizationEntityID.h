#ifndef QELT_VISUALIZATION_ENTITY_ID_H
#define QELT_VISUALIZATION_ENTITY_ID_H

#include "QELTBase.h"
#include "QELTVisualizationExport.h"
#include "QELTVisualizationHandle.h"

// Ties a model object to the source entity it came from, by number or by
// string, never both.
class QELT_VIS_API QELTVisualizationEntityID : public QELTReferenceCount {
 public:
  // The numeric value that stands for no numeric identifier (-1).
  static const long QELT_VIS_ENTITY_ID_NUM_UNKNOWN;
  // The string that stands for no string identifier.
  static const QELTString QELT_VIS_ENTITY_ID_STR_UNKNOWN;

  QELTVisualizationEntityID();
  virtual ~QELTVisualizationEntityID();

  // Writes the numeric identifier, whatever it is. QELT_S_OK unless it is
  // QELT_VIS_ENTITY_ID_NUM_UNKNOWN, then QELT_E_FAIL.
  virtual QELTResult GetLongEntityID(long& id) const = 0;
  // Writes the string identifier, or QELT_VIS_ENTITY_ID_STR_UNKNOWN when none
  // was set. QELT_S_OK unless the written string is the unknown one, then
  // QELT_E_FAIL.
  virtual QELTResult GetStringEntityID(QELTString& id) const = 0;
};

QELT_VIS_DECLARE_HANDLE(QELTVisualizationEntityIDHandle, QELTVisualizationEntityID);

#endif  // QELT_VISUALIZATION_ENTITY_ID_H
