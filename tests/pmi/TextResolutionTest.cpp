/*
 * Checks how a body splits a text that holds several cells into one text per cell, with pieces of
 * its wires as the cell borders. Builder functions fill a body with wires, and a table pairs them
 * with a placement and the expected anchors. The tests after the table cover incomplete
 * placements, odd line definitions, several texts in one body, reference counts and timing. Order
 * matters: wires and texts must be added before the first count query or in-range text query,
 * which resolves the body once and leaves later texts as they are.
 */
#include <climits>
#include <cmath>
#include <limits>
#include <vector>

#include "QELTDefaultVisualizationWire.h"
#include "pmi/PMITestSupport.h"

namespace {

using namespace pmitest;

using Body = QELTDefaultVisualizationPMIBody;

constexpr float kUnset = std::numeric_limits<float>::max();

// The body becomes the wire's only holder, as the ownership tests show with a count of 1.
// ASSERT_EQ returns from this helper only, so after a failed add the calling builder still goes
// on.
void Add(Body& body, QELTVisualizationWire* wire) { ASSERT_EQ(body.AddWire(wire), QELT_S_OK); }

// The frame of the worked example: a rectangle 30 x 4 from the origin,
// closed (format 2), with separators at x = 10 and x = 20.
void Rectangle(Body& body, int format = 2) { Add(body, MakePolyline({0, 0, 0, 30, 0, 0, 30, 4, 0, 0, 4, 0}, format)); }
void Line(Body& body, float x0, float y0, float x1, float y1) { Add(body, MakePolyline({x0, y0, 0, x1, y1, 0}, 1)); }
// Together with the frame's sides at x = 0 and x = 30 this gives four borders, hence three cells
// for the strings A, B and C.
void Separators(Body& body) {
  Line(body, 10, 0, 10, 4);
  Line(body, 20, 0, 20, 4);
}
void WorkedExample(Body& body) {
  Rectangle(body);
  Separators(body);
}
void ClosedFormat3(Body& body) {
  Rectangle(body, 3);
  Separators(body);
}
// Borders at 0, 10, 15, 20 and 30 make four cells for three strings, and a split needs the two
// numbers to agree.
void ExtraInnerLine(Body& body) {
  WorkedExample(body);
  Line(body, 15, 0, 15, 4);
}
// One end of the leader is at the anchor's height 0.5, but it lies 12 to the left of the anchor
// while the frame's left edge is only 2 away. It must not become the first border.
void LeaderLeftOfFrame(Body& body) {
  WorkedExample(body);
  Line(body, -10, 0.5f, -10, -5);
}
// As high as the frame and spanning the anchor's height, but sorted before
// the first border: only pieces after the first border can be cell edges.
void FullHeightLineLeftOfFrame(Body& body) {
  WorkedExample(body);
  Line(body, -10, 0, -10, 4);
}
// End distances to the anchor (0, 0, 0), in sorted order: (4.12, 9.85),
// (3.04, 9.96), (3.61, 4.24). The second piece lowers the nearer-end bound
// but is refused for its farther end; the third is then refused because its
// nearer end is farther than the second's. The first piece is the first border.
void RefusedNearerEnd(Body& body) {
  Line(body, -4, -1, -4, 9);
  Line(body, -3, -0.5f, -3, 9.5f);
  Line(body, 3, -2, 3, 3);
}
// The pieces at x = -2 and x = 2 have the same end distances to the anchor
// (0, 0, 0): the later one is the first border and the one before it is dropped.
void TiedEndDistances(Body& body) {
  for (float x : {-2.0f, 2.0f, 6.0f, 10.0f}) Line(body, x, -1, x, 3);
}
void HalfSeparatorSpanningAnchor(Body& body) {
  Rectangle(body);
  Line(body, 10, 0, 10, 2);
  Line(body, 20, 0, 20, 4);
}
// Covering only heights 2 to 4, the first separator misses the anchor's 0.5 and does not count.
// Borders 0, 20 and 30 remain, two cells for three strings.
void HalfSeparatorAboveAnchor(Body& body) {
  Rectangle(body);
  Line(body, 10, 2, 10, 4);
  Line(body, 20, 0, 20, 4);
}
// Format 1 adds no closing piece, so nothing lies at x = 0. Borders 10, 20 and 30 are one cell
// short of the three strings.
void OpenRectangle(Body& body) {
  Rectangle(body, 1);
  Separators(body);
}
// The closing piece now runs upwards from (0, 0) to (0, 4), so the result must not depend on the
// direction in which the left edge is drawn.
void ClockwiseRectangle(Body& body) {
  Add(body, MakePolyline({0, 4, 0, 30, 4, 0, 30, 0, 0, 0, 0, 0}, 2));
  Separators(body);
}
void SeparatorsDrawnDownwards(Body& body) {
  Rectangle(body);
  Line(body, 10, 4, 10, 0);
  Line(body, 20, 4, 20, 0);
}
void OpenPolylineBackToStart(Body& body) {
  Add(body, MakePolyline({0, 0, 0, 30, 0, 0, 30, 4, 0, 0, 4, 0, 0, 0, 0}, 1));
  Separators(body);
}
// Separators whose line definitions also name points outside their two-point
// blocks (negative, past the end, and the largest int): those pieces are
// skipped and the good pieces still count.
void OutOfRangeIndices(Body& body) {
  Rectangle(body);
  // Indices are offsets into the flat coordinate list, so 0 and 3 name the two points and form the
  // one good piece. Index 4 lies inside the six floats, but its coordinates would be floats 4, 5
  // and 6, one past the end.
  Add(body, MakePolyline({10, 0, 0, 10, 4, 0}, 1, {0, 3, INT_MAX, -3, 6, 4}));
  // In the closed format the good piece 0 to 3 sits between two bad ones, from INT_MAX - 2 and
  // back to it. Adding 2 for the third coordinate just avoids int overflow, so only the comparison
  // with the list's length can refuse this index.
  Add(body, MakePolyline({20, 0, 0, 20, 4, 0}, 2, {INT_MAX - 2, 0, 3}));
}
void PlainWiresOnly(Body& body) {
  Add(body, new QELTDefaultVisualizationWire());
  Add(body, new QELTDefaultVisualizationWire());
}
void NoWires(Body&) {}
// Direction -x with normal -z keeps the up direction at +y: (0, 0, -1) x (-1, 0, 0) = (0, 1, 0).
// The cells follow one another towards smaller x while their heights stay as in the worked
// example.
void MirroredFrame(Body& body) {
  Add(body, MakePolyline({0, 0, 0, -30, 0, 0, -30, 4, 0, 0, 4, 0}, 2));
  Line(body, -10, 0, -10, 4);
  Line(body, -20, 0, -20, 4);
}
// The worked example's frame turned in its plane so that it reads along
// (0.6, 0.8, 0); the up direction is (-0.8, 0.6, 0).
void TiltedFrame(Body& body) {
  // Turns frame coordinates into body coordinates. The text's anchor, 2 along and 0.5 up, becomes
  // (1.2 - 0.4, 1.6 + 0.3) = (0.8, 1.9); 12 along gives (6.8, 9.9) for the second cell, as the
  // table expects.
  auto at = [](float along, float up) {
    return std::vector<float>{0.6f * along - 0.8f * up, 0.8f * along + 0.6f * up, 0};
  };
  auto line = [&](float a0, float u0, float a1, float u1) {
    std::vector<float> xyz = at(a0, u0);
    const std::vector<float> end = at(a1, u1);
    xyz.insert(xyz.end(), end.begin(), end.end());
    return xyz;
  };
  std::vector<float> rectangle = line(0, 0, 30, 0);
  const std::vector<float> top = line(30, 4, 0, 4);
  rectangle.insert(rectangle.end(), top.begin(), top.end());
  Add(body, MakePolyline(rectangle, 2));
  Add(body, MakePolyline(line(10, 0, 10, 4), 1));
  Add(body, MakePolyline(line(20, 4, 20, 0), 1));
}

struct Anchor {
  float x, y, z;
};

struct Case {
  const char* name;
  void (*wires)(Body&);
  // Entries left out of the initializer are null. A row with four cells has no terminator, which
  // works because CellsOf goes by the array's length and skips nulls.
  const char* cells[4];  // null-terminated list of cells of the framed text
  Anchor anchor;
  Anchor direction;
  Anchor normal;
  bool split;
  Anchor expected[2];  // anchors of cells 1 and 2 when split
};

constexpr Anchor kX{1, 0, 0}, kZ{0, 0, 1};
// 2 to the right of the left edge and 0.5 above the bottom. Later cells keep this offset from
// their own left borders, so the borders at 10 and 20 give anchors at 12 and 22.
constexpr Anchor kWorked{2, 0.5f, 0};

// clang-format off
constexpr Case kCases[] = {
    {"worked example", WorkedExample, {"A", "B", "C"}, kWorked, kX, kZ, true, {{12, 0.5f, 0}, {22, 0.5f, 0}}},
    {"closed format 3", ClosedFormat3, {"A", "B", "C"}, kWorked, kX, kZ, true, {{12, 0.5f, 0}, {22, 0.5f, 0}}},
    {"extra full-height line inside the frame", ExtraInnerLine, {"A", "B", "C"}, kWorked, kX, kZ, false, {}},
    {"leader left of the frame", LeaderLeftOfFrame, {"A", "B", "C"}, kWorked, kX, kZ, true,
     {{12, 0.5f, 0}, {22, 0.5f, 0}}},
    {"full-height line left of the frame", FullHeightLineLeftOfFrame, {"A", "B", "C"}, kWorked, kX, kZ, true,
     {{12, 0.5f, 0}, {22, 0.5f, 0}}},
    {"nearer end refused for its farther end still lowers the bound", RefusedNearerEnd, {"A", "B"}, {0, 0, 0}, kX,
     kZ, true, {{1, 0, 0}}},
    {"tied end distances: the later piece is the first border", TiedEndDistances, {"A", "B"}, {0, 0, 0}, kX, kZ,
     true, {{4, 0, 0}}},
    {"half-height separator spanning the anchor", HalfSeparatorSpanningAnchor, {"A", "B", "C"}, kWorked, kX, kZ,
     true, {{12, 0.5f, 0}, {22, 0.5f, 0}}},
    {"half-height separator above the anchor", HalfSeparatorAboveAnchor, {"A", "B", "C"}, kWorked, kX, kZ, false, {}},
    {"open rectangle has no left edge", OpenRectangle, {"A", "B", "C"}, kWorked, kX, kZ, false, {}},
    {"rectangle drawn clockwise", ClockwiseRectangle, {"A", "B", "C"}, kWorked, kX, kZ, true,
     {{12, 0.5f, 0}, {22, 0.5f, 0}}},
    {"open polyline back to its start", OpenPolylineBackToStart, {"A", "B", "C"}, kWorked, kX, kZ, true,
     {{12, 0.5f, 0}, {22, 0.5f, 0}}},
    {"out-of-range line indices are skipped", OutOfRangeIndices, {"A", "B", "C"}, kWorked, kX, kZ, true,
     {{12, 0.5f, 0}, {22, 0.5f, 0}}},
    {"no wires", NoWires, {"A", "B", "C"}, kWorked, kX, kZ, false, {}},
    {"plain wires only", PlainWiresOnly, {"A", "B", "C"}, kWorked, kX, kZ, false, {}},
    {"text without separator", WorkedExample, {"ABC"}, kWorked, kX, kZ, false, {}},
    {"more cells than the frame has", WorkedExample, {"A", "B", "C", "D"}, kWorked, kX, kZ, false, {}},
    {"empty cells", WorkedExample, {"", "B", ""}, kWorked, kX, kZ, true, {{12, 0.5f, 0}, {22, 0.5f, 0}}},
    {"frame reading along -x", MirroredFrame, {"A", "B", "C"}, {-2, 0.5f, 0}, {-1, 0, 0}, {0, 0, -1}, true,
     {{-12, 0.5f, 0}, {-22, 0.5f, 0}}},
    // The cases below put the text outside its cell with per-axis margins
    // from each border's nearer end; every cell keeps the first cell's offset
    // from its left border instead.
    {"separators drawn downwards", SeparatorsDrawnDownwards, {"A", "B", "C"}, kWorked, kX, kZ, true,
     {{12, 0.5f, 0}, {22, 0.5f, 0}}},
    {"anchor nearer the middle of the first border", WorkedExample, {"A", "B", "C"}, {2, 2, 0}, kX, kZ, true,
     {{12, 2, 0}, {22, 2, 0}}},
    {"frame tilted in its plane", TiltedFrame, {"A", "B", "C"}, {0.8f, 1.9f, 0}, {0.6f, 0.8f, 0}, kZ, true,
     {{6.8f, 9.9f, 0}, {12.8f, 17.9f, 0}}},
};
// clang-format on

std::vector<std::string> CellsOf(const Case& c) {
  std::vector<std::string> cells;
  for (const char* cell : c.cells) {
    if (cell) cells.push_back(cell);
  }
  return cells;
}

// Calculated anchors carry float rounding, notably in the tilted frame, where 0.6 and 0.8 are not
// exact; hence the tolerance.
void ExpectAnchor(const float* actual, const Anchor& expected, const std::string& what) {
  EXPECT_NEAR(actual[0], expected.x, 2e-5) << what;
  EXPECT_NEAR(actual[1], expected.y, 2e-5) << what;
  EXPECT_NEAR(actual[2], expected.z, 2e-5) << what;
}

// Compares exactly, for values that must be handed on as given: directions, normals and the first
// cell's anchor.
void ExpectTriple(const float* actual, const Anchor& expected, const std::string& what) {
  EXPECT_EQ(actual[0], expected.x) << what;
  EXPECT_EQ(actual[1], expected.y) << what;
  EXPECT_EQ(actual[2], expected.z) << what;
}

// Each row gets a fresh body, since a body resolves its texts only once. A failed ASSERT in this
// loop ends the whole test, so later rows do not run.
TEST(TextResolution, SplitsFramedTextsIntoCellsOrLeavesThemUnchanged) {
  for (const Case& c : kCases) {
    const std::vector<std::string> cells = CellsOf(c);
    Body body;
    c.wires(body);
    auto* properties =
        MakeProperties({c.anchor.x, c.anchor.y, c.anchor.z}, {c.direction.x, c.direction.y, c.direction.z},
                       {c.normal.x, c.normal.y, c.normal.z});
    // The handle keeps the framed text, and through it the properties, alive after the split.
    // Otherwise a new object could get a freed address and upset the pointer comparisons below.
    QELTDefaultVisualizationTextHandle framed(MakeText(new QELTDefaultVisualizationText(), Framed(cells), properties));
    ASSERT_EQ(body.AddText(framed), QELT_S_OK);

    int count = 0;
    // The count must be asked for before the later cells are read: GetText checks its index
    // against the texts before the resolution, so index 1 would be refused while the framed text
    // is the only one.
    ASSERT_EQ(body.GetTextCount(count), QELT_S_OK);
    if (!c.split) {
      ASSERT_EQ(count, 1) << "case " << c.name;
      QELTVisualizationText* text = nullptr;
      EXPECT_EQ(body.GetText(0, text), QELT_S_OK);
      EXPECT_EQ(text, static_cast<QELTVisualizationText*>(framed)) << "case " << c.name;
      EXPECT_EQ(ReadText(body, 0).string, Framed(cells)) << "case " << c.name;
      continue;
    }
    ASSERT_EQ(count, static_cast<int>(cells.size())) << "case " << c.name;
    const Placement first = ReadText(body, 0);
    EXPECT_EQ(first.string, Utf16(cells[0])) << "case " << c.name;
    EXPECT_EQ(first.properties, properties) << "case " << c.name << ": the first cell shares the properties";
    ExpectTriple(first.anchor, c.anchor, std::string("case ") + c.name + " cell 0");
    for (int i = 1; i < count; ++i) {
      const std::string what = std::string("case ") + c.name + " cell " + std::to_string(i);
      const Placement cell = ReadText(body, i);
      EXPECT_EQ(cell.string, Utf16(cells[i])) << what;
      // Later cells need properties of their own: writing their anchors into the shared object
      // would move the first cell as well.
      EXPECT_NE(cell.properties, properties) << what;
      ExpectAnchor(cell.anchor, c.expected[i - 1], what);
      ExpectTriple(cell.direction, c.direction, what);
      ExpectTriple(cell.normal, c.normal, what);
    }
  }
}

// The PID is set on the framed text beforehand, so that its absence on the cells proves it was
// dropped and not just never there.
TEST(TextResolution, WorkedExampleCreatesDefaultMembersAndNoFont) {
  Body body;
  WorkedExample(body);
  QELTDefaultVisualizationTextHandle framed(MakeText(new QELTDefaultVisualizationText(), Framed({"A", "B", "C"}),
                                                     MakeProperties({2, 0.5f, 0}, {1, 0, 0}, {0, 0, 1})));
  QELTVisualizationColor* framedColor = nullptr;
  {
    QELTString unused;
    QELTVisualizationTextProperties* unusedProperties = nullptr;
    framed->GetText(unused, unusedProperties, framedColor);
    EXPECT_EQ(framed->SetPID(Utf16("framed-pid")), QELT_S_OK);
  }
  body.AddText(framed);
  int count = 0;
  body.GetTextCount(count);
  ASSERT_EQ(count, 3);
  for (int i = 0; i < count; ++i) {
    QELTVisualizationText* text = nullptr;
    ASSERT_EQ(body.GetText(i, text), QELT_S_OK);
    EXPECT_NE(text, static_cast<QELTVisualizationText*>(framed)) << "text " << i;
    QELTString string, pid;
    QELTVisualizationTextProperties* properties = nullptr;
    QELTVisualizationColor* color = nullptr;
    ASSERT_EQ(text->GetText(string, properties, color), QELT_S_OK);
    EXPECT_NE(color, framedColor) << "text " << i << " has a new default color";
    unsigned short rgb[3] = {0, 0, 0};
    EXPECT_EQ(color->GetRGBColor(rgb), QELT_E_FAIL) << "text " << i << " color is in its default state";
    QELTVisualizationEntityID* id = nullptr;
    EXPECT_EQ(text->GetEntityID(id), QELT_S_OK) << "text " << i;
    long number = 0;
    EXPECT_EQ(id->GetLongEntityID(number), QELT_E_FAIL) << "text " << i << " identifier is the default";
    EXPECT_EQ(text->GetPID(pid), QELT_E_FAIL) << "text " << i << " does not carry the framed PID";
    // Text 0 is left out because it shares the framed text's properties, so its font is whatever
    // those contain.
    if (i > 0) {
      QELTVisualizationFontHandle font;
      EXPECT_EQ(properties->GetFont(font), QELT_E_FAIL) << "text " << i << " has no font";
    }
  }
}

// A framed text whose placement is not completely set, or for which no
// border is the nearest to its anchor, would be split with anchors computed
// from sentinel values or from no border at all: it stays as it was.
TEST(TextResolution, IncompletePlacementOrNoFirstBorderLeavesTheTextUnchanged) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float infinity = std::numeric_limits<float>::infinity();
  struct Placements {
    const char* name;
    float anchor[3], direction[3], normal[3];
  };
  // One coordinate is spoiled per row, so each vector is checked by itself. With NaN every
  // less-than comparison of distances is false, and from an infinite anchor all borders are
  // infinitely far, so in neither case is one border nearer than the others.
  const Placements kPlacements[] = {
      {"anchor x unset", {kUnset, 0.5f, 0}, {1, 0, 0}, {0, 0, 1}},
      {"direction x unset", {2, 0.5f, 0}, {kUnset, 0, 0}, {0, 0, 1}},
      {"normal x unset, rest set", {2, 0.5f, 0}, {1, 0, 0}, {kUnset, 0, 1}},
      {"anchor x NaN: no nearest border", {nan, 0.5f, 0}, {1, 0, 0}, {0, 0, 1}},
      {"anchor at infinity: no nearest border", {infinity, 0.5f, 0}, {1, 0, 0}, {0, 0, 1}},
  };
  for (const Placements& p : kPlacements) {
    Body body;
    WorkedExample(body);
    auto* properties =
        MakeProperties({p.anchor[0], p.anchor[1], p.anchor[2]}, {p.direction[0], p.direction[1], p.direction[2]},
                       {p.normal[0], p.normal[1], p.normal[2]});
    QELTDefaultVisualizationTextHandle framed(
        MakeText(new QELTDefaultVisualizationText(), Framed({"A", "B", "C"}), properties));
    body.AddText(framed);
    int count = 0;
    EXPECT_EQ(body.GetTextCount(count), QELT_S_OK) << "case " << p.name;
    EXPECT_EQ(count, 1) << "case " << p.name;
    EXPECT_EQ(ReadText(body, 0).string, Framed({"A", "B", "C"})) << "case " << p.name;
    EXPECT_EQ(framed->GetReferenceCount(), 2u) << "case " << p.name << ": still held by the body";
  }
}

