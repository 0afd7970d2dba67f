/*
 * Defines the text object's defaulted constructor, destructor and handle.
 */
#include "QELTVisualizationText.h"

QELTVisualizationText::QELTVisualizationText() = default;
QELTVisualizationText::~QELTVisualizationText() = default;
QELT_VIS_DEFINE_HANDLE(QELTVisualizationTextHandle);
