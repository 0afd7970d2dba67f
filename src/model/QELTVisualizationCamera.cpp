/*
 * Starts a camera with no counted reference and defines its handle.
 */
#include "QELTVisualizationCamera.h"

QELTVisualizationCamera::QELTVisualizationCamera() : QELTReferenceCount(0) {}
QELTVisualizationCamera::~QELTVisualizationCamera() = default;
QELT_VIS_DEFINE_HANDLE(QELTVisualizationCameraHandle);
