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

  // Serves a node named "Root" holding the sources' matching children, read from
  // their current scene roots (their own preprocessing is not run). A matching child
  // that has no attributes of its own under a source root that has some is served as
  // a new node with the same name carrying the source root's attributes, the child's
  // children and bodies (shared) and copies of its transform and bounding volume.
  //
  // The first run creates the merged root; later runs refill that same node in
  // place, and keep a pushed-down node as long as a new one would answer alike. So
  // while the sources are unchanged, running again (as every QELTVizUtils query
  // does) frees nothing a consumer borrowed; after a change, only the pushed-down
  // nodes that no longer match are released. A root given through SetSceneRoot is
  // released and replaced by a new merged root. QELT_S_OK; QELT_E_FAIL when memory
  // for the merged root or the run's own lists runs out, and the served scene stays.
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
