#ifndef QELT_VIZ_UTILS_H
#define QELT_VIZ_UTILS_H

#include "QELTBase.h"
#include "QELTMivor.h"
#include "QELTVisualizationExport.h"

class QELTVisualizationExporter;
class QELTVisualizationSceneGraphNode;

// Questions a translator asks before it writes: does a document carry BRep
// visualization (a node named "Geometry" anywhere in its scene), PMI visualization
// (a node named "PMI"), both or neither.
//
// Every query reaches the scene the way a writer does: the document's export
// representation of type "Visualization", then InitializeOptions,
// ProcessUserOptions, PreProcess and GetSceneRoot. Each call therefore runs the
// exporter's preprocessing again. The tree is searched depth first, a node before
// its children and children in index order, with a work list instead of recursion,
// so a scene of any depth is searched within constant stack. A node under several
// parents is searched below only once (with the same first match), so a search takes
// time linear in the number of nodes and child links however much is shared. A node
// whose IsLeaf or GetChildCount fails is not searched below; a child whose lookup
// fails is skipped. The tree must be free of cycles.
class QELT_VIS_API QELTVizUtils {
 public:
  // True when the document is null, has no "Visualization" exporter, or that
  // exporter's scene has no "Geometry" node.
  static bool HasNoBRepViz(QELTDocument* document);

  // True when the exporter is null, serves no scene root, or its scene has no
  // "Geometry" node.
  static bool HasNoBRepViz(QELTVisualizationExporter* exporter);

  // True when the document's "Visualization" exporter serves a scene with a "PMI"
  // node and no "Geometry" node; false for a null document or one without that
  // exporter.
  static bool HasPmiVizButNoBRepViz(QELTDocument* document);

  // True when the exporter's scene has a "PMI" node and no "Geometry" node; false
  // for a null exporter or a null scene root.
  static bool HasPmiVizButNoBRepViz(QELTVisualizationExporter* exporter);

  // True exactly when the environment variable "QELT_XCAD_3DREP" reads as the
  // integer 1.
  static bool IsXCAD3DRepWriterON();

  // Runs InitializeOptions, ProcessUserOptions and PreProcess on the exporter and
  // returns their results combined with QELTResult's and-assignment; QELT_E_FAIL
  // for a null exporter.
  static QELTResult PreProcess(QELTVisualizationExporter* exporter);

 private:
  static QELTVisualizationSceneGraphNode* GetSceneRoot(QELTVisualizationExporter* exporter);
  static bool HasNodeOfName(QELTVisualizationSceneGraphNode* node, const QELTString& name);
  static bool HasGeometry(QELTVisualizationSceneGraphNode* node);
  static bool HasPMI(QELTVisualizationSceneGraphNode* node);
};

#endif  // QELT_VIZ_UTILS_H