// A line definition of another implementation that reports a closed format
// and an index address but no index. The ints before that address would make
// the frame's missing left edge (0,4,0)-(0,0,0) as a closing piece.
class IndexlessLineDefinition : public QELTVisualizationLineDefinitionArray {
 public:
  explicit IndexlessLineDefinition(int count) : m_count(count) {}
  QELTResult GetLineDefinitionData(QELTVisualizationLineFormat& format, const int*& indices, int& count) override {
    format = Format(2);
    // Points at the 3, with two zeros in front. Reading the last index as indices[count - 1] would
    // find a 0 for count 0 and for count -1 alike, and closing from there to indices[0] = 3 would
    // join (0, 4, 0) to (0, 0, 0). The zeros also keep such a read inside the array.
    indices = &m_storage[2];
    count = m_count;
    return QELT_S_OK;
  }

 private:
  int m_storage[3] = {0, 0, 3};
  int m_count;
};

// The open rectangle lacks only its left edge, and the extra polyline holds exactly the two points
// for it. A wrongly made closing piece would complete the three cells and split the text, so a
// count of 1 rules it out.
TEST(TextResolution, ClosedLineWithoutIndicesGivesNoPiece) {
  for (int indexCount : {0, -1}) {
    Body body;
    OpenRectangle(body);
    auto* points = new QELTDefaultVisualizationPointsArray();
    const float xyz[] = {0, 4, 0, 0, 0, 0};
    ASSERT_EQ(points->SetPoints(xyz, 2), QELT_S_OK);
    auto* polyline = new QELTDefaultVisualizationPolyline();
    ASSERT_EQ(polyline->SetPolylineData(points, new IndexlessLineDefinition(indexCount), nullptr, nullptr), QELT_S_OK);
    Add(body, polyline);
    body.AddText(MakeText(new QELTDefaultVisualizationText(), Framed({"A", "B", "C"}),
                          MakeProperties({2, 0.5f, 0}, {1, 0, 0}, {0, 0, 1})));
    int count = 0;
    EXPECT_EQ(body.GetTextCount(count), QELT_S_OK);
    EXPECT_EQ(count, 1) << "index count " << indexCount << ": no closing piece, so no left edge";
    EXPECT_EQ(ReadText(body, 0).string, Framed({"A", "B", "C"})) << "index count " << indexCount;
  }
}

