#ifndef QELT_VISUALIZATION_MESH_H
#define QELT_VISUALIZATION_MESH_H

#include "QELTBase.h"
#include "QELTVisualizationData.h"
#include "QELTVisualizationExport.h"
#include "QELTVisualizationHandle.h"

class QELTVisualizationColor;
class QELTVisualizationNormalsArray;
class QELTVisualizationPointsArray;
class QELTVisualizationTessellationArray;

// One tessellated face: points, normals, index groups, color, entity
// identifier, PID and solid flag. Every object handed out is borrowed.
class QELT_VIS_API QELTVisualizationMesh : public QELTVisualizationData {
 public:
  QELTVisualizationMesh();
  ~QELTVisualizationMesh() override;

  // Writes null first, then the points array (borrowed) once one is set.
  // QELT_E_FAIL when there is none.
  virtual QELTResult GetPoints(QELTVisualizationPointsArray*& points) const = 0;
  // Writes the normals array (borrowed) or null; QELT_E_FAIL for null.
  virtual QELTResult GetNormals(QELTVisualizationNormalsArray*& normals) const = 0;
  // Writes null and null first; once a tessellation array is set, writes it
  // and the color (null when none was set), both borrowed, QELT_S_OK.
  // QELT_E_FAIL when no tessellation array is set.
  virtual QELTResult GetMeshDefinition(QELTVisualizationTessellationArray*& tessellation,
                                       QELTVisualizationColor*& color) const = 0;
  // Writes the solid flag; always QELT_S_OK.
  virtual QELTResult GetSolid(bool& solid) const = 0;
};

QELT_VIS_DECLARE_HANDLE(QELTVisualizationMeshHandle, QELTVisualizationMesh);

#endif  // QELT_VISUALIZATION_MESH_H
