#ifndef QELT_STEP_PRESENTATION_MODEL_H
#define QELT_STEP_PRESENTATION_MODEL_H

// Puts decoded AP242 presentation and tessellated geometry into the model:
// a callout's curves as polylines of its PMI body (and its cell strokes in a
// wire body beside it), tessellated faces as meshes.

#include "QELTDefaultVisualizationMeshBody.h"
#include "QELTDefaultVisualizationPMIBody.h"
#include "QELTDefaultVisualizationWireBody.h"
#include "QELTStepPresentation.h"
#include "QELTStepTessellation.h"

namespace qelt_step {

// Adds one open polyline per curve of the callout: frame lines, leaders and
// symbols to body; strokes inside a frame's cells to cellStrokes when it is
// given (dropped otherwise), because the body's text resolution would take
// them for cell borders; the lines of a frame of abutting boxes are replaced
// by its outline (FrameOutline), one line per border, which that resolution
// splits. Returns the number of polylines added to body;
// strokes counts those added to cellStrokes. The bodies hold what they get.
int AddCalloutWires(const Callout& callout, QELTDefaultVisualizationPMIBody& body,
                    QELTDefaultVisualizationWireBody* cellStrokes, int& strokes);

// A new mesh body (count 0, the caller takes it) with one face per
// tessellated face of the group: its points, its normals (the file's, else
// from its triangles), one triangle-list group over coordinate offsets, its
// colour in 8-bit sRGB when it has one and the face's #n as entity
// identifier. Null when no face could be filled.
QELTDefaultVisualizationMeshBody* NewTessellatedBody(const TessellatedGroup& group);

}  // namespace qelt_step

#endif  // QELT_STEP_PRESENTATION_MODEL_H