// An unreadable text keeps its position and does not stop the resolution of the one after it: 1 +
// 3 texts, with the cells at indices 1 to 3.
TEST(TextResolution, TextsThatCannotBeReadAreSkipped) {
  Body body;
  WorkedExample(body);
  auto* empty = new QELTDefaultVisualizationText();  // GetText fails: no properties, no color
  body.AddText(empty);
  body.AddText(MakeText(new QELTDefaultVisualizationText(), Framed({"A", "B", "C"}),
                        MakeProperties({2, 0.5f, 0}, {1, 0, 0}, {0, 0, 1})));
  int count = 0;
  body.GetTextCount(count);
  EXPECT_EQ(count, 4);
  QELTVisualizationText* first = nullptr;
  body.GetText(0, first);
  EXPECT_EQ(first, empty);
  EXPECT_EQ(ReadText(body, 1).string, Utf16("A"));
  EXPECT_EQ(ReadText(body, 3).string, Utf16("C"));
}

// Each framed text is matched against every wire of the body; the second
// one's later cells follow the first one's.
TEST(TextResolution, TwoFramedTextsInOneBody) {
  Body body;
  WorkedExample(body);
  // This frame spans heights 10 to 13 and the first one 0 to 4. Neither frame's borders reach the
  // other text's anchor height, so they do not add to its cells.
  Add(body, MakePolyline({100, 10, 0, 120, 10, 0, 120, 13, 0, 100, 13, 0}, 2));
  Add(body, MakePolyline({110, 10, 0, 110, 13, 0}, 1));
  body.AddText(MakeText(new QELTDefaultVisualizationText(), Framed({"A", "B", "C"}),
                        MakeProperties({2, 0.5f, 0}, {1, 0, 0}, {0, 0, 1})));
  body.AddText(MakeText(new QELTDefaultVisualizationText(), Framed({"P", "Q"}),
                        MakeProperties({101, 11, 0}, {1, 0, 0}, {0, 0, 1})));
  int count = 0;
  body.GetTextCount(count);
  ASSERT_EQ(count, 5);
  // First cells take the places of their framed texts, and the remaining cells are appended text
  // by text. P starts 1 to the right of its left edge at 100, so Q lands at 110 + 1 = 111.
  const char* strings[] = {"A", "P", "B", "C", "Q"};
  const Anchor anchors[] = {{2, 0.5f, 0}, {101, 11, 0}, {12, 0.5f, 0}, {22, 0.5f, 0}, {111, 11, 0}};
  for (int i = 0; i < count; ++i) {
    const Placement placement = ReadText(body, i);
    EXPECT_EQ(placement.string, Utf16(strings[i])) << "text " << i;
    ExpectAnchor(placement.anchor, anchors[i], "text " + std::to_string(i));
  }
}

