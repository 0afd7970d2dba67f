#ifndef QELT_VISUALIZATION_EXPORTER_H
#define QELT_VISUALIZATION_EXPORTER_H

#include <cstdint>

#include "QELTBase.h"
#include "QELTMivor.h"
#include "QELTVisualizationBaseExporter.h"
#include "QELTVisualizationExport.h"

class QELTVisualizationCaptureArray;
class QELTVisualizationSceneGraphNode;
class QELTVisualizationViewArray;

// What a writer of a target format reads from a document's visualization: the scene
// root, views, captures, length unit and data-sharing mode. A document's export
// representation of type "Visualization" is always one of these.
//
// Before reading the scene a caller runs InitializeOptions, ProcessUserOptions and
// PreProcess, in this order; an exporter that builds its scene lazily does so in
// DoPreProcess.
class QELT_VIS_API QELTVisualizationExporter : public QELTVisualizationBaseExporter {
 public:
  // How the exporter's data is shared with other representations. The exporters of
  // this library report QELT_VIS_DATA_SHARING_NONE when they have nothing to
  // report and otherwise pass on what their sources report.
  enum QELTVisualizationDataSharing : std::int32_t { QELT_VIS_DATA_SHARING_NONE = 0 };

  // Name of the bag-wrap type, "QELTDUV3DBagWrapType". Published for translators;
  // nothing in this library reads it.
  static const char* const QELTDUV3DBagWrapType;

  ~QELTVisualizationExporter() override;

  // Writes false and returns QELT_S_OK: no exporter of this library serves an
  // assembly.
  QELTResult GetIsAssemblyExporter(bool& isAssembly) override;

  // Sets root to the scene root the exporter keeps (borrowed: the caller does not
  // release it) or to null; QELT_S_OK only when it is not null.
  virtual QELTResult GetSceneRoot(QELTVisualizationSceneGraphNode*& root) = 0;

  // Reserved for a 3D representation by identifier; the exporters of this library
  // answer QELT_E_NOT_IMPLEMENTED.
  virtual QELTResult GetDUV3DRep(QELTIdentifier& id, bool& flag) = 0;

  // Sets views to the view array the exporter keeps (borrowed) or to null;
  // QELT_S_OK only when it is not null.
  virtual QELTResult GetViews(QELTVisualizationViewArray*& views) = 0;

  // Sets captures to the capture array the exporter keeps (borrowed) or to null;
  // QELT_S_OK only when it is not null.
  virtual QELTResult GetCaptures(QELTVisualizationCaptureArray*& captures) = 0;

  // Writes the length unit of the visualization data; each implementation states
  // what it writes and returns when it knows none.
  virtual QELTResult GetVisualizationUnit(QELTUnit& unit) = 0;

  // Writes the data-sharing mode; each implementation states what it writes and
  // returns when it has nothing to report.
  virtual QELTResult GetVisualizationDataSharing(QELTVisualizationDataSharing& sharing) = 0;

 protected:
  // Record the document (null allowed through the pointer form) for GetDocument.
  explicit QELTVisualizationExporter(QELTDocument& document);
  explicit QELTVisualizationExporter(QELTDocument* document);
};

#endif  // QELT_VISUALIZATION_EXPORTER_H
