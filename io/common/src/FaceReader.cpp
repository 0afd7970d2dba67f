/*
 * Turns one face of a visualization mesh into plain point-index triangles. ReadFaceBlocks first
 * gathers the face's arrays into a FaceBlocks; ReadFaceTriangles then expands that block's list,
 * strip and fan groups. GroupTriangleCount screens each group's format and length before Corners
 * picks indices from it. Groups and triangles that cannot be used are counted and skipped, so one
 * bad group does not end the face.
 */
#include "QELTFaceReader.h"

#include "QELTIoConventions.h"
#include "QELTIoVisualization.h"
#include "QELTVisualizationMesh.h"
#include "QELTVisualizationNormalsArray.h"
#include "QELTVisualizationPointsArray.h"
#include "QELTVisualizationTessellationArray.h"

namespace qelt_io {

namespace {

// The triangle's k-th corner offsets of a group.
std::array<int, 3> Corners(int format, const int* indices, int i) {
  if (format == kTessellationTriangleList) {
    return {indices[3 * i], indices[3 * i + 1], indices[3 * i + 2]};
  }
  if (format == kTessellationTriangleStrip) {
    // Odd triangles swap their first two corners to keep one winding: i = 1 gives indices 2, 1, 3.
    return i % 2 == 0 ? std::array<int, 3>{indices[i], indices[i + 1], indices[i + 2]}
                      : std::array<int, 3>{indices[i + 1], indices[i], indices[i + 2]};
  }
  return {indices[0], indices[i + 1], indices[i + 2]};  // fan
}

}  // namespace

bool ReadFaceBlocks(const QELTVisualizationMesh& face, FaceBlocks& blocks) {
  QELTVisualizationPointsArray* pointArray = nullptr;
  QELTVisualizationTessellationArray* tessellation = nullptr;
  if (!face.GetPoints(pointArray).IsSuccess() || pointArray == nullptr ||
      !pointArray->GetPoints(blocks.points, blocks.pointCount).IsSuccess() ||
      !face.GetMeshDefinition(tessellation, blocks.color).IsSuccess() || tessellation == nullptr ||
      (blocks.points == nullptr && blocks.pointCount > 0)) {
    return false;
  }
  blocks.tessellation = tessellation;
  QELTVisualizationNormalsArray* normalArray = nullptr;
  const float* normals = nullptr;
  int normalCount = 0;
  // Normals are optional: unless there is one per point, blocks.normals keeps the value it came in
  // with and the face still reads.
  if (face.GetNormals(normalArray).IsSuccess() && normalArray != nullptr &&
      normalArray->GetNormals(normals, normalCount).IsSuccess() && normals != nullptr &&
      normalCount == blocks.pointCount) {
    blocks.normals = normals;
  }
  return true;
}

// Leftover indices are dropped: 7 in a list make 2 triangles. An unknown format gives -1, distinct
// from 0 for a group too short to draw.
long long GroupTriangleCount(int format, int count) {
  if (format == kTessellationTriangleList) {
    return count / 3;
  }
  if (format == kTessellationTriangleStrip || format == kTessellationTriangleFan) {
    return count > 2 ? count - 2 : 0;
  }
  return -1;
}

// Appends to triangles and adds to counts without clearing either, so results accumulate across
// calls.
void ReadFaceTriangles(const FaceBlocks& blocks, std::vector<std::array<int, 3>>& triangles,
                       FaceTriangleCounts& counts) {
  int groupCount = 0;
  blocks.tessellation->GetTessellationCount(groupCount);
  for (int g = 0; g < groupCount; ++g) {
    QELTVisualizationTessellationArray::QELTVisualizationTessellationFormat format{};
    const int* indices = nullptr;
    int count = 0;
    if (!blocks.tessellation->GetTessellationData(g, format, indices, count).IsSuccess() ||
        (indices == nullptr && count > 0)) {
      ++counts.unreadGroups;
      continue;
    }
    const long long drawn = GroupTriangleCount(static_cast<int>(format), count);
    if (drawn < 0) {
      ++counts.unknownFormats;
      continue;
    }
    for (long long i = 0; i < drawn; ++i) {
      const std::array<int, 3> corners = Corners(static_cast<int>(format), indices, static_cast<int>(i));
      std::array<int, 3> points{};
      bool inside = true;
      for (int k = 0; k < 3; ++k) {
        points[k] = PointNumber(corners[k], blocks.pointCount);
        inside = inside && points[k] >= 0;
      }
      // One bad corner drops the whole triangle, counted once; later strip triangles keep their
      // winding, which depends on i alone.
      if (inside) {
        triangles.push_back(points);
      } else {
        ++counts.badIndices;
      }
    }
  }
}

}  // namespace qelt_io
