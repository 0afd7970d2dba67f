#ifndef QELT_DEFAULT_VISUALIZATION_EXPORTER_H
#define QELT_DEFAULT_VISUALIZATION_EXPORTER_H

#include "QELTBase.h"
#include "QELTDefaultVisualizationCaptureArray.h"
#include "QELTDefaultVisualizationSceneGraphNode.h"
#include "QELTDefaultVisualizationViewArray.h"
#include "QELTMivor.h"
#include "QELTVisualizationExport.h"
#include "QELTVisualizationExporter.h"

// The ready-made visualization exporter: serves the scene root, views and captures
// a producer hands to it, and the length unit of its document. It computes nothing;
// every option and translation-context query answers QELT_E_NOT_IMPLEMENTED.
//
// The exporter holds one counted reference on each object it serves and releases
// them (captures, views, scene root) when it is destroyed.
class QELT_VIS_API QELTDefaultVisualizationExporter : public QELTVisualizationExporter {
 public:
  // Record the document (null allowed through the pointer form); nothing is served
  // until the setters are called.
  explicit QELTDefaultVisualizationExporter(QELTDocument& document);
  explicit QELTDefaultVisualizationExporter(QELTDocument* document);
  ~QELTDefaultVisualizationExporter() override;

  // Null: no translation context or document factory is kept.
  QELTConverter* GetTranslationContext() const override;
  QELTDocumentFactory* GetDocumentFactory() const override;

  // Options are not supported. Each returns QELT_E_NOT_IMPLEMENTED; the forms with
  // a pointer output set it to null first, GetRequiredOptions leaves its argument
  // untouched.
  QELTResult InitializeOptions() override;
  QELTResult GetOptions(QELTOptions*& options) override;
  QELTResult SetOption(const QELTString& name, const QELTValue& value) override;
  QELTResult GetOption(QELTString name, QELTOption*& option) override;
  QELTResult GetUserOption(const QELTString& name, QELTOption*& option) override;
  QELTResult ProcessUserOptions() override;
  QELTResult GetRequiredOptions(QELTOptions& options) override;

  // Sets exporter to null; QELT_E_NOT_IMPLEMENTED.
  QELTResult GetAttributeExporter(QELTAttributeExporter*& exporter) override;

  // Sets root to the held scene root (borrowed, count unchanged); QELT_S_OK, or
  // QELT_E_NOT_FOUND with null when none was set.
  QELTResult GetSceneRoot(QELTVisualizationSceneGraphNode*& root) override;

  // Leaves both arguments untouched; QELT_E_NOT_IMPLEMENTED.
  QELTResult GetDUV3DRep(QELTIdentifier& id, bool& flag) override;

  // Sets views to the held view array (borrowed); QELT_S_OK, or QELT_E_NOT_FOUND
  // with null when none was set.
  QELTResult GetViews(QELTVisualizationViewArray*& views) override;

  // Sets captures to the held capture array (borrowed); QELT_S_OK, or
  // QELT_E_NOT_FOUND with null when none was set.
  QELTResult GetCaptures(QELTVisualizationCaptureArray*& captures) override;

  // Writes the document's length unit and returns QELT_S_OK when the document
  // reports one other than 0. Without a document, or when the document reports
  // none, unit is 0 and the result QELT_E_FAIL.
  QELTResult GetVisualizationUnit(QELTUnit& unit) override;

  // Writes QELT_VIS_DATA_SHARING_NONE; QELT_E_NOT_IMPLEMENTED.
  QELTResult GetVisualizationDataSharing(QELTVisualizationDataSharing& sharing) override;

  // Hold root, views or captures from now on: the new object gains one reference
  // and the previously held one loses the exporter's (and is destroyed if nothing
  // else holds it); setting the object already held keeps it. Null returns
  // QELT_E_INVALID_ARGUMENT and keeps what is held: a slot cannot be emptied.
  virtual QELTResult SetSceneRoot(QELTDefaultVisualizationSceneGraphNode* root);
  virtual QELTResult SetViews(QELTDefaultVisualizationViewArray* views);
  virtual QELTResult SetCaptures(QELTDefaultVisualizationCaptureArray* captures);

 protected:
  // Nothing to prepare or finish; QELT_S_OK.
  QELTResult DoPreProcess() override;
  QELTResult DoPostProcess() override;

 private:
  QELTResult GetDefaultSceneRoot(QELTDefaultVisualizationSceneGraphNode*& root);
  QELTResult GetDefaultViews(QELTDefaultVisualizationViewArray*& views);
  QELTResult GetDefaultCaptures(QELTDefaultVisualizationCaptureArray*& captures);

  // Declared in this order so that destruction releases captures, views, then the
  // scene root.
  QELTDefaultVisualizationSceneGraphNodeHandle m_sceneRoot;
  QELTDefaultVisualizationViewArrayHandle m_views;
  QELTDefaultVisualizationCaptureArrayHandle m_captures;
};

#endif  // QELT_DEFAULT_VISUALIZATION_EXPORTER_H
