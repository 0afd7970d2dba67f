/*
 * Gives the wire type its out-of-line constructor, destructor and handle.
 */
#include "QELTVisualizationWire.h"

QELTVisualizationWire::QELTVisualizationWire() = default;
QELTVisualizationWire::~QELTVisualizationWire() = default;
QELT_VIS_DEFINE_HANDLE(QELTVisualizationWireHandle);
