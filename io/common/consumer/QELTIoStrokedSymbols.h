#ifndef QELT_IO_STROKED_SYMBOLS_H
#define QELT_IO_STROKED_SYMBOLS_H

// Each symbol of an annotation is drawn once. A file often draws the symbols
// of a callout as strokes among its lines (the characteristic in the first
// cell of a frame, the diameter sign as a circle and a slash, the degree sign
// as a small ring, a circled modifier as a ring round its letter) while the
// annotation's text, which comes from what the annotation means, holds the
// same symbols as characters. The strokes win: DrawnText gives the text with
// the symbols the lines already draw left out, so that writers and the
// viewer page draw every symbol once (docs/conventions.md).

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "QELTIoConventions.h"
#include "QELTIoVisualization.h"

namespace qelt_io {

// One straight piece of a body's lines: (x0, y0, z0, x1, y1, z1), in the
// frame the texts are placed in.
using LinePiece = std::array<double, 6>;

// What a text draws: `text` from the reading start `offset` (document units
// along the reading direction from the anchor; positive when the strokes of a
// leading symbol stand after the anchor).
struct DrawnText {
  std::string text;
  double offset = 0.0;
};

// Appends the straight pieces of `wire`; a piece with a point outside the
// points block or not finite is left out. Returns how many were left out.
inline int AppendLinePieces(const QELTVisualizationWire& wire, std::vector<LinePiece>& pieces) {
  WireBlocks blocks;
  if (!ReadWireBlocks(wire, blocks)) {
    return 0;
  }
  const long floats = 3L * blocks.pointCount;
  int skipped = 0;
  auto add = [&](int first, int second) {
    const int i = blocks.indices[first], j = blocks.indices[second];
    if (i < 0 || j < 0 || i + 2L >= floats || j + 2L >= floats) {
      ++skipped;
      return;
    }
    const float* a = blocks.points + i;
    const float* b = blocks.points + j;
    const LinePiece piece{a[0], a[1], a[2], b[0], b[1], b[2]};
    if (!std::all_of(piece.begin(), piece.end(), [](double x) { return std::isfinite(x); })) {
      ++skipped;
      return;
    }
    pieces.push_back(piece);
  };
  for (int k = 0; k + 1 < blocks.indexCount; ++k) {
    add(k, k + 1);
  }
  if (IsClosedLineFormat(blocks.format) && blocks.indexCount > 2) {
    add(blocks.indexCount - 1, 0);
  }
  return skipped;
}

namespace stroked_detail {

enum class Kind { None, Diameter, Degree, Circled, Characteristic };

inline Kind KindOf(char32_t c) {
  if (c == 0x2300) return Kind::Diameter;
  if (c == 0x00B0) return Kind::Degree;
  if (c >= 0x24B6 && c <= 0x24E9) return Kind::Circled;
  switch (c) {
    case 0x2316: case 0x2313: case 0x2312: case 0x23E5: case 0x27C2: case 0x2220: case 0x2225: case 0x25CB:
    case 0x232D: case 0x232F: case 0x25CE: case 0x2261: case 0x2197: case 0x2330: case 0x2295:
      return Kind::Characteristic;
    default:
      return Kind::None;
  }
}

// UTF-8 into code points and back; malformed bytes pass through as U+FFFD.
inline std::u32string Decode(const std::string& s) {
  std::u32string out;
  for (std::size_t i = 0; i < s.size();) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    const int length = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    if (length == 0 || i + length > s.size()) {
      out += U'\uFFFD';
      ++i;
      continue;
    }
    char32_t code = length == 1 ? c : c & (0x7F >> length);
    for (int k = 1; k < length; ++k) {
      code = (code << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    }
    out += code;
    i += static_cast<std::size_t>(length);
  }
  return out;
}

inline std::string Encode(const std::u32string& s) {
  std::string out;
  for (char32_t c : s) {
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (c >> 18));
      out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

// A piece in the text plane, in text heights from the anchor: u along the
// reading direction, v across it.
struct Flat {
  double u0, v0, u1, v1;
};

struct Box {
  double u0 = 1e300, v0 = 1e300, u1 = -1e300, v1 = -1e300;
  void Add(double u, double v) {
    u0 = std::min(u0, u);
    u1 = std::max(u1, u);
    v0 = std::min(v0, v);
    v1 = std::max(v1, v);
  }
  bool Inside(const Box& outer) const { return u0 >= outer.u0 && u1 <= outer.u1 && v0 >= outer.v0 && v1 <= outer.v1; }
  double Width() const { return u1 - u0; }
  double Height() const { return v1 - v0; }
};

// Pieces joined end to end, with their box; `ring` when every end point is
// shared by exactly two pieces (a closed loop).
struct Group {
  Box box;
  int pieces = 0;
  bool ring = false;
  bool used = false;
};

// Numbers end points in the order they are first met; points that agree to
// a thousandth of a text height share a number. The table is one block with
// open addressing, as a node per point would cost an allocation each, and
// this runs for every text over all the lines of its body.
class PointNumbering {
 public:
  explicit PointNumbering(std::size_t mostPoints) {
    std::size_t size = 16;
    while (size < 2 * mostPoints) size *= 2;
    m_slots.assign(size, Slot{});
  }
  // The point's number, and whether it is met for the first time.
  std::pair<int, bool> Number(double u, double v) {
    const auto qu = static_cast<std::int64_t>(std::llround(u * 1000.0));
    const auto qv = static_cast<std::int64_t>(std::llround(v * 1000.0));
    const std::uint64_t key = (static_cast<std::uint64_t>(qu) << 32) ^ (static_cast<std::uint64_t>(qv) & 0xFFFFFFFFu);
    const std::size_t mask = m_slots.size() - 1;
    for (std::size_t at = Spread(key) & mask;; at = (at + 1) & mask) {
      Slot& slot = m_slots[at];
      if (slot.number < 0) {
        slot = {key, m_count++};
        return {slot.number, true};
      }
      if (slot.key == key) return {slot.number, false};
    }
  }

 private:
  struct Slot {
    std::uint64_t key = 0;
    int number = -1;  // -1: free
  };
  static std::size_t Spread(std::uint64_t key) {
    return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ull) >> 17);
  }
  std::vector<Slot> m_slots;
  int m_count = 0;
};

inline std::vector<Group> GroupsOf(const std::vector<Flat>& flats) {
  PointNumbering points(2 * flats.size());
  std::vector<int> parent;
  std::vector<int> degree;
  parent.reserve(2 * flats.size());
  degree.reserve(2 * flats.size());
  auto pointOf = [&](double u, double v) {
    const auto [number, added] = points.Number(u, v);
    if (added) {
      parent.push_back(number);
      degree.push_back(0);
    }
    return number;
  };
  auto root = [&](int p) {
    while (parent[static_cast<std::size_t>(p)] != p) {
      parent[static_cast<std::size_t>(p)] = parent[static_cast<std::size_t>(parent[static_cast<std::size_t>(p)])];
      p = parent[static_cast<std::size_t>(p)];
    }
    return p;
  };
  std::vector<std::array<int, 2>> ends;
  ends.reserve(flats.size());
  for (const Flat& f : flats) {
    const int a = pointOf(f.u0, f.v0), b = pointOf(f.u1, f.v1);
    ++degree[static_cast<std::size_t>(a)];
    ++degree[static_cast<std::size_t>(b)];
    parent[static_cast<std::size_t>(root(a))] = root(b);
    ends.push_back({a, b});
  }
  // Groups in the order their first piece comes; -1 where a root has none yet.
  std::vector<int> groupOfRoot(parent.size(), -1);
  std::vector<Group> groups;
  for (std::size_t i = 0; i < flats.size(); ++i) {
    int& group = groupOfRoot[static_cast<std::size_t>(root(ends[i][0]))];
    if (group < 0) {
      group = static_cast<int>(groups.size());
      groups.emplace_back();
      groups.back().ring = true;
    }
    Group& g = groups[static_cast<std::size_t>(group)];
    g.box.Add(flats[i].u0, flats[i].v0);
    g.box.Add(flats[i].u1, flats[i].v1);
    ++g.pieces;
    for (int end : ends[i]) {
      g.ring = g.ring && degree[static_cast<std::size_t>(end)] == 2;
    }
  }
  return groups;
}

// The cell of a frame around the anchor: the nearest borders across the
// reading direction left and right of the anchor that span the text's
// height, then the nearest lines along it below and above that span the
// cell from border to border, so that no stroke of a symbol inside the cell
// is taken for a border. False when there is none.
inline bool CellAround(const std::vector<Flat>& flats, Box& cell) {
  constexpr double eps = 1e-3;
  double left = -1e300, right = 1e300, bottom = -1e300, top = 1e300;
  auto spans = [](double a, double b, double at) { return std::min(a, b) - eps <= at && at <= std::max(a, b) + eps; };
  auto across = [](const Flat& f) { return std::fabs(f.u1 - f.u0) <= 0.02 * std::hypot(f.u1 - f.u0, f.v1 - f.v0); };
  auto along = [](const Flat& f) { return std::fabs(f.v1 - f.v0) <= 0.02 * std::hypot(f.u1 - f.u0, f.v1 - f.v0); };
  for (const Flat& f : flats) {
    if (spans(f.v0, f.v1, 0.0) && spans(f.v0, f.v1, 1.0) && across(f)) {
      const double u = (f.u0 + f.u1) / 2;
      if (u <= eps) left = std::max(left, u); else right = std::min(right, u);
    }
  }
  if (left < -1e299 || right > 1e299) {
    return false;
  }
  for (const Flat& f : flats) {
    if (spans(f.u0, f.u1, left + 2 * eps) && spans(f.u0, f.u1, right - 2 * eps) && along(f)) {
      const double v = (f.v0 + f.v1) / 2;
      if (v <= eps) bottom = std::max(bottom, v); else top = std::min(top, v);
    }
  }
  if (bottom < -1e299 || top > 1e299 || top - bottom > 4.0) {
    return false;
  }
  cell = {left, bottom, right, top};
  return true;
}

inline bool Round(const Group& g) {
  const double w = g.box.Width(), h = g.box.Height();
  return g.ring && g.pieces >= 6 && h > 0 && w / h > 0.75 && w / h < 1.33;
}

// Where the strokes of each kind of symbol stand along the reading
// direction, left to right, found among the groups inside `region`.
struct Found {
  std::vector<Box> diameters, degrees, circled;
  std::vector<Box> characteristic;
};

// In the cell of a characteristic every stroke is the characteristic's.
inline Found FindStrokes(std::vector<Group>& groups, const Box& region, bool characteristicCell) {
  Found found;
  std::vector<Group*> inside;
  for (Group& g : groups) {
    if (g.box.Inside(region)) inside.push_back(&g);
  }
  if (characteristicCell) {
    for (Group* g : inside) found.characteristic.push_back(g->box);
    inside.clear();
  }
  for (Group* ring : inside) {
    if (!Round(*ring)) continue;
    const double size = ring->box.Width();
    if (size < 0.45) {
      ring->used = true;
      found.degrees.push_back(ring->box);
      continue;
    }
    const double cu = (ring->box.u0 + ring->box.u1) / 2, cv = (ring->box.v0 + ring->box.v1) / 2;
    for (Group* other : inside) {
      if (other == ring || other->used) continue;
      const Box& b = other->box;
      if (b.Inside(ring->box) && size >= 1.0 && size <= 2.8) {
        ring->used = other->used = true;
        found.circled.push_back(ring->box);
        break;
      }
      if (size >= 0.7 && size <= 2.4 && b.u0 <= cu && cu <= b.u1 && b.v0 <= cv && cv <= b.v1 &&
          (b.v0 < ring->box.v0 || b.v1 > ring->box.v1)) {
        ring->used = other->used = true;
        Box both = ring->box;
        both.Add(b.u0, b.v0);
        both.Add(b.u1, b.v1);
        found.diameters.push_back(both);
        break;
      }
    }
  }
  for (std::vector<Box>* list : {&found.diameters, &found.degrees, &found.circled, &found.characteristic}) {
    std::sort(list->begin(), list->end(), [](const Box& a, const Box& b) { return a.u0 < b.u0; });
  }
  return found;
}

inline std::array<double, 3> Unit(const double v[3]) {
  const double l = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  return l > 0 ? std::array<double, 3>{v[0] / l, v[1] / l, v[2] / l} : std::array<double, 3>{0, 0, 0};
}

}  // namespace stroked_detail

