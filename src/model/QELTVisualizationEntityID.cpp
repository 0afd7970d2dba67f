/*
 * Starts entity IDs at reference count zero and defines their handle and unknown marks.
 */
#include "QELTVisualizationEntityID.h"

QELTVisualizationEntityID::QELTVisualizationEntityID() : QELTReferenceCount(0) {}
QELTVisualizationEntityID::~QELTVisualizationEntityID() = default;
QELT_VIS_DEFINE_HANDLE(QELTVisualizationEntityIDHandle);

// Numeric and string IDs need separate unknown marks.
const long QELTVisualizationEntityID::QELT_VIS_ENTITY_ID_NUM_UNKNOWN = -1;
const QELTString QELTVisualizationEntityID::QELT_VIS_ENTITY_ID_STR_UNKNOWN(u"QELTVisualizationEntityIDUnknown");
