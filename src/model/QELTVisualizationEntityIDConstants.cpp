/*
 * Defines the unknown marks for numeric and string entity IDs.
 */
#include "QELTVisualizationEntityID.h"

const long QELTVisualizationEntityID::QELT_VIS_ENTITY_ID_NUM_UNKNOWN = -1;
const QELTString QELTVisualizationEntityID::QELT_VIS_ENTITY_ID_STR_UNKNOWN(u"QELTVisualizationEntityIDUnknown");
