#ifndef QELT_IO_CONVENTIONS_H
#define QELT_IO_CONVENTIONS_H

// What every reader and writer of this toolkit agrees on where the model
// leaves a choice open. Producers write these values, consumers read them; a
// model filled by anyone who follows docs/conventions.md converts the same way.

#include <cmath>
#include <cstdint>

#include "QELTUnit.h"

namespace qelt_io {

// Tessellation group formats (QELTVisualizationTessellationArray).
constexpr std::int32_t kTessellationTriangleList = 1;  // every 3 indices one triangle
constexpr std::int32_t kTessellationTriangleStrip = 2; // triangle i is (i, i+1, i+2), odd ones flipped
constexpr std::int32_t kTessellationTriangleFan = 3;   // triangle i is (0, i+1, i+2)

// Line definition formats (QELTVisualizationLineDefinitionArray).
constexpr std::int32_t kLineOpenPolyline = 1;  // the points in order
constexpr std::int32_t kLineClosed = 2;        // the points in order, last joined to first
constexpr std::int32_t kLineClosedAlternate = 3;  // read like kLineClosed

inline bool IsClosedLineFormat(std::int32_t format) {
  return format == kLineClosed || format == kLineClosedAlternate;
}

// Transforms hold matrix[row][col] and a translation t: p' = M * p + t.

// 8-bit colours in the model are sRGB. glTF and most renderers want linear
// values; Open CASCADE hands out linear ones.
inline double SrgbToLinear(double c) {
  return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}
inline double LinearToSrgb(double c) {
  return c <= 0.0031308 ? c * 12.92 : 1.055 * std::pow(c, 1.0 / 2.4) - 0.055;
}
inline int LinearToSrgb8(double c) {
  double clamped = c < 0.0 ? 0.0 : (c > 1.0 ? 1.0 : c);
  return static_cast<int>(std::lround(LinearToSrgb(clamped) * 255.0));
}

// Lengths are in the document's unit. Metres per unit; 0 for QELT_UNIT_NONE or
// a value outside the enumeration (the caller decides what "no unit" means).
inline double MetresPerUnit(QELTUnit unit) {
  switch (unit) {
    case QELT_UNIT_INCH: return 0.0254;
    case QELT_UNIT_FOOT: return 0.3048;
    case QELT_UNIT_METER: return 1.0;
    case QELT_UNIT_MILLIMETER: return 0.001;
    case QELT_UNIT_CENTIMETER: return 0.01;
    case QELT_UNIT_MICROMETER: return 1.0e-6;
    case QELT_UNIT_KILOMETER: return 1000.0;
    case QELT_UNIT_MIL: return 0.0000254;
    case QELT_UNIT_YARD: return 0.9144;
    case QELT_UNIT_MILE: return 1609.344;
    default: return 0.0;
  }
}

// The unit as files and the tool name it: "mm", "in", "m", ...; "none" for
// QELT_UNIT_NONE or a value outside the enumeration.
inline const char* UnitName(QELTUnit unit) {
  switch (unit) {
    case QELT_UNIT_INCH: return "in";
    case QELT_UNIT_FOOT: return "ft";
    case QELT_UNIT_METER: return "m";
    case QELT_UNIT_MILLIMETER: return "mm";
    case QELT_UNIT_CENTIMETER: return "cm";
    case QELT_UNIT_MICROMETER: return "um";
    case QELT_UNIT_KILOMETER: return "km";
    case QELT_UNIT_MIL: return "mil";
    case QELT_UNIT_YARD: return "yd";
    case QELT_UNIT_MILE: return "mi";
    default: return "none";
  }
}

// The text of a framed annotation separates its cells with this character.
constexpr char16_t kCellSeparator = u'\u25C6';

// PMI bodies live under "PMI" in group nodes named by the node-name constants
// of QELTVisualizationSceneGraphNode (QELT_VIS_NODE_DIMENSIONS, ..._DATUMS,
// ..._NOTES, QELT_VIS_NODE_GEOMTOLS); see docs/conventions.md.

}  // namespace qelt_io

#endif  // QELT_IO_CONVENTIONS_H
