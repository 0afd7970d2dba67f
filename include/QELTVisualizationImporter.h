#ifndef QELT_VISUALIZATION_IMPORTER_H
#define QELT_VISUALIZATION_IMPORTER_H

#include "QELTMivor.h"
#include "QELTVisualizationExport.h"

// Base of import representations that receive visualization data: an import
// representation of the type "Visualization". Every other operation is the
// framework's.
class QELT_VIS_API QELTVisualizationImporter : public QELTImportRepresentation {
 public:
  ~QELTVisualizationImporter() override;

  // The representation type "Visualization". The object lives from load to unload.
  QELTRepType& GetType() const override;

 protected:
  // Record the document for GetDocument.
  explicit QELTVisualizationImporter(QELTDocument& document);
};

#endif  // QELT_VISUALIZATION_IMPORTER_H
