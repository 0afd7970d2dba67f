#ifndef QELT_IO_VISUALIZATION_H
#define QELT_IO_VISUALIZATION_H

// How writers and tools reach a model: the document's "Visualization"
// representation, preprocessed. Through interfaces only, so it serves any
// producer's model.

#include <cmath>

#include "QELTMivor.h"
#include "QELTResult.h"
#include "QELTVisualizationExporter.h"
#include "QELTVisualizationLineDefinitionArray.h"
#include "QELTVisualizationPointsArray.h"
#include "QELTVisualizationWire.h"
#include "QELTVizUtils.h"

namespace qelt_io {

// The document's "Visualization" exporter; null when it has none. The
// document keeps it.
inline QELTVisualizationExporter* FindVisualization(QELTDocument& document) {
  QELTRepType type("Visualization");
  QELTExportRepresentation* representation = nullptr;
  if (!document.GetExportRep(type, representation).IsSuccess()) {
    return nullptr;
  }
  return static_cast<QELTVisualizationExporter*>(representation);
}

// QELTVizUtils::PreProcess with QELT_E_NOT_IMPLEMENTED counted as done: an
// exporter that takes no options answers the option steps so, and its
// preprocessing has still run. Any other failure is returned as it came.
inline QELTResult PreProcessVisualization(QELTVisualizationExporter* exporter) {
  const QELTResult result = QELTVizUtils::PreProcess(exporter);
  return result == QELT_E_NOT_IMPLEMENTED ? QELTResult(QELT_S_OK) : result;
}

// The largest coordinate a writer hands a consumer, in the document's unit.
// Past it (a float reaches 3.4e38) a point's bounds swamp every other
// point's and a viewer frames nothing; writers skip such points as they skip
// non-finite ones, and say which node held them.
constexpr float kLargestShownCoordinate = 1e15f;

// A value within kLargestShownCoordinate of 0; false for NaN and infinities.
inline bool IsShowable(float x) { return std::fabs(x) <= kLargestShownCoordinate; }
inline bool IsShowablePoint(const float* p) { return IsShowable(p[0]) && IsShowable(p[1]) && IsShowable(p[2]); }

// Index blocks (tessellation groups, line definitions, point sets) hold
// coordinate offsets into a points block: point offset / 3 when the offset is
// a multiple of three inside a block of `pointCount` points, else -1.
inline int PointNumber(int offset, int pointCount) {
  if (offset < 0 || offset % 3 != 0 || offset / 3 >= pointCount) {
    return -1;
  }
  return offset / 3;
}

// What a wire draws from, borrowed from its arrays (the wire keeps them):
// the points block (3 floats a point), the line definition's format and its
// indices (coordinate offsets into the block, which ReadWireBlocks does not
// test), and the line's color (null when it has none).
struct WireBlocks {
  const float* points = nullptr;
  int pointCount = 0;
  int format = 0;
  const int* indices = nullptr;
  int indexCount = 0;
  QELTVisualizationColor* color = nullptr;
};

// Reads the blocks of `wire`; false when a getter fails, hands out a null
// array, or a null block for a nonzero count, and then `blocks` is not to be
// used.
inline bool ReadWireBlocks(const QELTVisualizationWire& wire, WireBlocks& blocks) {
  QELTVisualizationPointsArray* pointArray = nullptr;
  QELTVisualizationLineDefinitionArray* line = nullptr;
  QELTVisualizationLineDefinitionArray::QELTVisualizationLineFormat format{};
  if (!wire.GetPoints(pointArray).IsSuccess() || pointArray == nullptr ||
      !pointArray->GetPoints(blocks.points, blocks.pointCount).IsSuccess() ||
      !wire.GetLineDefinition(line, blocks.color).IsSuccess() || line == nullptr ||
      !line->GetLineDefinitionData(format, blocks.indices, blocks.indexCount).IsSuccess() ||
      (blocks.points == nullptr && blocks.pointCount > 0) || (blocks.indices == nullptr && blocks.indexCount > 0)) {
    return false;
  }
  blocks.format = static_cast<int>(format);
  return true;
}

}  // namespace qelt_io

#endif  // QELT_IO_VISUALIZATION_H
