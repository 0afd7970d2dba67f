// Generated frames in any orientation: after resolution every cell's text
// must lie inside its cell, in cell order, with the ownership the body
// promises.

#include <algorithm>
#include <cmath>
#include <random>
#include <sstream>
#include <vector>

#include "pmi/PMITestSupport.h"

namespace {

using namespace pmitest;

// Geometry is computed in double and narrowed to float only when handed to the body, so the checks
// measure the body's rounding and not the test's.
struct Vec {
  double x, y, z;
};
Vec operator+(Vec a, Vec b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vec operator-(Vec a, Vec b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec operator*(double s, Vec a) { return {s * a.x, s * a.y, s * a.z}; }
double Dot(Vec a, Vec b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vec Cross(Vec a, Vec b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
// The length must not be zero; callers reject vectors whose squared length is below 1e-2.
Vec Unit(Vec a) { return (1.0 / std::sqrt(Dot(a, a))) * a; }

// kCount has to stay last, because the random choice takes its remainder by it. A new drawing also
// needs a case in Name, whose default answers "serpentine".
enum class Drawing { kClosedRectangle, kSeparateLines, kOpenRectangle, kSerpentine, kCount };

const char* Name(Drawing drawing) {
  switch (drawing) {
    case Drawing::kClosedRectangle: return "closed rectangle";
    case Drawing::kSeparateLines: return "separate lines";
    case Drawing::kOpenRectangle: return "open rectangle back to its start";
    default: return "serpentine";
  }
}

// A frame of cells laid along the reading direction d with up direction u,
// both in the text plane whose normal is n.
struct Frame {
  // d, u and n are perpendicular unit vectors, so a dot product with each recovers the coordinates
  // that At put in.
  Vec origin, d, u, n;
  // One more entry than there are cells: widths 5 and 8 give 0, 5, 13, and cell i lies between
  // entries i and i + 1.
  std::vector<double> borders;  // positions along d, from 0 to the right edge
  double height = 0;
  double anchorAlong = 0, anchorUp = 0;  // the framed text's anchor inside cell 0
  Drawing drawing = Drawing::kClosedRectangle;

  Vec At(double along, double up) const { return origin + along * d + up * u; }
  int Cells() const { return static_cast<int>(borders.size()) - 1; }
};

// Produces a frame and its drawing from one seed. All random choices come from a single generator,
// so the order of calls is part of the result: an extra draw anywhere changes everything that
// follows for that seed.
class FrameBuilder {
 public:
  explicit FrameBuilder(unsigned seed) : m_random(seed) {}

  Frame Generate() {
    Frame frame;
    Orient(frame);
    frame.origin = {Uniform(-100, 100), Uniform(-100, 100), Uniform(-100, 100)};
    frame.height = Uniform(2, 10);
    const int cells = 2 + static_cast<int>(m_random() % 5);
    frame.borders.push_back(0);
    // Larger than any width, so the first cell replaces it. The anchor's offset is at most 0.4 of
    // the narrowest cell, which keeps it inside every cell once shifted to that cell's left
    // border.
    double narrowest = 1e9;
    for (int i = 0; i < cells; ++i) {
      const double width = Uniform(2, 20);
      narrowest = std::min(narrowest, width);
      frame.borders.push_back(frame.borders.back() + width);
    }
    // Like a text's baseline: near the left border and in the lower part of
    // the cell, so that the left border is the nearest one.
    frame.anchorAlong = Uniform(0.1, 0.4) * narrowest;
    // At most 0.35 of the height, hence below the upper end of a half border, which stops at 0.5.
    frame.anchorUp = Uniform(0.1, 0.35) * frame.height;
    frame.drawing = static_cast<Drawing>(m_random() % static_cast<unsigned>(Drawing::kCount));
    return frame;
  }

  void Draw(const Frame& frame, QELTDefaultVisualizationPMIBody& body) {
    const double h = frame.height;
    const double left = frame.borders.front(), right = frame.borders.back();
    const int last = frame.Cells();
    switch (frame.drawing) {
      // Here the four corners are given once with format 2 or 3, while the open rectangle uses
      // format 1 and repeats its first corner.
      case Drawing::kClosedRectangle: AddRectangle(frame, body, 2 + static_cast<int>(m_random() % 2), false); break;
      case Drawing::kOpenRectangle: AddRectangle(frame, body, 1, true); break;
      case Drawing::kSeparateLines: {
        AddBorder(frame, body, left, false);
        AddBorder(frame, body, right, false);
        std::vector<Vec> bottom, top;
        // Top and bottom get a point at every border, so the outline consists of pieces one cell
        // wide instead of single long lines.
        for (double x : frame.borders) {
          bottom.push_back(frame.At(x, 0));
          top.push_back(frame.At(x, h));
        }
        if (Coin()) std::reverse(top.begin(), top.end());
        AddLine(body, bottom, 1);
        AddLine(body, top, 1);
        break;
      }
      // One path climbs and descends the borders in turn. Borders at 0, 5 and 13 give (0,0),
      // (0,h), (5,h), (5,0), (13,0), (13,h), which leaves gaps at the bottom of cell 0 and the top
      // of cell 1; the two long lines close them.
      case Drawing::kSerpentine: {
        std::vector<Vec> path;
        for (int i = 0; i <= last; ++i) {
          const bool upwards = i % 2 == 0;
          path.push_back(frame.At(frame.borders[i], upwards ? 0 : h));
          path.push_back(frame.At(frame.borders[i], upwards ? h : 0));
        }
        AddLine(body, path, 1);
        AddLine(body, {frame.At(left, 0), frame.At(right, 0)}, 1);
        AddLine(body, {frame.At(right, h), frame.At(left, h)}, 1);
        return;  // every border is drawn already
      }
      default: break;
    }
    for (int i = 1; i < last; ++i) {
      // About a quarter of the inner borders are candidates for half height, and those that would
      // mislead the search for the first border are drawn in full.
      const bool half = m_random() % 4 == 0;
      AddBorder(frame, body, frame.borders[i], half && HalfBorderLeavesLeftBorderNearest(frame, i));
    }
  }

  // Lines that are no borders: vertical lines left and right of the frame
  // (the left ones farther from the anchor than the left border), a slanted
  // leader, a line across the text plane and one along the reading direction.
  int DrawLeaders(const Frame& frame, QELTDefaultVisualizationPMIBody& body) {
    const double h = frame.height;
    int added = 0;
    if (Coin()) {
      // At least h + 2 left of the frame. The anchor is less than 0.35 h above the left border's
      // lower end, so that border stays nearer even when this line has the same length.
      const double along = -(h + 2 + Uniform(0, 10));
      const double up = Uniform(-5, h + 5);
      AddLine(body, {frame.At(along, up), frame.At(along, up + Uniform(0.5, 2 * h))}, 1);
      ++added;
    }
    if (Coin()) {
      const double along = frame.borders.back() + 2 + Uniform(0, 10);
      // Neither range contains h or h / 2, the lengths IsCellEdge accepts for a border of height
      // h. For h = 10 the line is 6 to 9 or 11 to 20 long.
      const double length = Coin() ? Uniform(0.6, 0.9) * h : Uniform(1.1, 2) * h;
      const double up = Uniform(-h, h);
      AddLine(body, {frame.At(along, up), frame.At(along, up + length)}, 1);
      ++added;
    }
    if (Coin()) {
      // Leaves the middle of the left border to the left with a slope of at least 0.3, so it is
      // neither parallel nor perpendicular to the reading direction.
      const double run = 5 + Uniform(0, 20);
      AddLine(body, {frame.At(0, h / 2), frame.At(-run, h / 2 + Uniform(0.3, 3) * run)}, 1);
      ++added;
    }
    if (Coin()) {
      // Starts on a real border and is perpendicular to the reading direction, but leaves the text
      // plane, so perpendicularity alone does not make a border.
      const Vec foot = frame.At(frame.borders[1], frame.anchorUp);
      AddLine(body, {foot, foot + Uniform(1, 5) * frame.n}, 1);
      ++added;
    }
    if (Coin()) {
      // Runs through the anchor itself and crosses all borders, with both ends 5 outside the
      // frame.
      AddLine(body, {frame.At(-5, frame.anchorUp), frame.At(frame.borders.back() + 5, frame.anchorUp)}, 1);
      ++added;
    }
    return added;
  }

  bool Coin() { return m_random() % 2 == 0; }

 private:
  double Uniform(double low, double high) { return std::uniform_real_distribution<double>(low, high)(m_random); }

  void Orient(Frame& frame) {
    if (m_random() % 5 == 0) {
      // Axis-aligned, with either sign.
      const Vec axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
      const int first = static_cast<int>(m_random() % 3);
      // Adds 1 or 2 modulo 3, so the second axis always differs from the first: after axis 2 comes
      // 0 or 1.
      const int second = (first + 1 + static_cast<int>(m_random() % 2)) % 3;
      frame.d = (Coin() ? 1.0 : -1.0) * axes[first];
      frame.n = (Coin() ? 1.0 : -1.0) * axes[second];
    } else {
      std::normal_distribution<double> gaussian;
      Vec r{0, 0, 0};
      while (Dot(r, r) < 1e-2) r = {gaussian(m_random), gaussian(m_random), gaussian(m_random)};
      frame.d = Unit(r);
      Vec s{0, 0, 0};
      // Removing the part along d makes s perpendicular to it. A short remainder means s was
      // almost parallel to d, and normalising it would magnify the rounding error, so a new vector
      // is drawn.
      while (Dot(s, s) < 1e-2) {
        s = {gaussian(m_random), gaussian(m_random), gaussian(m_random)};
        s = s - Dot(s, frame.d) * frame.d;
      }
      frame.n = Unit(s);
    }
    // The operand order fixes the sign: with n along z and d along x, up is y.
    frame.u = Cross(frame.n, frame.d);
  }

  static void AddLine(QELTDefaultVisualizationPMIBody& body, const std::vector<Vec>& points, int format) {
    std::vector<float> xyz;
    for (const Vec& p : points) {
      xyz.push_back(static_cast<float>(p.x));
      xyz.push_back(static_cast<float>(p.y));
      xyz.push_back(static_cast<float>(p.z));
    }
    // A failing ASSERT leaves only this function, so the calling test carries on without the wire.
    ASSERT_EQ(body.AddWire(MakePolyline(xyz, format)), QELT_S_OK);
  }

  // The first border is found by its end points: a half border whose upper
  // end comes nearer to the anchor than the left border's ends would be taken
  // for the first border, and the frame would not match.
  static bool HalfBorderLeavesLeftBorderNearest(const Frame& frame, int border) {
    // The left border's nearer end is its lower one, at squared distance a² + b². With a = 0.8, b
    // = 1.3, h = 4 and a border at 2, the half border's end gives 1.44 + 0.49 = 1.93 against 2.43,
    // so that border must be drawn in full. The extra 0.1 keeps near ties out.
    const double a = frame.anchorAlong, b = frame.anchorUp;
    const double along = frame.borders[border] - a, up = frame.height / 2 - b;
    return along * along + up * up > a * a + b * b + 0.1;
  }

  // A vertical border at `along`, drawn upwards or downwards at random; a
  // half border covers the lower half of the frame, where the anchor lies.
  void AddBorder(const Frame& frame, QELTDefaultVisualizationPMIBody& body, double along, bool half) {
    std::vector<Vec> points{frame.At(along, 0), frame.At(along, half ? frame.height / 2 : frame.height)};
    if (Coin()) std::reverse(points.begin(), points.end());
    AddLine(body, points, 1);
  }

  // The outline, starting at a random corner and running either way round;
  // an open outline repeats its first corner at the end.
  void AddRectangle(const Frame& frame, QELTDefaultVisualizationPMIBody& body, int format, bool backToStart) {
    const double right = frame.borders.back(), h = frame.height;
    std::vector<Vec> corners{frame.At(0, 0), frame.At(right, 0), frame.At(right, h), frame.At(0, h)};
    if (Coin()) std::reverse(corners.begin(), corners.end());
    std::rotate(corners.begin(), corners.begin() + m_random() % 4, corners.end());
    // Has to follow the rotation, so that the repeated corner is the one the outline really starts
    // from.
    if (backToStart) corners.push_back(corners.front());
    AddLine(body, corners, format);
  }

  std::mt19937 m_random;
};

Vec FromFloats(const float* f) { return {f[0], f[1], f[2]}; }

std::string Describe(unsigned seed, const Frame& frame, int leaders) {
  std::ostringstream out;
  out << "seed " << seed << ", " << Name(frame.drawing) << ", " << frame.Cells() << " cells, " << leaders
      << " leader lines, d = (" << frame.d.x << ", " << frame.d.y << ", " << frame.d.z << ")";
  return out.str();
}

TEST(TextResolutionProperty, EveryCellTextLiesInsideItsCell) {
  for (unsigned seed = 1; seed <= 2000; ++seed) {
    FrameBuilder builder(seed);
    const Frame frame = builder.Generate();
    auto* body = new QELTDefaultVisualizationPMIBody();
    builder.Draw(frame, *body);
    const int leaders = builder.DrawLeaders(frame, *body);
    const std::string what = Describe(seed, frame, leaders);

    // An unframed text in front must stay whole and keep index 0, which moves the first cell to
    // index 1.
    const bool plainTextFirst = builder.Coin();
    if (plainTextFirst) {
      body->AddText(
          MakeText(new QELTDefaultVisualizationText(), Utf16("note"), MakeProperties({0, 0, 0}, {1, 0, 0}, {0, 0, 1})));
    }
    const int framedIndex = plainTextFirst ? 1 : 0;
    const int cells = frame.Cells();
    std::vector<std::string> tokens;
    for (int i = 0; i < cells; ++i) tokens.push_back("cell" + std::to_string(i));
    const Vec anchor = frame.At(frame.anchorAlong, frame.anchorUp);
    int propertiesDestroyed = 0, framedDestroyed = 0;
    auto* properties = new Counted<QELTDefaultVisualizationTextProperties>(&propertiesDestroyed);
    float anchorIn[3] = {static_cast<float>(anchor.x), static_cast<float>(anchor.y), static_cast<float>(anchor.z)};
    float directionIn[3] = {static_cast<float>(frame.d.x), static_cast<float>(frame.d.y),
                            static_cast<float>(frame.d.z)};
    float normalIn[3] = {static_cast<float>(frame.n.x), static_cast<float>(frame.n.y), static_cast<float>(frame.n.z)};
    properties->SetTextProperties(anchorIn, directionIn, normalIn);
    body->AddText(MakeText(new Counted<QELTDefaultVisualizationText>(&framedDestroyed), Framed(tokens), properties));

    int count = 0;
    ASSERT_EQ(body->GetTextCount(count), QELT_S_OK) << what;
    ASSERT_EQ(count, framedIndex + cells) << what;
    // The body held the sole reference to the framed text, so replacing it by its cells destroys
    // it.
    EXPECT_EQ(framedDestroyed, 1) << what;

    const Placement first = ReadText(*body, framedIndex);
    EXPECT_EQ(first.string, Utf16(tokens[0])) << what;
    // The first cell keeps the original properties object, and a count of 1 shows that the framed
    // text's own reference is gone.
    EXPECT_EQ(first.properties, properties) << what;
    EXPECT_EQ(properties->GetReferenceCount(), 1u) << what;
    std::vector<QELTVisualizationTextProperties*> seen{properties};
    for (int i = 1; i < cells; ++i) {
      const std::string cellWhat = what + ", cell " + std::to_string(i);
      const int index = framedIndex + i;
      const Placement cell = ReadText(*body, index);
      EXPECT_EQ(cell.string, Utf16(tokens[i])) << cellWhat;
      // Each further cell needs properties of its own, since its anchor differs; a shared object
      // would move several texts at once.
      EXPECT_EQ(std::count(seen.begin(), seen.end(), cell.properties), 0) << cellWhat << ": own properties";
      seen.push_back(cell.properties);
      EXPECT_EQ(cell.properties->GetReferenceCount(), 1u) << cellWhat;
      QELTVisualizationText* text = nullptr;
      body->GetText(index, text);
      EXPECT_EQ(text->GetReferenceCount(), 1u) << cellWhat;
      for (int axis = 0; axis < 3; ++axis) {
        // Compared without tolerance: splitting must not change direction or normal, only the
        // anchor.
        EXPECT_EQ(cell.direction[axis], directionIn[axis]) << cellWhat;
        EXPECT_EQ(cell.normal[axis], normalIn[axis]) << cellWhat;
      }
      const Vec local = FromFloats(cell.anchor) - frame.origin;
      const double along = Dot(local, frame.d), up = Dot(local, frame.u), off = Dot(local, frame.n);
      EXPECT_GT(along, frame.borders[i]) << cellWhat << ": right of its left border";
      EXPECT_LT(along, frame.borders[i + 1]) << cellWhat << ": left of its right border";
      // With borders 0, 5, 13 and an offset of 0.8, cell 1 is expected at 5.8. Coordinates reach a
      // few hundred at most, where neighbouring floats are about 0.00002 apart, so 1e-3 leaves
      // room for accumulated rounding.
      EXPECT_NEAR(along - frame.borders[i], frame.anchorAlong, 1e-3) << cellWhat << ": first cell's offset";
      EXPECT_GT(up, 0) << cellWhat;
      EXPECT_LT(up, frame.height) << cellWhat;
      EXPECT_NEAR(up, frame.anchorUp, 1e-3) << cellWhat;
      EXPECT_NEAR(off, 0, 1e-3) << cellWhat << ": in the text plane";
    }
    delete body;
    EXPECT_EQ(propertiesDestroyed, 1) << what;
    // Stops at the first failing seed, so its description is not buried under reports from later
    // ones.
    if (::testing::Test::HasFailure()) break;
  }
}

}  // namespace
