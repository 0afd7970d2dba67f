/*
 * Starts the reference count of a new body at 0, before any holder exists.
 */
#include "QELTVisualizationBody.h"

QELTVisualizationBody::QELTVisualizationBody() : QELTReferenceCount(0) {}

QELTVisualizationBody::~QELTVisualizationBody() = default;
