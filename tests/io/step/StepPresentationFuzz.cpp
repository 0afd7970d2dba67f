// libFuzzer target: arbitrary bytes read as the text of a STEP file, indexed,
// decoded as AP242 presentation, semantic annotations and tessellated
// geometry, and put into the model the way the reader does (wires, frames'
// text placement, meshes). The
// sanitizers turn every out-of-range read, leak or undefined operation into
// a crash; the seed corpus holds a small callout, a small solid, a
// tolerance with its datum system, and drawings of other forms (a composite
// frame of boxes, free occurrences with filled glyphs, a camera with section
// planes in a draughting model).
#include <cstddef>
#include <cstdint>
#include <string>

#include "QELTDefaultVisualizationMeshBody.h"
#include "QELTDefaultVisualizationPMIBody.h"
#include "QELTDefaultVisualizationWireBody.h"
#include "decoder/QELTStepPresentation.h"
#include "decoder/QELTStepPresentationModel.h"
#include "decoder/QELTStepSemantics.h"
#include "decoder/QELTStepTessellation.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  qelt_step::StepFile file;
  std::string message;
  if (!file.Index(std::string(reinterpret_cast<const char*>(data), size), message)) return 0;
  qelt_step::PresentationData presentation;
  qelt_step::DecodePresentation(file, presentation);
  for (const qelt_step::Callout& callout : presentation.callouts) {
    QELTDefaultVisualizationPMIBodyHandle body(new QELTDefaultVisualizationPMIBody);
    QELTDefaultVisualizationWireBodyHandle strokes(new QELTDefaultVisualizationWireBody);
    int strokeCount = 0;
    qelt_step::AddCalloutWires(callout, *body, strokes, strokeCount);
    for (const qelt_step::CalloutFrame& frame : callout.frames) {
      qelt_step::FramedTextPlacement placement;
      qelt_step::PlaceFramedText(callout, frame, placement);
    }
    qelt_step::TessellatedGroup glyphs;
    glyphs.faces.push_back(callout.glyphs);
    QELTDefaultVisualizationMeshBodyHandle glyphBody(qelt_step::NewTessellatedBody(glyphs));
  }
  qelt_step::SemanticData semantics;
  qelt_step::DecodeSemantics(file, semantics);
  for (const qelt_step::TessellatedGroup& group : qelt_step::DecodeTessellatedGeometry(file)) {
    QELTDefaultVisualizationMeshBodyHandle body(qelt_step::NewTessellatedBody(group));
  }
  return 0;
}
