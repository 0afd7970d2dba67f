/*
 * Starts data objects at reference count zero, allocates them from the object pool and names the
 * data kinds.
 */
#include "QELTVisualizationData.h"

#include "model/QELTPooledAllocation.h"

QELTVisualizationData::QELTVisualizationData() : QELTReferenceCount(0) {}
QELTVisualizationData::~QELTVisualizationData() = default;
QELT_VIS_DEFINE_POOLED_ALLOCATION(QELTVisualizationData)

const QELTString QELTVisualizationData::QELT_VIS_DATA_MESH(u"QELTVisualizationMesh");
// Constants of class type may still be unconstructed while another source file's static
// initializers run.
const QELTString QELTVisualizationData::QELT_VIS_DATA_POINTS(u"QELTVisualizationPoints");
const QELTString QELTVisualizationData::QELT_VIS_DATA_POLYLINE(u"QELTVisualizationPolyline");
const QELTString QELTVisualizationData::QELT_VIS_DATA_TEXT(u"QELTVisualizationText");
const QELTString QELTVisualizationData::QELT_VIS_DATA_WIRE(u"QELTVisualizationWire");
