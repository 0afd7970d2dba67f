/*
 * Starts a capture with no counted reference and defines its handle.
 */
#include "QELTVisualizationCapture.h"

QELTVisualizationCapture::QELTVisualizationCapture() : QELTReferenceCount(0) {}
QELTVisualizationCapture::~QELTVisualizationCapture() = default;
QELT_VIS_DEFINE_HANDLE(QELTVisualizationCaptureHandle);
