#ifndef QELT_GLTF_STROKE_FONT_H
#define QELT_GLTF_STROKE_FONT_H

// The outlines of the font the viewer page draws the PMI texts with, as
// polylines: the text geometry draws them as lines, so that a viewer that
// knows nothing of the texts in the extras shows them. The table is made at
// build time from the font (make_stroke_font.py); a build without the font
// or fontTools has none.

#include <cstddef>
#include <cstdint>

namespace qelt_gltf {

// One character: its advance and its contours, in font units. Contour k
// runs over the points from contourEnds[k - 1] (0 for k = 0) up to
// contourEnds[k]; a closed contour repeats its first point at its end.
struct StrokeGlyph {
  std::uint32_t code;
  std::int16_t advance;
  std::uint32_t firstContour;
  std::uint32_t contours;
};

struct StrokeFont {
  int unitsPerEm;
  int capHeight;  // the capitals' height: a text's height in the model is this
  const StrokeGlyph* glyphs;  // sorted by code
  std::size_t glyphCount;
  const std::int16_t* points;  // x, y pairs
  const std::uint32_t* contourEnds;

  // The glyph of `code`, or null when the font has none.
  const StrokeGlyph* Find(std::uint32_t code) const;
};

// True when this build holds the table.
bool HaveStrokeFont();
// The table; only when HaveStrokeFont().
const StrokeFont& GetStrokeFont();

}  // namespace qelt_gltf

#endif  // QELT_GLTF_STROKE_FONT_H
