/*
 * Serves a visualization made up of a scene root, views and captures that are put in through the
 * setters and read back through two sets of getters. The GetDefault getters return the concrete
 * types from the members; GetSceneRoot, GetViews and GetCaptures call them and pass the result on
 * as the base type. The unit comes from the document. Options, the attribute exporter and data
 * sharing are not supported and answer QELT_E_NOT_IMPLEMENTED, with pointer outputs set to null,
 * while pre- and post-processing do nothing and succeed.
 */
#include "QELTDefaultVisualizationExporter.h"

#include "QELTExporterRepTypes.h"
#include "model/QELTHeldObject.h"

namespace {
QELTExporterRepTypes repTypes;
}  // namespace

QELTDefaultVisualizationExporter::QELTDefaultVisualizationExporter(QELTDocument& document)
    : QELTVisualizationExporter(document) {}

QELTDefaultVisualizationExporter::QELTDefaultVisualizationExporter(QELTDocument* document)
    : QELTVisualizationExporter(document) {}

QELTDefaultVisualizationExporter::~QELTDefaultVisualizationExporter() = default;

QELTConverter* QELTDefaultVisualizationExporter::GetTranslationContext() const { return nullptr; }

QELTDocumentFactory* QELTDefaultVisualizationExporter::GetDocumentFactory() const { return nullptr; }

QELTResult QELTDefaultVisualizationExporter::InitializeOptions() { return QELT_E_NOT_IMPLEMENTED; }

QELTResult QELTDefaultVisualizationExporter::GetOptions(QELTOptions*& options) {
  options = nullptr;
  return QELT_E_NOT_IMPLEMENTED;
}

QELTResult QELTDefaultVisualizationExporter::SetOption(const QELTString&, const QELTValue&) {
  return QELT_E_NOT_IMPLEMENTED;
}

QELTResult QELTDefaultVisualizationExporter::GetOption(QELTString, QELTOption*& option) {
  option = nullptr;
  return QELT_E_NOT_IMPLEMENTED;
}

QELTResult QELTDefaultVisualizationExporter::GetUserOption(const QELTString&, QELTOption*& option) {
  option = nullptr;
  return QELT_E_NOT_IMPLEMENTED;
}

QELTResult QELTDefaultVisualizationExporter::ProcessUserOptions() { return QELT_E_NOT_IMPLEMENTED; }

QELTResult QELTDefaultVisualizationExporter::GetRequiredOptions(QELTOptions&) { return QELT_E_NOT_IMPLEMENTED; }

QELTResult QELTDefaultVisualizationExporter::GetAttributeExporter(QELTAttributeExporter*& exporter) {
  exporter = nullptr;
  return QELT_E_NOT_IMPLEMENTED;
}

// Succeeds although there is nothing to prepare, so a caller that checks each step is not stopped
// here.
QELTResult QELTDefaultVisualizationExporter::DoPreProcess() { return QELT_S_OK; }

QELTResult QELTDefaultVisualizationExporter::DoPostProcess() { return QELT_S_OK; }

QELTResult QELTDefaultVisualizationExporter::GetSceneRoot(QELTVisualizationSceneGraphNode*& root) {
  // A base-class pointer cannot be bound to the getter's reference to a derived pointer, so a
  // local of the derived type takes the result; starting at null, it also gives the caller null if
  // nothing is written.
  QELTDefaultVisualizationSceneGraphNode* held = nullptr;
  QELTResult result = GetDefaultSceneRoot(held);
  root = held;
  return result;
}

// Both arguments are left untouched, so their values after the call carry no answer.
QELTResult QELTDefaultVisualizationExporter::GetDUV3DRep(QELTIdentifier&, bool&) { return QELT_E_NOT_IMPLEMENTED; }

QELTResult QELTDefaultVisualizationExporter::GetViews(QELTVisualizationViewArray*& views) {
  QELTDefaultVisualizationViewArray* held = nullptr;
  QELTResult result = GetDefaultViews(held);
  views = held;
  return result;
}

QELTResult QELTDefaultVisualizationExporter::GetCaptures(QELTVisualizationCaptureArray*& captures) {
  // Same detour through the concrete type as in GetSceneRoot.
  QELTDefaultVisualizationCaptureArray* held = nullptr;
  QELTResult result = GetDefaultCaptures(held);
  captures = held;
  return result;
}

QELTResult QELTDefaultVisualizationExporter::GetVisualizationUnit(QELTUnit& unit) {
  // Written first so that a missing document, or a GetUnit that writes nothing, reads as no unit
  // and fails.
  unit = QELT_UNIT_NONE;
  QELTDocument* document = GetDocument();
  if (document == nullptr) return QELT_E_FAIL;
  // The document's own result is not trusted; the unit it writes decides.
  document->GetUnit(unit);
  return unit != QELT_UNIT_NONE ? QELT_S_OK : QELT_E_FAIL;
}

QELTResult QELTDefaultVisualizationExporter::GetVisualizationDataSharing(QELTVisualizationDataSharing& sharing) {
  sharing = QELT_VIS_DATA_SHARING_NONE;
  return QELT_E_NOT_IMPLEMENTED;
}

QELTResult QELTDefaultVisualizationExporter::SetSceneRoot(QELTDefaultVisualizationSceneGraphNode* root) {
  return qelt_model::SetHeld(m_sceneRoot, root);
}

QELTResult QELTDefaultVisualizationExporter::SetViews(QELTDefaultVisualizationViewArray* views) {
  return qelt_model::SetHeld(m_views, views);
}

QELTResult QELTDefaultVisualizationExporter::SetCaptures(QELTDefaultVisualizationCaptureArray* captures) {
  return qelt_model::SetHeld(m_captures, captures);
}

QELTResult QELTDefaultVisualizationExporter::GetDefaultSceneRoot(QELTDefaultVisualizationSceneGraphNode*& root) {
  // GetSceneRoot returns the result of this call unchanged, so changing the code passed here also
  // changes what its callers see.
  return qelt_model::GetHeld(m_sceneRoot, root, QELT_E_NOT_FOUND);
}

QELTResult QELTDefaultVisualizationExporter::GetDefaultViews(QELTDefaultVisualizationViewArray*& views) {
  return qelt_model::GetHeld(m_views, views, QELT_E_NOT_FOUND);
}

QELTResult QELTDefaultVisualizationExporter::GetDefaultCaptures(QELTDefaultVisualizationCaptureArray*& captures) {
  return qelt_model::GetHeld(m_captures, captures, QELT_E_NOT_FOUND);
}
