#include "QELTStepPresentationFill.h"

#include <fstream>
#include <iterator>
#include <memory>
#include <unordered_map>

#include "QELTStepPresentationModel.h"

namespace qelt_step {

namespace {

}  // namespace

bool HasTessellatedGeometry(ReadSession& session) {
  const PresentationRead* read = DecodedText(session);
  return read && !read->tessellation.empty();
}

void AddTessellatedGeometry(ReadSession& session) {
  const PresentationRead* read = DecodedText(session);
  if (!read || !session.geometry.IsValid()) return;
  for (const TessellatedGroup& group : read->tessellation) {
    QELTDefaultVisualizationMeshBodyHandle body(NewTessellatedBody(group));
    if (!body.IsValid()) continue;
    const std::string name = group.name.empty() ? "Tessellated #" + std::to_string(group.id) : group.name;
    body->SetPID(ToQelt("TESS-" + std::to_string(group.id)));
    body->SetDisplayName(ToQelt(name));
    body->SetEntityID(NewEntityID(static_cast<int>(group.id)));
    QELTDefaultVisualizationSceneGraphNodeHandle node = NewNode(ToQelt(name));
    if (node->SetVisualizationMeshBody(body) != QELT_S_OK || !AddChild(session.geometry, node)) {
      session.model.AddWarning("tessellated geometry #" + std::to_string(group.id) + " could not be added: skipped");
    }
  }
}

namespace {

// The callouts that present each semantic instance, by its #n.
std::unordered_map<long long, std::vector<const Callout*>> CalloutsByAnnotation(const PresentationData& data) {
  std::unordered_map<long long, std::vector<const Callout*>> callouts;
  for (const Callout& callout : data.callouts) {
    callouts[callout.id].push_back(&callout);
    for (long long annotation : callout.annotations) callouts[annotation].push_back(&callout);
  }
  return callouts;
}

void AttachCallout(ReadSession& session, Annotation& annotation, const Callout& callout) {
  QELTDefaultVisualizationWireBodyHandle strokes(new QELTDefaultVisualizationWireBody);
  int strokeCount = 0;
  AddCalloutWires(callout, *annotation.body, strokes, strokeCount);
  if (strokeCount > 0) {
    strokes->SetPID(ToQelt(annotation.pid + "-CELLS"));
    strokes->SetDisplayName(ToQelt("strokes inside the cells of " + callout.name));
    if (annotation.node->SetVisualizationWireBody(strokes) != QELT_S_OK) {
      session.model.AddWarning(annotation.pid + ": the strokes inside its frame's cells could not be kept");
    }
  }
}

}  // namespace

PresentationRead* DecodedText(ReadSession& session) {
  if (session.presentation) return session.presentation.get();
  std::ifstream in(session.path, std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (!in.good() && !in.eof()) {
    session.model.AddWarning(session.path + ": the AP242 presentation could not be read: skipped");
    return nullptr;
  }
  auto read = std::make_shared<PresentationRead>();
  std::string message;
  if (!read->file.Index(std::move(text), message)) {
    session.model.AddWarning(session.path + ": AP242 presentation: " + message);
    return nullptr;
  }
  DecodePresentation(read->file, read->presentation);
  read->tessellation = DecodeTessellatedGeometry(read->file);
  session.presentation = read;
  return read.get();
}

void ReadPresentation(ReadSession& session) {
  PresentationRead* read = DecodedText(session);
  if (!read) return;
  session.model.AddToCount("droppedGlyphTriangles", read->presentation.glyphTriangles);
  const auto callouts = CalloutsByAnnotation(read->presentation);
  for (Annotation& annotation : session.annotations) {
    if (!annotation.body || !annotation.node || annotation.entityNumber <= 0) continue;
    auto found = callouts.find(annotation.entityNumber);
    if (found == callouts.end()) continue;
    for (const Callout* callout : found->second) AttachCallout(session, annotation, *callout);
  }
  for (const std::string& warning : read->file.Warnings()) session.model.AddWarning("AP242 presentation: " + warning);
}

void ApplyPresentationCameras(ReadSession& session) { (void)session; }

}  // namespace qelt_step
