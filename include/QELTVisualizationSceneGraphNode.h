#ifndef QELT_VISUALIZATION_SCENE_GRAPH_NODE_H
#define QELT_VISUALIZATION_SCENE_GRAPH_NODE_H

#include "QELTBase.h"
#include "QELTVisualizationExport.h"
#include "QELTVisualizationPooledAllocation.h"
#include "QELTVisualizationHandle.h"

class QELTVisualizationAttributes;
class QELTVisualizationBoundingVolume;
class QELTVisualizationMeshBody;
class QELTVisualizationPMIBody;
class QELTVisualizationPointBody;
class QELTVisualizationTransform;
class QELTVisualizationWireBody;

// A named node of the visualization scene. An inner node groups children; a node without children
// may carry at most one point, wire, mesh and PMI body. Any node may carry an attribute set, a
// transform and a bounding volume. Every getter hands out borrowed pointers and changes no count.
class QELT_VIS_API QELTVisualizationSceneGraphNode : public QELTReferenceCount {
 public:
  // Well-known node names: the scene root, its "Geometry" and "PMI" subtrees, and the grouping
  // nodes and annotation kinds that producers create below them.
  static const QELTString QELT_VIS_NODE_ROOT;
  static const QELTString QELT_VIS_NODE_UNDEFINED;
  static const QELTString QELT_VIS_NODE_GEOMETRY;
  static const QELTString QELT_VIS_NODE_PMI;
  static const QELTString QELT_VIS_NODE_MESH;
  static const QELTString QELT_VIS_NODE_MESHES;
  static const QELTString QELT_VIS_NODE_POINTS;
  static const QELTString QELT_VIS_NODE_POINTSET;
  static const QELTString QELT_VIS_NODE_WIREFRAME;
  static const QELTString QELT_VIS_NODE_WIREFRAMES;
  static const QELTString QELT_VIS_NODE_NOTE;
  static const QELTString QELT_VIS_NODE_NOTES;
  static const QELTString QELT_VIS_NODE_FLAGNOTE;
  static const QELTString QELT_VIS_NODE_HUV;
  static const QELTString QELT_VIS_NODE_ROUGHNESS;
  static const QELTString QELT_VIS_NODE_ROUGHNESSES;
  static const QELTString QELT_VIS_NODE_DATUMS;
  static const QELTString QELT_VIS_NODE_DATUM_SIMPLE;
  static const QELTString QELT_VIS_NODE_DATUM_TARGET;
  static const QELTString QELT_VIS_NODE_DATUM_UNKNOWN;
  static const QELTString QELT_VIS_NODE_DIMENSIONS;
  static const QELTString QELT_VIS_NODE_DIMENSION_ANGLE;
  static const QELTString QELT_VIS_NODE_DIMENSION_BASIC;
  static const QELTString QELT_VIS_NODE_DIMENSION_CHAMFER;
  static const QELTString QELT_VIS_NODE_DIMENSION_COORDDIM3D;
  static const QELTString QELT_VIS_NODE_DIMENSION_DIAMETER;
  static const QELTString QELT_VIS_NODE_DIMENSION_DISTANCE;
  static const QELTString QELT_VIS_NODE_DIMENSION_LENGTH;
  static const QELTString QELT_VIS_NODE_DIMENSION_LINEAR;
  static const QELTString QELT_VIS_NODE_DIMENSION_ORIENTED_ANGLE;
  static const QELTString QELT_VIS_NODE_DIMENSION_ORIENTED_LINEAR;
  static const QELTString QELT_VIS_NODE_DIMENSION_RADIUS;
  static const QELTString QELT_VIS_NODE_DIMENSION_UNKNOWN;
  static const QELTString QELT_VIS_NODE_GEOMTOLS;
  static const QELTString QELT_VIS_NODE_GEOMTOL_ANGULARITY;
  static const QELTString QELT_VIS_NODE_GEOMTOL_CIRCULARITY;
  static const QELTString QELT_VIS_NODE_GEOMTOL_COMP_POSITION;
  static const QELTString QELT_VIS_NODE_GEOMTOL_COMP_PROFILE_SURFACE;
  static const QELTString QELT_VIS_NODE_GEOMTOL_CONCENTRICITY;
  static const QELTString QELT_VIS_NODE_GEOMTOL_CYLINDRICITY;
  static const QELTString QELT_VIS_NODE_GEOMTOL_FLATNESS;
  static const QELTString QELT_VIS_NODE_GEOMTOL_NOTE_ONLY;
  static const QELTString QELT_VIS_NODE_GEOMTOL_PARALLELISM;
  static const QELTString QELT_VIS_NODE_GEOMTOL_PATTERN_LOCATION;
  static const QELTString QELT_VIS_NODE_GEOMTOL_PERPENDICULARITY;
  static const QELTString QELT_VIS_NODE_GEOMTOL_POSITION;
  static const QELTString QELT_VIS_NODE_GEOMTOL_POSITION_LINE;
  static const QELTString QELT_VIS_NODE_GEOMTOL_POSITION_SURFACE;
  static const QELTString QELT_VIS_NODE_GEOMTOL_PROFILE_LINE;
  static const QELTString QELT_VIS_NODE_GEOMTOL_PROFILE_SURFACE;
  static const QELTString QELT_VIS_NODE_GEOMTOL_RUNOUT_CIRCULAR;
  static const QELTString QELT_VIS_NODE_GEOMTOL_RUNOUT_TOTAL;
  static const QELTString QELT_VIS_NODE_GEOMTOL_STRAIGHTNESS;
  static const QELTString QELT_VIS_NODE_GEOMTOL_SYMMETRY;
  static const QELTString QELT_VIS_NODE_GEOMTOL_TOLERANCE;
  static const QELTString QELT_VIS_NODE_GEOMTOL_UNKNOWN;

