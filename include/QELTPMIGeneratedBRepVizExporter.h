#ifndef QELT_PMI_GENERATED_BREP_VIZ_EXPORTER_H
#define QELT_PMI_GENERATED_BREP_VIZ_EXPORTER_H

#include "QELTBase.h"
#include "QELTDefaultVisualizationExporter.h"
#include "QELTMivor.h"
#include "QELTVisualizationExport.h"
#include "QELTVisualizationExporter.h"

class QELTDefaultVisualizationSceneGraphNode;
class QELTVisualizationSceneGraphNode;

// Serves the BRep visualization of one exporter and the PMI visualization of another
// as one scene: DoPreProcess hangs the "Geometry" children of the first exporter's
// scene root and the "PMI" children of the second's under a new node named "Root",
// shared and not copied, and serves that node as the scene root. Views, captures and
// every other answer are the default exporter's.
//
// The two source exporters are not counted: the caller keeps them alive while this
// exporter preprocesses or answers unit and data-sharing queries.
class QELT_VIS_API QELTPMIGeneratedBRepVizExporter : public QELTDefaultVisualizationExporter {
 public:
  // document goes to the default exporter; either source may be null.
  QELTPMIGeneratedBRepVizExporter(QELTDocument* document, QELTVisualizationExporter* geometryExporter,
                                  QELTVisualizationExporter* pmiExporter);

  // Detaches the children of the scene root held (the merged root, or a root given
  // through SetSceneRoot), so that nodes shared with the sources lose this exporter's
  // references, then releases the root. Whoever else still holds that root finds it
  // without children. The sources are not touched.
  ~QELTPMIGeneratedBRepVizExporter() override;

  // Builds a fresh merged root named "Root" from the sources' current scene roots
  // (their own preprocessing is not run) and serves it, releasing the previous root.
  // A matching child that has no attributes of its own under a source root that has
  // some is served as a new node with the same name carrying the source root's
  // attributes, the child's children and bodies (shared) and copies of its transform
  // and bounding volume. QELT_S_OK; QELT_E_FAIL when the root cannot be created,
  // and the current root stays.
  QELTResult DoPreProcess() override;

  // Writes the PMI source's unit when its query succeeds with a unit other than 0,
  // else 4 (also without a PMI source). Always QELT_S_OK.
  QELTResult GetVisualizationUnit(QELTUnit& unit) override;

  // Writes the geometry source's data-sharing mode when both sources answer with
  // success, else QELT_VIS_DATA_SHARING_NONE. Always QELT_S_OK.
  QELTResult GetVisualizationDataSharing(QELTVisualizationDataSharing& sharing) override;

 private:
  QELTResult TransferSceneNode(QELTVisualizationSceneGraphNode* sourceRoot,
                               QELTDefaultVisualizationSceneGraphNode* targetRoot, const QELTString& name);

  QELTVisualizationExporter* m_geometrySource;
  QELTVisualizationExporter* m_pmiSource;
};

#endif  // QELT_PMI_GENERATED_BREP_VIZ_EXPORTER_H