// The text as it is to be drawn when `pieces` are the lines of its body:
// `text` (UTF-8) at `anchor`, reading along `direction` in the plane of
// `normal`, capitals `height` high. The symbols whose strokes stand in the
// text's cell of a frame, or along its line when it has no cell, are left
// out, as many of each kind as there are strokes; spaces left over are
// folded. A text whose leading symbol is stroked after the anchor starts
// after the strokes. Linear in the number of pieces.
inline DrawnText DrawnTextOf(const std::string& text, const double anchor[3], const double direction[3],
                             const double normal[3], double height, const std::vector<LinePiece>& pieces) {
  using namespace stroked_detail;
  DrawnText drawn{text, 0.0};
  std::u32string codes = Decode(text);
  // A framed text that was not split into cells stands for several cells at
  // once; it is drawn as it is.
  if (!(height > 0) || !std::isfinite(height) || codes.find(char32_t{0x25C6}) != std::u32string::npos ||
      std::none_of(codes.begin(), codes.end(), [](char32_t c) { return KindOf(c) != Kind::None; })) {
    return drawn;
  }
  const std::array<double, 3> d = Unit(direction);
  std::array<double, 3> n = Unit(normal);
  const double along = n[0] * d[0] + n[1] * d[1] + n[2] * d[2];
  for (int i = 0; i < 3; ++i) n[static_cast<std::size_t>(i)] -= along * d[static_cast<std::size_t>(i)];
  n = Unit(n.data());
  const std::array<double, 3> up = {n[1] * d[2] - n[2] * d[1], n[2] * d[0] - n[0] * d[2], n[0] * d[1] - n[1] * d[0]};
  std::vector<Flat> flats;
  flats.reserve(pieces.size());
  for (const LinePiece& p : pieces) {
    double u[2], v[2];
    bool inPlane = true;
    for (int e = 0; e < 2; ++e) {
      const double r[3] = {p[3 * e] - anchor[0], p[3 * e + 1] - anchor[1], p[3 * e + 2] - anchor[2]};
      u[e] = (r[0] * d[0] + r[1] * d[1] + r[2] * d[2]) / height;
      v[e] = (r[0] * up[0] + r[1] * up[1] + r[2] * up[2]) / height;
      inPlane = inPlane && std::fabs(r[0] * n[0] + r[1] * n[1] + r[2] * n[2]) <= 0.25 * height;
    }
    if (inPlane && std::isfinite(u[0] + u[1] + v[0] + v[1])) flats.push_back({u[0], v[0], u[1], v[1]});
  }
  Box cell;
  const bool inCell = CellAround(flats, cell);
  Box region = cell;
  if (inCell) {
    // The cell's own borders are not strokes of its symbols.
    const double m = 0.02;
    region = {cell.u0 + m, cell.v0 + m, cell.u1 - m, cell.v1 - m};
  } else {
    region = {-3.0, -1.5, 0.8 * static_cast<double>(codes.size()) + 1.0, 3.5};
  }
  std::vector<Group> groups = GroupsOf(flats);
  const bool hasCharacteristic =
      std::any_of(codes.begin(), codes.end(), [](char32_t c) { return KindOf(c) == Kind::Characteristic; });
  const Found found = FindStrokes(groups, region, inCell && hasCharacteristic);
  std::size_t diameters = found.diameters.size(), degrees = found.degrees.size(), circled = found.circled.size();
  const bool characteristic = !found.characteristic.empty();
  // The strokes of the first symbol, when the text begins with one.
  const Box* leading = nullptr;
  std::u32string kept;
  for (std::size_t i = 0; i < codes.size(); ++i) {
    const Kind kind = KindOf(codes[i]);
    bool drop = false;
    const std::vector<Box>* strokes = nullptr;
    if (kind == Kind::Diameter && diameters > 0) {
      strokes = &found.diameters;
      drop = true;
      --diameters;
    } else if (kind == Kind::Degree && degrees > 0) {
      strokes = &found.degrees;
      drop = true;
      --degrees;
    } else if (kind == Kind::Circled && circled > 0) {
      strokes = &found.circled;
      drop = true;
      --circled;
    } else if (kind == Kind::Characteristic && characteristic) {
      strokes = &found.characteristic;
      drop = true;
    }
    if (!drop) {
      kept += codes[i];
    } else if (kept.find_first_not_of(U' ') == std::u32string::npos && leading == nullptr) {
      leading = &strokes->front();
    }
  }
  std::u32string folded;
  for (char32_t c : kept) {
    if (c == U' ' && (folded.empty() || folded.back() == U' ')) continue;
    folded += c;
  }
  while (!folded.empty() && folded.back() == U' ') folded.pop_back();
  drawn.text = Encode(folded);
  if (leading != nullptr && leading->u1 > 0 && !folded.empty()) {
    drawn.offset = (leading->u1 + 0.25) * height;
  }
  return drawn;
}

}  // namespace qelt_io

#endif  // QELT_IO_STROKED_SYMBOLS_H