// Fixture: the worked example with counted framed text and properties.
class ResolutionOwnership : public ::testing::Test {
 protected:
  void SetUp() override {
    // On the heap, so that a test can destroy the body midway and read counts afterwards. Such a
    // test nulls the pointer, which turns the delete in TearDown into a no-op.
    body = new Body();
    WorkedExample(*body);
    properties = new Counted<QELTDefaultVisualizationTextProperties>(&propertiesDestroyed);
    float anchor[3] = {2, 0.5f, 0}, direction[3] = {1, 0, 0}, normal[3] = {0, 0, 1};
    properties->SetTextProperties(anchor, direction, normal);
    // The fixture keeps no handles, so the counts start at 1. The raw pointer to the framed text
    // therefore dangles once the resolution releases it, unless a test holds a handle of its own.
    framed = MakeText(new Counted<QELTDefaultVisualizationText>(&framedDestroyed), Framed({"A", "B", "C"}), properties);
    ASSERT_EQ(body->AddText(framed), QELT_S_OK);
    QELTVisualizationWire* wire = nullptr;
    body->GetWire(0, wire);
    rectangle = wire;
  }
  void TearDown() override { delete body; }

  // Not a plain read despite the const: the first call resolves the body, which destroys the
  // framed text if nobody else holds it.
  int Count() const {
    int count = 0;
    body->GetTextCount(count);
    return count;
  }

