#ifndef QELT_GLTF_TEXT_GEOMETRY_H
#define QELT_GLTF_TEXT_GEOMETRY_H

// The PMI texts as line geometry: the outlines of each text's glyphs placed
// as the viewer page places the text, in a child node of the PMI node marked
// extras.qelt = "pmiText", so that a viewer that reads only the geometry
// shows the values and the page, which draws the texts itself, leaves them
// out.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include <tiny_gltf.h>

#include "GltfBuffers.h"
#include "GltfStrokeFont.h"

namespace qelt_gltf {

// A text as the page places it: the baseline runs through the anchor along
// the reading direction, in the plane with the given normal, the capitals
// `height` high, the first glyph starting `offset` along the baseline.
struct PlacedText {
  std::string text;  // UTF-8: what is drawn
  std::array<double, 3> anchor{};
  std::array<double, 3> direction{1, 0, 0};
  std::array<double, 3> normal{0, 0, 1};
  double height = 1.0;
  double offset = 0.0;
};

// Line segments: point triples and pairs of indices into them.
struct TextStrokes {
  std::vector<float> positions;
  std::vector<std::uint32_t> indices;
  // Characters the font has no glyph for, each left as a gap of half an em.
  std::vector<std::uint32_t> missing;
};

// Appends the outlines of the text's glyphs. A text whose direction and
// normal are parallel is read in the plane of the direction and the axis
// least aligned with it.
void AppendTextStrokes(const StrokeFont& font, const PlacedText& text, TextStrokes& out);

// The entries of a PMI node's extras.texts (the writer's form: text or
// drawn, anchor, direction, normal, height, drawnOffset, color) as placed
// texts with their sRGB colour, -1 for none; entries without a height take
// `defaultHeight`.
struct ColouredText {
  PlacedText placed;
  std::array<int, 3> colour{-1, -1, -1};
};
std::vector<ColouredText> TextsOfExtras(const tinygltf::Value::Array& texts, double defaultHeight);

// Adds below `parent` the node "NAME text" that draws `texts` as lines, one
// primitive per colour; texts without a colour take `lineMaterial` (the
// material of the PMI node's own lines; -1: black). Returns the node, or -1
// when nothing is drawn; `missing` receives the characters left out.
int AddTextGeometryNode(tinygltf::Model& model, GltfBuffers& buffers, int parent, const std::string& name,
                        const std::vector<ColouredText>& texts, int lineMaterial, std::vector<std::uint32_t>& missing);

}  // namespace qelt_gltf

#endif  // QELT_GLTF_TEXT_GEOMETRY_H
