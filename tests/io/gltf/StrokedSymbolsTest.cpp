// Which symbols of a text its body's lines already stroke: small drawings in
// the plane z = 0, texts reading along +x with capitals 10 high, built from
// the strokes files use (a frame's cells, a ring and a slash for the
// diameter, a small ring for the degree, a ring round a letter).

#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "QELTIoStrokedSymbols.h"

namespace {

using qelt_io::LinePiece;
using Pieces = std::vector<LinePiece>;

constexpr double kHeight = 10.0;

void Line(Pieces& p, double u0, double v0, double u1, double v1, double z = 0.0) {
  p.push_back({u0, v0, z, u1, v1, z});
}

// A closed ring of `sides` pieces round (cu, cv).
void Ring(Pieces& p, double cu, double cv, double radius, int sides = 32) {
  const double step = 2 * 3.14159265358979 / sides;
  for (int i = 0; i < sides; ++i) {
    Line(p, cu + radius * std::cos(i * step), cv + radius * std::sin(i * step), cu + radius * std::cos((i + 1) * step),
         cv + radius * std::sin((i + 1) * step));
  }
}

// A diameter sign: a ring and a slash through it, reaching past it.
void Diameter(Pieces& p, double cu, double cv) {
  Ring(p, cu, cv, 6);
  Line(p, cu - 5, cv - 9, cu + 5, cv + 9);
}

// A frame of cells from u = 0 at the given widths, 25 high from v = -5.
void Frame(Pieces& p, std::vector<double> widths) {
  double u = 0;
  Line(p, 0, -5, 0, 20);
  for (double w : widths) {
    Line(p, u + w, -5, u + w, 20);
    u += w;
  }
  Line(p, 0, -5, u, -5);
  Line(p, 0, 20, u, 20);
}

// The perpendicularity strokes in a cell from u = 0: an upright and a foot.
void Perpendicular(Pieces& p) {
  Line(p, 4, -2, 16, -2);
  Line(p, 10, -2, 10, 8);
  Line(p, 10, 8, 10, 17);
}

struct Case {
  const char* name;
  std::string text;
  double anchorU;  // the text's anchor, at v = 0
  Pieces pieces;
  std::string drawn;
  double offsetInHeights;  // of the drawn text, 0 when it starts at the anchor
};

std::vector<Case> Cases() {
  std::vector<Case> cases;
  {
    Case c{"characteristic stroked in its cell", "\u27c2", 5, {}, "", 0};
    Frame(c.pieces, {36, 40});
    Perpendicular(c.pieces);
    cases.push_back(c);
  }
  {
    Case c{"characteristic in a cell without strokes", "\u27c2", 5, {}, "\u27c2", 0};
    Frame(c.pieces, {36, 40});
    cases.push_back(c);
  }
  {
    Case c{"the next cell's text keeps its own symbols", "\u23000.1", 41, {}, "\u23000.1", 0};
    Frame(c.pieces, {36, 40});
    Perpendicular(c.pieces);
    cases.push_back(c);
  }
  {
    Case c{"diameter stroked before the anchor", "\u230035 \u00b10.2", 30, {}, "35 \u00b10.2", 0};
    Diameter(c.pieces, 20, 5);
    cases.push_back(c);
  }
  {
    Case c{"diameter stroked after the anchor: the rest starts after it", "\u23000.05 \u24c2", 41, {}, "0.05", 1.75};
    Frame(c.pieces, {36, 80});
    Diameter(c.pieces, 50, 5);
    Ring(c.pieces, 95, 5, 9, 44);  // the circled M: a ring round its letter
    Line(c.pieces, 91, 1, 91, 9);
    Line(c.pieces, 91, 9, 95, 1);
    Line(c.pieces, 95, 1, 99, 9);
    Line(c.pieces, 99, 9, 99, 1);
    cases.push_back(c);
  }
  {
    Case c{"a circled modifier whose ring holds no letter stays", "0.05 \u24c2", 5, {}, "0.05 \u24c2", 0};
    Frame(c.pieces, {80});
    Ring(c.pieces, 50, 5, 9, 44);
    cases.push_back(c);
  }
  {
    Case c{"as many degree signs left out as rings", "60\u00b0 \u00b10.5\u00b0", 0, {}, "60 \u00b10.5\u00b0", 0};
    Ring(c.pieces, 21, 12, 1.2, 8);
    cases.push_back(c);
  }
  {
    Case c{"arrowheads and leaders are no symbols", "\u230020 \u00b10.1", 0, {}, "\u230020 \u00b10.1", 0};
    Line(c.pieces, -30, 4, -10, 4);
    Line(c.pieces, -10, 4, -18, 6);
    Line(c.pieces, -18, 6, -18, 2);
    Line(c.pieces, -18, 2, -10, 4);
    cases.push_back(c);
  }
  {
    Case c{"strokes out of the text's plane are not its own", "\u230035", 30, {}, "\u230035", 0};
    Diameter(c.pieces, 20, 5);
    for (LinePiece& piece : c.pieces) piece[2] = piece[5] = 8;
    cases.push_back(c);
  }
  {
    Case c{"a text that was not split into cells is drawn as it is", "\u27c2\u25c60.1", 5, {}, "\u27c2\u25c60.1", 0};
    Frame(c.pieces, {36, 40});
    Perpendicular(c.pieces);
    cases.push_back(c);
  }
  return cases;
}

TEST(StrokedSymbolsTest, LeavesOutTheSymbolsTheLinesDraw) {
  const double direction[3] = {1, 0, 0}, normal[3] = {0, 0, 1};
  for (const Case& c : Cases()) {
    const double anchor[3] = {c.anchorU, 0, 0};
    const qelt_io::DrawnText drawn = qelt_io::DrawnTextOf(c.text, anchor, direction, normal, kHeight, c.pieces);
    EXPECT_EQ(drawn.text, c.drawn) << c.name;
    EXPECT_NEAR(drawn.offset / kHeight, c.offsetInHeights, 0.11) << c.name;
  }
}

// The same drawing turned into another plane and reading direction gives the
// same answer: the test works in the text's own axes.
TEST(StrokedSymbolsTest, ReadsInTheTextsOwnPlane) {
  Pieces flat;
  Diameter(flat, 20, 5);
  Pieces turned;
  for (const LinePiece& p : flat) {
    // model (u, v) onto the plane x = 7 with u along -y and v along +z
    turned.push_back({7, -p[0], p[1], 7, -p[3], p[4]});
  }
  const double anchor[3] = {7, -30, 0}, direction[3] = {0, -2, 0}, normal[3] = {-3, 0, 0};
  EXPECT_EQ(qelt_io::DrawnTextOf("\u230035", anchor, direction, normal, kHeight, turned).text, "35");
}

}  // namespace
