#ifndef QELT_FACE_READER_H
#define QELT_FACE_READER_H

// How consumers read a face (QELTVisualizationMesh): the blocks it draws
// from and its triangles by the group formats of QELTIoConventions.h (list,
// strip, fan), so every writer and the tool count and draw the same triangles.

#include <array>
#include <vector>

#include "QELTIoExport.h"

class QELTVisualizationColor;
class QELTVisualizationMesh;
class QELTVisualizationTessellationArray;

namespace qelt_io {

// What a face draws from, borrowed from its arrays (the face keeps them).
struct FaceBlocks {
  const float* points = nullptr;  // 3 floats a point
  int pointCount = 0;
  // One normal per point; null when the face has none, or not one per point.
  const float* normals = nullptr;
  QELTVisualizationColor* color = nullptr;  // null when the face has none
  const QELTVisualizationTessellationArray* tessellation = nullptr;
};

// Reads the blocks of `face`; false when a getter fails or hands out a null
// array, or a null block for a nonzero count, and then `blocks` is not to be used.
QELT_IO_API bool ReadFaceBlocks(const QELTVisualizationMesh& face, FaceBlocks& blocks);

// Triangles a group of `count` indices of `format` draws; -1 for a format
// this toolkit does not define.
QELT_IO_API long long GroupTriangleCount(int format, int count);

// What ReadFaceTriangles left out.
struct FaceTriangleCounts {
  long long badIndices = 0;      // triangles naming an offset that is not a point of the block
  long long unknownFormats = 0;  // groups of a format this toolkit does not define
  long long unreadGroups = 0;    // groups whose data could not be read
};

// Appends the triangles of every group of `blocks`, in group order, as point
// numbers into blocks.points (index offset / 3), wound as the format gives
// them (a strip turns every second triangle so all face the same way). A
// triangle with an index that is negative, not a multiple of three or past
// the block is left out and counted, as are groups that cannot be drawn.
QELT_IO_API void ReadFaceTriangles(const FaceBlocks& blocks, std::vector<std::array<int, 3>>& triangles,
                                   FaceTriangleCounts& counts);

}  // namespace qelt_io

#endif  // QELT_FACE_READER_H
