#ifndef QELT_VISUALIZATION_BASE_EXPORTER_H
#define QELT_VISUALIZATION_BASE_EXPORTER_H

#include "QELTMivor.h"
#include "QELTVisualizationExport.h"

// Root of the library's export representations: an export representation of the
// representation type "Visualization". It holds no data of its own.
class QELT_VIS_API QELTVisualizationBaseExporter : public QELTExportRepresentation {
 public:
  ~QELTVisualizationBaseExporter() override;

  // The representation type "Visualization", under which every exporter of this
  // library registers with a document. The object lives from load to unload.
  QELTRepType& GetType() const override;

  // Writes whether this exporter serves an assembly; the result code says whether
  // the answer is known.
  virtual QELTResult GetIsAssemblyExporter(bool& isAssembly) = 0;

 protected:
  // Record the document (null allowed through the pointer form) for GetDocument.
  explicit QELTVisualizationBaseExporter(QELTDocument& document);
  explicit QELTVisualizationBaseExporter(QELTDocument* document);
};

#endif  // QELT_VISUALIZATION_BASE_EXPORTER_H