  Body* body = nullptr;
  // Raised when the counted objects are destroyed. TearDown deletes the body while these members
  // still exist, so the counters outlive what the body holds.
  int propertiesDestroyed = 0, framedDestroyed = 0;
  Counted<QELTDefaultVisualizationTextProperties>* properties = nullptr;
  Counted<QELTDefaultVisualizationText>* framed = nullptr;
  QELTVisualizationWire* rectangle = nullptr;
};

TEST_F(ResolutionOwnership, CountsBeforeAndAfterResolutionAndAfterTheBodyIsDestroyed) {
  EXPECT_EQ(framed->GetReferenceCount(), 1u);
  EXPECT_EQ(properties->GetReferenceCount(), 1u);
  EXPECT_EQ(rectangle->GetReferenceCount(), 1u);

  ASSERT_EQ(Count(), 3);
  EXPECT_EQ(framedDestroyed, 1) << "the body held the only reference on the framed text";
  EXPECT_EQ(propertiesDestroyed, 0);
  EXPECT_EQ(properties->GetReferenceCount(), 1u) << "now held by the first cell's text only";
  EXPECT_EQ(rectangle->GetReferenceCount(), 1u);

  std::vector<QELTVisualizationTextHandle> held;
  std::vector<QELTVisualizationTextPropertiesHandle> heldProperties;
  for (int i = 0; i < 3; ++i) {
    QELTVisualizationText* text = nullptr;
    body->GetText(i, text);
    // Must be read before the handle is stored below, which raises the count to 2.
    EXPECT_EQ(text->GetReferenceCount(), 1u) << "text " << i;
    const Placement placement = ReadText(*body, i);
    EXPECT_EQ(placement.properties->GetReferenceCount(), 1u) << "properties of text " << i;
    held.emplace_back(text);
    heldProperties.emplace_back(placement.properties);
  }
  EXPECT_EQ(Count(), 3) << "the resolution runs once";

  delete body;
  body = nullptr;
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(held[i]->GetReferenceCount(), 1u) << "text " << i << " is held by the test only";
    // One reference is the test's handle, the other the text's; clearing held removes the second.
    EXPECT_EQ(heldProperties[i]->GetReferenceCount(), 2u) << "properties of text " << i;
  }
  held.clear();
  EXPECT_EQ(propertiesDestroyed, 0) << "still held by the test's properties handle";
  for (int i = 0; i < 3; ++i) EXPECT_EQ(heldProperties[i]->GetReferenceCount(), 1u);
  heldProperties.clear();
  // Only the first cell's properties are the counted object, so releasing all three sets of
  // properties adds just one.
  EXPECT_EQ(propertiesDestroyed, 1);
  EXPECT_EQ(framedDestroyed, 1);
}

