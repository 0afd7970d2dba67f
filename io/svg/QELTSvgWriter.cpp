#include "QELTSvgWriter.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <set>
#include <utility>

#include "QELTIoConventions.h"
#include "QELTIoStrokedSymbols.h"
#include "QELTIoText.h"
#include "QELTIoVisualization.h"
#include "QELTOutputFile.h"
#include "QELTSceneWalk.h"
#include "QELTMivor.h"
#include "QELTVisualizationExporter.h"
#include "QELTVisualizationFont.h"
#include "QELTVisualizationLineDefinitionArray.h"
#include "QELTVisualizationPMIBody.h"
#include "QELTVisualizationPointsArray.h"
#include "QELTVisualizationSceneGraphNode.h"
#include "QELTVisualizationText.h"
#include "QELTVisualizationTextProperties.h"
#include "QELTVisualizationWire.h"
#include "QELTVisualizationWireBody.h"

namespace {

struct Vec3 {
  float x, y, z;
};

Vec3 Load(const float* p) { return {p[0], p[1], p[2]}; }
float Dot(const Vec3& a, const Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vec3 Cross(const Vec3& a, const Vec3& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
// Within the range a consumer can show (qelt_io::kLargestShownCoordinate),
// so finite.
bool Showable(const Vec3& v) {
  return qelt_io::IsShowable(v.x) && qelt_io::IsShowable(v.y) && qelt_io::IsShowable(v.z);
}

// Divides by the length without a check, so callers must rule out a zero vector first: ReadText
// rejects a zero direction, and PlaneOf replaces a vanishing up vector.
Vec3 Normalized(const Vec3& v) {
  const float length = std::sqrt(Dot(v, v));
  return {v.x / length, v.y / length, v.z / length};
}

struct PlacedText {
  std::string text;
  Vec3 anchor, direction, normal;
  float height;  // 0 when the text's font gives none
  std::string drawn;  // the text without the symbols the lines stroke
  float offset = 0;   // where the drawn text starts along the reading direction
};

// Kept in model space; projection happens only when the SVG is written, because the plane is not
// known before the texts are read.
struct Segment {
  Vec3 a, b;
};

struct Skipped {
  int points = 0;  // line pieces with a point outside its block, not finite or beyond 1e15
  int texts = 0;   // texts without placement, or with a value not finite or beyond 1e15
};

// Straight pieces of a wire; a piece that would read outside the points block
// or has a point that is not finite or beyond 1e15 is left out.
void CollectSegments(const QELTVisualizationWire& wire, std::vector<Segment>& segments, Skipped& skipped) {
  qelt_io::WireBlocks blocks;
  if (!qelt_io::ReadWireBlocks(wire, blocks)) {
    return;
  }
  const float* const points = blocks.points;
  const int* const indices = blocks.indices;
  const int count = blocks.indexCount;
  auto add = [&](int first, int second) {
    const int i = qelt_io::PointNumber(indices[first], blocks.pointCount);
    const int j = qelt_io::PointNumber(indices[second], blocks.pointCount);
    if (i < 0 || j < 0) {
      ++skipped.points;
      return;
    }
    const Segment segment{Load(points + 3 * i), Load(points + 3 * j)};
    if (!Showable(segment.a) || !Showable(segment.b)) {
      ++skipped.points;
      return;
    }
    segments.push_back(segment);
  };
  for (int k = 0; k + 1 < count; ++k) {
    add(k, k + 1);
  }
  if (qelt_io::IsClosedLineFormat(blocks.format) && count > 2) {
    add(count - 1, 0);
  }
}

bool ReadText(const QELTVisualizationText& text, PlacedText& placed) {
  QELTString string;
  QELTVisualizationTextProperties* properties = nullptr;
  QELTVisualizationColor* color = nullptr;
  float anchor[3], direction[3], normal[3];
  if (!text.GetText(string, properties, color).IsSuccess() || properties == nullptr ||
      !properties->GetTextProperties(anchor, direction, normal).IsSuccess()) {
    return false;
  }
  placed = {qelt_io::ToUtf8(string), Load(anchor), Load(direction), Load(normal), 0.0f, "", 0.0f};
  // A font without a usable height leaves the text the body's height; one
  // beyond 1e15 would draw a text no picture can hold.
  QELTVisualizationFontHandle font;
  float height = 0;
  if (properties->GetFont(font).IsSuccess() && font && font->GetTextHeight(height).IsSuccess() &&
      std::isfinite(height) && height > 0) {
    placed.height = height;
  }
  return Showable(placed.anchor) && Showable(placed.direction) && Showable(placed.normal) &&
         Dot(placed.direction, placed.direction) > 0 && qelt_io::IsShowable(placed.height);
}

// The drawing plane: u along the first text's reading direction, v across
// it, downwards so that text reads upright in SVG's y-down frame. A normal
// that is parallel to the direction (or zero) leaves the plane to the axis
// least aligned with the direction.
struct Plane {
  Vec3 u, up;
  float X(const Vec3& p) const { return Dot(p, u); }
  // Negated because SVG's y grows downwards: a point 2 units along up gets Y = -2 and is drawn
  // above the origin.
  float Y(const Vec3& p) const { return -Dot(p, up); }
};

Plane PlaneOf(const PlacedText& text) {
  const Vec3 u = Normalized(text.direction);
  // With direction (1,0,0) and normal (0,0,1) this gives up = (0,1,0).
  Vec3 up = Cross(text.normal, u);
  // The comparison is negated so that a NaN also takes the fallback.
  if (!(Dot(up, up) > 1e-12f)) {
    // The x axis serves unless u is nearly along it, then y. The double cross product keeps the
    // part of the axis perpendicular to u: for u = (0,0,1) the axis is (1,0,0) and up becomes
    // (1,0,0).
    const Vec3 axis = std::fabs(u.x) < 0.9f ? Vec3{1, 0, 0} : Vec3{0, 1, 0};
    up = Cross(Cross(u, axis), u);
  }
  return {u, Normalized(up)};
}

using qelt_io::Format;

// A text's height is its capitals'; STIX General's are 0.662 em.
constexpr float kCapitalsEm = 0.662f;

// The characters of a UTF-8 text: its bytes that do not continue one.
std::size_t Characters(const std::string& text) {
  return static_cast<std::size_t>(
      std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

// The text's reading direction as an angle in the drawing (y down), in radians.
double ReadingAngle(const Plane& plane, const PlacedText& text) {
  const Vec3 d = Normalized(text.direction);
  return std::atan2(-Dot(d, plane.up), Dot(d, plane.u));
}

// Text for XML character data and attribute values. Control characters that
// XML 1.0 cannot hold are dropped.
std::string XmlEscape(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default:
        // The cast keeps bytes from 0x80 up, which would be negative where char is signed, so
        // multi-byte UTF-8 characters survive.
        if (static_cast<unsigned char>(c) >= 0x20 || c == '\t' || c == '\n' || c == '\r') out += c;
    }
  }
  return out;
}

// What one PMI body draws, in the model's coordinates.
struct Drawing {
  std::string title;
  std::string label;  // how messages name the body: its node's path and its PID, else its name
  std::vector<Segment> segments;
  std::vector<PlacedText> texts;
  float textHeight = 0;  // the body's text height (PlaceTexts)
};

// Lines 1/14 of the body's text height wide, as a drawing pairs its thin
// lines of 0.25 mm (dimension and leader lines, frames) with 3.5 mm
// lettering, and anchor dots 1/7; both kept within 1/1000 and 1/20 of the
// picture's larger side, so that a body whose text height is far off its
// lines' size still shows both.
float Weight(float textHeight, float fraction, float pictureSize) {
  return std::min(std::max(textHeight * fraction, pictureSize / 1000), pictureSize / 20);
}

std::string Svg(const Drawing& drawing, const QELTSvgWriterOptions& options, double millimetresPerUnit) {
  const std::vector<Segment>& segments = drawing.segments;
  const std::vector<PlacedText>& texts = drawing.texts;
  const Plane plane = PlaneOf(texts.front());
  float minX = INFINITY, minY = INFINITY, maxX = -INFINITY, maxY = -INFINITY;
  auto grow = [&](float x, float y) {
    minX = std::min(minX, x), maxX = std::max(maxX, x), minY = std::min(minY, y), maxY = std::max(maxY, y);
  };
  for (const Segment& s : segments) {
    grow(plane.X(s.a), plane.Y(s.a));
    grow(plane.X(s.b), plane.Y(s.b));
  }
  for (const PlacedText& text : texts) {
    // A rough box for the text, turned as it reads: 0.75 em a character
    // along it (STIX General's widest capitals; at most 1e15), its capitals
    // above the anchor and 0.25 em below.
    const double angle = ReadingAngle(plane, text);
    const float c = static_cast<float>(std::cos(angle)), s = static_cast<float>(std::sin(angle));
    const float em = text.height / kCapitalsEm;
    const float length =
        std::min(0.75f * em * static_cast<float>(Characters(text.text)), qelt_io::kLargestShownCoordinate);
    const float x = plane.X(text.anchor), y = plane.Y(text.anchor);
    for (const float along : {0.0f, length}) {
      for (const float up : {-0.25f * em, text.height}) {
        grow(x + along * c + up * s, y + along * s - up * c);
      }
    }
  }
  const float m = options.margin, width = maxX - minX + 2 * m, height = maxY - minY + 2 * m;
  // Sized in millimetres, drawn in model units: printed, it comes out at scale.
  std::string out = Format(
      "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"%.3f %.3f %.3f %.3f\" width=\"%.3fmm\" "
      "height=\"%.3fmm\">\n",
      minX - m, minY - m, width, height, width * millimetresPerUnit, height * millimetresPerUnit);
  out += "<title>" + XmlEscape(drawing.title) + "</title>\n";
  out += Format("<rect x=\"%.3f\" y=\"%.3f\" width=\"%.3f\" height=\"%.3f\" fill=\"white\"/>\n", minX - m, minY - m,
                width, height);
  const float size = std::max(width, height);
  const float stroke = Weight(drawing.textHeight, 1 / 14.0f, size), dot = Weight(drawing.textHeight, 1 / 7.0f, size);
  for (const Segment& s : segments) {
    out += Format("<line x1=\"%.3f\" y1=\"%.3f\" x2=\"%.3f\" y2=\"%.3f\" stroke=\"black\" stroke-width=\"%.3g\"/>\n",
                  plane.X(s.a), plane.Y(s.a), plane.X(s.b), plane.Y(s.b), stroke);
  }
  const std::string font = XmlEscape(options.fontFamily);
  for (const PlacedText& text : texts) {
    if (text.drawn.empty()) {
      continue;
    }
    const Vec3 d = Normalized(text.direction);
    const Vec3 start{text.anchor.x + text.offset * d.x, text.anchor.y + text.offset * d.y,
                     text.anchor.z + text.offset * d.z};
    const float x = plane.X(start), y = plane.Y(start);
    const double degrees = ReadingAngle(plane, text) * 180.0 / 3.14159265358979323846;
    if (options.anchorDots) {
      out += Format("<circle cx=\"%.3f\" cy=\"%.3f\" r=\"%.3g\" fill=\"#d03030\"/>\n", x, y, dot);
    }
    out += Format("<text x=\"%.3f\" y=\"%.3f\" font-size=\"%.3f\"", x, y, text.height / kCapitalsEm);
    if (std::fabs(degrees) > 0.01) {
      out += Format(" transform=\"rotate(%.3f %.3f %.3f)\"", degrees, x, y);
    }
    out += " font-family=\"" + font + "\">" + XmlEscape(text.drawn) + "</text>\n";
  }
  out += "</svg>\n";
  return out;
}

// The straight pieces of every wire of a PMI body or a wire body.
template <typename Body>
void CollectWires(const Body& body, std::vector<Segment>& segments, Skipped& skipped) {
  int wires = 0;
  body.GetWireCount(wires);
  for (int i = 0; i < wires; ++i) {
    QELTVisualizationWire* wire = nullptr;
    if (body.GetWire(i, wire).IsSuccess() && wire != nullptr) {
      CollectSegments(*wire, segments, skipped);
    }
  }
}

// The body's wires and texts, and the wires of the wire body its node holds
// beside it (null when none): a reader puts the strokes of an annotation's
// symbols there, and they are drawn with it, as the glTF writer draws them.
// `where` is the path of the node that holds the body, empty when there is none.
Drawing ReadDrawing(const QELTVisualizationPMIBody& body, const QELTVisualizationWireBody* beside,
                    const std::string& where, QELTWriteReport& report) {
  Drawing drawing;
  Skipped skipped;
  CollectWires(body, drawing.segments, skipped);
  if (beside != nullptr) {
    CollectWires(*beside, drawing.segments, skipped);
  }
  int count = 0;
  body.GetTextCount(count);
  for (int i = 0; i < count; ++i) {
    QELTVisualizationText* text = nullptr;
    PlacedText placed;
    if (body.GetText(i, text).IsSuccess() && text != nullptr && ReadText(*text, placed)) {
      drawing.texts.push_back(std::move(placed));
    } else {
      ++skipped.texts;
    }
  }
  QELTString pid, name;
  body.GetPID(pid);
  body.GetDisplayName(name);
  drawing.title = qelt_io::ToUtf8(name);
  drawing.label = (where.empty() ? "" : where + ": ") + "PMI body " +
                  (qelt_io::ToUtf8(pid).empty() ? drawing.title : qelt_io::ToUtf8(pid));
  if (skipped.points > 0 || skipped.texts > 0) {
    report.warnings.push_back(Format(
        "%s: skipped %d line pieces and %d texts that cannot be drawn (a point outside its block, a value not finite "
        "or beyond 1e15, a text without placement)",
        drawing.label.c_str(), skipped.points, skipped.texts));
  }
  return drawing;
}

// Every text at its height (the cells split from a framed text carry no
// font: they take the height of the first text that has one) and without the
// symbols the lines already stroke, so each symbol is drawn once.
void PlaceTexts(Drawing& drawing, const QELTSvgWriterOptions& options) {
  float height = options.defaultTextHeight;
  for (const PlacedText& text : drawing.texts) {
    if (text.height > 0) {
      height = text.height;
      break;
    }
  }
  drawing.textHeight = height;
  std::vector<qelt_io::LinePiece> pieces;
  pieces.reserve(drawing.segments.size());
  for (const Segment& g : drawing.segments) {
    pieces.push_back({g.a.x, g.a.y, g.a.z, g.b.x, g.b.y, g.b.z});
  }
  for (PlacedText& text : drawing.texts) {
    text.height = text.height > 0 ? text.height : height;
    const double anchor[3] = {text.anchor.x, text.anchor.y, text.anchor.z};
    const double direction[3] = {text.direction.x, text.direction.y, text.direction.z};
    const double normal[3] = {text.normal.x, text.normal.y, text.normal.z};
    const qelt_io::DrawnText drawn = qelt_io::DrawnTextOf(text.text, anchor, direction, normal, text.height, pieces);
    text.drawn = drawn.text;
    text.offset = static_cast<float>(drawn.offset);
  }
}

QELTResult DrawBody(const QELTVisualizationPMIBody& body, const QELTVisualizationWireBody* beside,
                    const std::string& where, const std::string& path, const QELTSvgWriterOptions& options,
                    double millimetresPerUnit, QELTWriteReport& report) {
  Drawing drawing = ReadDrawing(body, beside, where, report);
  if (drawing.texts.empty()) {
    return QELT_E_NOT_FOUND;
  }
  PlaceTexts(drawing, options);
  const std::string svg = Svg(drawing, options, millimetresPerUnit);
  std::string error;
  if (!qelt_io::WriteFilesWhole({{path, svg}}, error)) {
    report.error = error;
    return QELT_E_FAIL;
  }
  return QELT_S_OK;
}

// Every PMI body of the scene once, in the order the walk meets them.
class PmiBodies : public qelt_io::SceneVisitor {
 public:
  Next Enter(const qelt_io::SceneNode& node) override {
    QELTVisualizationPMIBody* body = nullptr;
    if (node.node->GetVisualizationPMIBody(body).IsSuccess() && body != nullptr && m_seen.insert(body).second) {
      QELTVisualizationWireBody* wires = nullptr;
      node.node->GetVisualizationWireBody(wires);
      bodies.push_back(body);
      beside.push_back(wires);
      paths.push_back(node.path);
    }
    return Next::kChildren;
  }
  // Each body with the wire body and the path of the first node that holds it.
  std::vector<const QELTVisualizationPMIBody*> bodies;
  std::vector<const QELTVisualizationWireBody*> beside;
  std::vector<std::string> paths;

 private:
  std::set<const QELTVisualizationPMIBody*> m_seen;
};

// Three equal stems "a" become "a", "a-2" and "a-3"; a numbered name that is already taken is
// passed over too.
std::string UniqueStem(std::string stem, std::set<std::string>& used) {
  std::string candidate = stem;
  for (int n = 2; !used.insert(candidate).second; ++n) {
    candidate = stem + "-" + std::to_string(n);
  }
  return candidate;
}

// 64-bit FNV-1a: a short, stable name for a long PID.
std::uint64_t Fnv1a(const std::string& text) {
  std::uint64_t hash = 14695981039346656037ull;
  for (unsigned char c : text) {
    hash = (hash ^ c) * 1099511628211ull;
  }
  return hash;
}

double MillimetresPerUnit(QELTVisualizationExporter& exporter, const QELTSvgWriterOptions& options) {
  if (options.millimetresPerUnit > 0.0) {
    return options.millimetresPerUnit;
  }
  QELTUnit unit = QELT_UNIT_NONE;
  exporter.GetVisualizationUnit(unit);
  const double metres = qelt_io::MetresPerUnit(unit);
  return metres > 0.0 ? metres * 1000.0 : 1.0;
}

// The bodies of a preprocessed exporter's scene, or a refusal in the report.
QELTResult FindBodies(QELTVisualizationExporter& exporter, PmiBodies& found, QELTWriteReport& report) {
  QELTVisualizationSceneGraphNode* root = nullptr;
  if (!exporter.GetSceneRoot(root).IsSuccess() || root == nullptr) {
    report.error = "the visualization has no scene";
    return QELT_E_NOT_FOUND;
  }
  return qelt_io::WalkScene(root, found, report.error) == qelt_io::WalkEnd::kDone ? QELTResult(QELT_S_OK)
                                                                                   : QELTResult(QELT_E_INVALID_ARGUMENT);
}

// Why the options cannot draw a picture, or "" when they can: each size a
// finite number a picture can hold.
std::string OptionsProblem(const QELTSvgWriterOptions& options) {
  const double largest = qelt_io::kLargestShownCoordinate;
  if (!(options.margin >= 0 && options.margin <= largest)) {
    return Format("SVG margin %g is not a size from 0 to 1e15", static_cast<double>(options.margin));
  }
  if (!(options.defaultTextHeight > 0 && options.defaultTextHeight <= largest)) {
    return Format("SVG default text height %g is not a size above 0 up to 1e15",
                  static_cast<double>(options.defaultTextHeight));
  }
  if (!(options.millimetresPerUnit >= 0 && options.millimetresPerUnit <= largest)) {
    return Format("SVG millimetres per unit %g is not a scale from 0 to 1e15", options.millimetresPerUnit);
  }
  return "";
}

std::string JoinLines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) {
    text += line + "\n";
  }
  return text;
}

}  // namespace