  QELTVisualizationSceneGraphNode();
  virtual ~QELTVisualizationSceneGraphNode();

  QELT_VIS_DECLARE_POOLED_ALLOCATION()

  // The node's GetName below takes the name as an argument; the counting base's diagnostic name
  // stays reachable beside it.
  using QELTReferenceCount::GetName;

  // Writes the number of children; QELT_S_OK.
  virtual QELTResult GetChildCount(int& count) const = 0;
  // Writes null first; QELT_E_INVALID_ARGUMENT for an index outside [0, count), else QELT_S_OK with
  // the borrowed child (QELT_E_FAIL for a null entry).
  virtual QELTResult GetChildAt(int index, QELTVisualizationSceneGraphNode*& child) const = 0;
  // Writes true when the node has no children, whether or not it carries bodies; QELT_S_OK.
  virtual QELTResult IsLeaf(bool& isLeaf) const = 0;
  // The object getters write the borrowed object or null; QELT_S_OK when it is not null, else
  // QELT_E_FAIL.
  virtual QELTResult GetAttributes(QELTVisualizationAttributes*& attributes) const = 0;
  virtual QELTResult GetVisualizationPointBody(QELTVisualizationPointBody*& body) const = 0;
  virtual QELTResult GetVisualizationWireBody(QELTVisualizationWireBody*& body) const = 0;
  virtual QELTResult GetVisualizationMeshBody(QELTVisualizationMeshBody*& body) const = 0;
  virtual QELTResult GetVisualizationPMIBody(QELTVisualizationPMIBody*& body) const = 0;
  virtual QELTResult GetTransform(QELTVisualizationTransform*& transform) const = 0;
  virtual QELTResult GetBoundingVolume(QELTVisualizationBoundingVolume*& volume) const = 0;
  // Writes a copy of the name; QELT_S_OK, also for the empty name.
  virtual QELTResult GetName(QELTString& name) const = 0;
};

QELT_VIS_DECLARE_HANDLE(QELTVisualizationSceneGraphNodeHandle, QELTVisualizationSceneGraphNode);

#endif  // QELT_VISUALIZATION_SCENE_GRAPH_NODE_H
