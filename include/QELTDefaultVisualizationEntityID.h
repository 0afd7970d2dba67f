#ifndef QELT_DEFAULT_VISUALIZATION_ENTITY_ID_H
#define QELT_DEFAULT_VISUALIZATION_ENTITY_ID_H

#include <cstdint>

#include "QELTVisualizationEntityID.h"

// The entity identifier producers create. It starts unknown. Changing the kind
// takes two steps: reset the current kind to its unknown value, then set the
// other kind.
class QELT_VIS_API QELTDefaultVisualizationEntityID : public QELTVisualizationEntityID {
 public:
  QELTDefaultVisualizationEntityID();
  // A new identifier (count 0) with the numeric identifier of `other` and its
  // own copy of `other`'s string identifier.
  QELTDefaultVisualizationEntityID(const QELTDefaultVisualizationEntityID& other);
  // Copies the numeric identifier and the string identifier (absent when
  // `other` has none); self-assignment does nothing. The count is not touched.
  QELTDefaultVisualizationEntityID& operator=(const QELTDefaultVisualizationEntityID& other);
  virtual ~QELTDefaultVisualizationEntityID();

  QELTResult GetLongEntityID(long& id) const override;
  QELTResult GetStringEntityID(QELTString& id) const override;

  // Stores `id` when the object holds no string identifier (none set, or the
  // unknown string) and returns QELT_S_OK. Returns QELT_E_INVALID_ARGUMENT for
  // a value outside the signed 32-bit range and QELT_E_FAIL when a string
  // identifier is held; both change nothing.
  virtual QELTResult SetLongEntityID(long id);
  // Stores a copy of `id` (any string, the empty one included) when the
  // numeric identifier is QELT_VIS_ENTITY_ID_NUM_UNKNOWN and returns
  // QELT_S_OK; otherwise changes nothing and returns QELT_E_FAIL.
  virtual QELTResult SetStringEntityID(const QELTString& id);

 private:
  bool HoldsStringID() const;

  int32_t m_numericID;
  QELTString* m_stringID;  // owned; null until the first successful SetStringEntityID
};

QELT_VIS_DECLARE_HANDLE(QELTDefaultVisualizationEntityIDHandle, QELTDefaultVisualizationEntityID);

#endif  // QELT_DEFAULT_VISUALIZATION_ENTITY_ID_H