// With a second holder the body only gives up its own reference, and the split must not have
// touched the framed text's string. After the body is deleted, the framed text is the last holder
// of the properties.
TEST_F(ResolutionOwnership, FramedTextHeldByItsProducerSurvivesUnchanged) {
  QELTDefaultVisualizationTextHandle producer(framed);
  EXPECT_EQ(framed->GetReferenceCount(), 2u);
  ASSERT_EQ(Count(), 3);
  EXPECT_EQ(framedDestroyed, 0);
  EXPECT_EQ(framed->GetReferenceCount(), 1u);
  EXPECT_EQ(properties->GetReferenceCount(), 2u) << "framed text and first cell share it";
  QELTString string;
  QELTVisualizationTextProperties* got = nullptr;
  QELTVisualizationColor* color = nullptr;
  EXPECT_EQ(framed->GetText(string, got, color), QELT_S_OK);
  EXPECT_EQ(string, Framed({"A", "B", "C"}));
  delete body;
  body = nullptr;
  EXPECT_EQ(properties->GetReferenceCount(), 1u);
}

// The index of GetText is checked against the texts as they are before any
// resolution, and only a query in range resolves.
TEST_F(ResolutionOwnership, GetTextOutOfRangeResolvesNothing) {
  QELTVisualizationText* text = framed;
  EXPECT_EQ(body->GetText(1, text), QELT_E_INVALID_ARGUMENT);
  EXPECT_EQ(text, nullptr);
  EXPECT_EQ(framedDestroyed, 0) << "not resolved yet";
  EXPECT_EQ(Count(), 3);
  EXPECT_EQ(body->GetText(1, text), QELT_S_OK);
  EXPECT_EQ(body->GetText(2, text), QELT_S_OK);
  EXPECT_EQ(body->GetText(3, text), QELT_E_INVALID_ARGUMENT);
}