std::string QELTSvgWriter::FileStem(const std::string& pid) {
  constexpr std::size_t kLongest = 100, kKept = 80;
  std::string stem;
  for (char c : pid) {
    const bool plain =
        (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' || c == '.';
    stem += plain ? c : '_';
  }
  if (!stem.empty() && stem.front() == '.') {
    stem.front() = '_';
  }
  if (stem.size() > kLongest) {
    stem = stem.substr(0, kKept) + Format("-%016llx", static_cast<unsigned long long>(Fnv1a(pid)));
  }
  return stem.empty() ? "pmi" : stem;
}

QELTResult QELTSvgWriter::WriteBody(const QELTVisualizationPMIBody& body, const char* path,
                                    const QELTSvgWriterOptions& options, QELTWriteReport& report) {
  report.Clear();
  if (path == nullptr) {
    report.error = "no output path";
    return QELT_E_INVALID_ARGUMENT;
  }
  report.error = OptionsProblem(options);
  if (!report.error.empty()) {
    return QELT_E_INVALID_ARGUMENT;
  }
  const double millimetres = options.millimetresPerUnit > 0.0 ? options.millimetresPerUnit : 1.0;
  return DrawBody(body, nullptr, "", path, options, millimetres, report);
}

QELTResult QELTSvgWriter::Write(QELTDocument& document, const char* directory, const QELTSvgWriterOptions& options,
                                std::vector<std::string>& paths, QELTWriteReport& report) {
  report.Clear();
  if (directory == nullptr) {
    report.error = "no output folder";
    return QELT_E_INVALID_ARGUMENT;
  }
  report.error = OptionsProblem(options);
  if (!report.error.empty()) {
    return QELT_E_INVALID_ARGUMENT;
  }
  QELTVisualizationExporter* exporter = qelt_io::FindVisualization(document);
  if (exporter == nullptr) {
    report.error = "the document has no visualization";
    return QELT_E_NOT_FOUND;
  }
  if (!qelt_io::PreProcessVisualization(exporter).IsSuccess()) {
    report.error = "preprocessing the visualization failed";
    return QELT_E_FAIL;
  }
  PmiBodies found;
  const QELTResult walked = FindBodies(*exporter, found, report);
  if (!walked.IsSuccess()) {
    return walked;
  }
  const double millimetres = MillimetresPerUnit(*exporter, options);
  std::set<std::string> used;
  std::string firstFailure;
  for (std::size_t i = 0; i < found.bodies.size(); ++i) {
    const QELTVisualizationPMIBody* body = found.bodies[i];
    QELTString pid;
    body->GetPID(pid);
    const std::string path =
        (std::filesystem::path(directory) / (UniqueStem(FileStem(qelt_io::ToUtf8(pid)), used) + ".svg")).string();
    QELTWriteReport drawn;
    const QELTResult written = DrawBody(*body, found.beside[i], found.paths[i], path, options, millimetres, drawn);
    report.warnings.insert(report.warnings.end(), drawn.warnings.begin(), drawn.warnings.end());
    if (written == QELT_E_FAIL) {
      report.warnings.push_back(drawn.error);
      firstFailure = firstFailure.empty() ? drawn.error : firstFailure;
    } else if (written.IsSuccess()) {
      paths.push_back(path);
    }
  }
  report.error = firstFailure;
  return firstFailure.empty() ? QELT_S_OK : QELT_E_FAIL;
}

QELTResult QELTSvgWriter::Write(QELTDocument& document, const char* directory, const QELTSvgWriterOptions& options,
                                std::vector<std::string>& paths, std::string& message) {
  QELTWriteReport report;
  const QELTResult result = Write(document, directory, options, paths, report);
  message += result.IsSuccess() ? JoinLines(report.warnings) : report.error + "\n";
  return result;
}

QELTResult QELTSvgWriter::WriteBody(const QELTVisualizationPMIBody& body, const char* path,
                                    const QELTSvgWriterOptions& options, std::string& message) {
  QELTWriteReport report;
  const QELTResult result = WriteBody(body, path, options, report);
  message += result.IsSuccess() || result == QELT_E_NOT_FOUND ? JoinLines(report.warnings) : report.error + "\n";
  return result;
}
