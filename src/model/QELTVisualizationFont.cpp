/*
 * Starts fonts at reference count zero and defines their handle, default name and angle limits.
 */
#include "QELTVisualizationFont.h"

QELTVisualizationFont::QELTVisualizationFont() : QELTReferenceCount(0) {}
QELTVisualizationFont::~QELTVisualizationFont() = default;
QELT_VIS_DEFINE_HANDLE(QELTVisualizationFontHandle);

const QELTString QELTVisualizationFont::QELT_VIZ_DEFAULT_FONT_NAME(u"");
const float QELTVisualizationFont::QELT_VIZ_ROTATION_ANGLE_MIN = 0.0f;
const float QELTVisualizationFont::QELT_VIZ_ROTATION_ANGLE_MAX = 360.0f;
// The slant range is symmetric about 0, the value for no slant, while rotation runs upward from 0.
const float QELTVisualizationFont::QELT_VIZ_SLANT_ANGLE_MIN = -90.0f;
const float QELTVisualizationFont::QELT_VIZ_SLANT_ANGLE_MAX = 90.0f;
const float QELTVisualizationFont::QELT_VIZ_SLANT_ANGLE_NONE = 0.0f;