// Index 0 is valid before and after the split, so this call must itself resolve the body and
// return the first cell, not the framed text.
TEST_F(ResolutionOwnership, GetTextInRangeResolvesFirst) {
  QELTVisualizationText* text = nullptr;
  EXPECT_EQ(body->GetText(0, text), QELT_S_OK);
  EXPECT_EQ(framedDestroyed, 1);
  EXPECT_NE(text, static_cast<QELTVisualizationText*>(framed));
  EXPECT_EQ(ReadText(*body, 0).string, Utf16("A"));
  EXPECT_EQ(Count(), 3);
}

TEST(TextResolution, RunsOnceAndNeverForTextsAddedLater) {
  Body body;
  WorkedExample(body);
  // Starting at -1 shows that the query really writes the 0. Even with no texts it uses up the one
  // resolution, so the text added next stays whole although its wires are in place.
  int count = -1;
  EXPECT_EQ(body.GetTextCount(count), QELT_S_OK);
  EXPECT_EQ(count, 0);
  body.AddText(MakeText(new QELTDefaultVisualizationText(), Framed({"A", "B", "C"}),
                        MakeProperties({2, 0.5f, 0}, {1, 0, 0}, {0, 0, 1})));
  EXPECT_EQ(body.GetTextCount(count), QELT_S_OK);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(ReadText(body, 0).string, Framed({"A", "B", "C"}));
}

}  // namespace
