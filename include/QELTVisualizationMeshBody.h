#ifndef QELT_VISUALIZATION_MESH_BODY_H
#define QELT_VISUALIZATION_MESH_BODY_H

#include "QELTVisualizationBody.h"
#include "QELTVisualizationHandle.h"
#include "QELTVisualizationMesh.h"
#include "QELTVisualizationWire.h"

// A body whose type is QELT_VIS_BODY_MESH.
// Each list keeps its elements in the order added, index 0 first. A Get...Count operation writes
// the number of elements, QELT_S_OK. A Get... operation for one element first
// writes null; an index below 0 or not below the count gives QELT_E_INVALID_ARGUMENT; otherwise
// it writes the element (borrowed, count unchanged), QELT_S_OK.
class QELT_VIS_API QELTVisualizationMeshBody : public QELTVisualizationBody {
 public:
  QELTVisualizationMeshBody();
  virtual ~QELTVisualizationMeshBody();

  virtual QELTResult GetFaceCount(int& count) const = 0;
  virtual QELTResult GetFace(int index, QELTVisualizationMesh*& face) const = 0;
  virtual QELTResult GetEdgeCount(int& count) const = 0;
  virtual QELTResult GetEdge(int index, QELTVisualizationWire*& edge) const = 0;
};

QELT_VIS_DECLARE_HANDLE(QELTVisualizationMeshBodyHandle, QELTVisualizationMeshBody);

#endif  // QELT_VISUALIZATION_MESH_BODY_H
