#ifndef QELT_GLTF_TEST_MODELS_H
#define QELT_GLTF_TEST_MODELS_H

// Small models built in memory for the glTF writer's tests, the way a reader
// fills them: arrays, primitives, bodies, nodes, then the exporter.

#include <string>
#include <vector>

#include "QELTImportedModel.h"
#include "QELTVisualizationRep.h"

namespace gltf_test {

using Node = QELTDefaultVisualizationSceneGraphNodeHandle;

QELTDefaultVisualizationColorHandle Colour(int r, int g, int b, int a = 255);
QELTDefaultVisualizationPointsArrayHandle Points(const std::vector<float>& xyz);

// A face over its own points, indices as coordinate offsets (3 x point number).
// No normals when `normals` is empty; no colour when `colour` is null.
QELTDefaultVisualizationMeshHandle Face(const std::vector<float>& xyz, int format, const std::vector<int>& offsets,
                                        QELTVisualizationColor* colour = nullptr,
                                        const std::vector<float>& normals = {});
// A polyline through `points` (shared) by coordinate offsets.
QELTDefaultVisualizationPolylineHandle Polyline(QELTVisualizationPointsArray* points, int format,
                                                const std::vector<int>& offsets, QELTVisualizationColor* colour = nullptr);
QELTDefaultVisualizationPolylineHandle Path(const std::vector<float>& xyz, bool closed = false);

// The 60 x 40 x 10 block: six faces (lists, one fan, one strip) with normals,
// twelve edges on one shared array of its eight corners.
QELTDefaultVisualizationMeshBodyHandle BlockBody();

Node NewNode(const char16_t* name);
Node NewNode(const QELTString& name);
Node Leaf(const char16_t* name, QELTVisualizationMeshBody* body);
void Add(QELTDefaultVisualizationSceneGraphNode* parent, QELTVisualizationSceneGraphNode* child);
void SetMatrix(QELTDefaultVisualizationSceneGraphNode* node, const float (&matrix)[3][3], const float (&t)[3]);
void SetHidden(QELTDefaultVisualizationSceneGraphNode* node, bool hidden);
void SetColour(QELTDefaultVisualizationSceneGraphNode* node, QELTVisualizationColor* colour);

// A feature control frame of five cells (one text with U+25C6 between the
// cells, frame and borders as wires) in the plane z = 10, reading along +x.
QELTDefaultVisualizationPMIBodyHandle FramePmiBody();
QELTDefaultVisualizationPMIBodyHandle NotePmiBody(const char16_t* text);
// A diameter sign stroked as two wires of `body` before a text anchored at
// the origin reading along +x: a ring of radius 4 round (-6, 3) and a slash.
void AddStrokedDiameter(QELTDefaultVisualizationPMIBody* body);

// The whole demo part: Root/Geometry (block, datum axis wire, two target
// points) and Root/PMI (GeomTols/frame, Notes/note), one capture with an
// orthographic camera; unit millimetre.
void BuildDemoPart(QELTImportedModel& model);

// Serves `root` (and optional captures) through the model's exporter.
void Serve(QELTImportedModel& model, QELTDefaultVisualizationSceneGraphNode* root,
           QELTDefaultVisualizationCaptureArray* captures = nullptr, QELTUnit unit = QELT_UNIT_MILLIMETER);

}  // namespace gltf_test

#endif  // QELT_GLTF_TEST_MODELS_H
