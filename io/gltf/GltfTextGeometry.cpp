#include "GltfTextGeometry.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "QELTIoText.h"

namespace qelt_gltf {

namespace {

using Vec = std::array<double, 3>;

double Dot(const Vec& a, const Vec& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
Vec Cross(const Vec& a, const Vec& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
bool Normalize(Vec& v) {
  const double length = std::sqrt(Dot(v, v));
  if (!(length > 1e-12) || !std::isfinite(length)) return false;
  for (double& x : v) x /= length;
  return true;
}

// The reading direction x, the up direction y and the normal z of a text's
// plane, as the page builds them: the normal made square to the direction.
bool TextBasis(const PlacedText& text, Vec& x, Vec& y) {
  x = text.direction;
  if (!Normalize(x)) return false;
  Vec z = text.normal;
  const double along = Dot(z, x);
  for (int i = 0; i < 3; ++i) z[i] -= along * x[i];
  if (!Normalize(z)) {
    const int least = std::abs(x[0]) <= std::abs(x[1]) && std::abs(x[0]) <= std::abs(x[2]) ? 0
                      : std::abs(x[1]) <= std::abs(x[2])                                     ? 1
                                                                                             : 2;
    Vec axis{0, 0, 0};
    axis[static_cast<std::size_t>(least)] = 1;
    z = Cross(x, axis);
    Normalize(z);
  }
  y = Cross(z, x);
  return true;
}

Vec ReadTriple(const tinygltf::Value& entry, const char* key, const Vec& fallback) {
  if (!entry.Has(key)) return fallback;
  const tinygltf::Value& v = entry.Get(key);
  if (!v.IsArray() || v.ArrayLen() != 3) return fallback;
  return {v.Get(0).GetNumberAsDouble(), v.Get(1).GetNumberAsDouble(), v.Get(2).GetNumberAsDouble()};
}

double ReadNumber(const tinygltf::Value& entry, const char* key, double fallback) {
  if (!entry.Has(key) || !entry.Get(key).IsNumber()) return fallback;
  return entry.Get(key).GetNumberAsDouble();
}

}  // namespace

const StrokeGlyph* StrokeFont::Find(std::uint32_t code) const {
  const StrokeGlyph* end = glyphs + glyphCount;
  const StrokeGlyph* found =
      std::lower_bound(glyphs, end, code, [](const StrokeGlyph& g, std::uint32_t c) { return g.code < c; });
  return found != end && found->code == code ? found : nullptr;
}

void AppendTextStrokes(const StrokeFont& font, const PlacedText& text, TextStrokes& out) {
  Vec x, y;
  if (!TextBasis(text, x, y) || !(text.height > 0.0)) return;
  const double scale = text.height / font.capHeight;  // model units per font unit
  double pen = text.offset / scale;                   // font units along the baseline
  for (std::size_t i = 0; i < text.text.size();) {
    const unsigned long code = qelt_io::text_detail::DecodeUtf8(text.text, i);
    const StrokeGlyph* glyph = font.Find(static_cast<std::uint32_t>(code));
    if (glyph == nullptr) {
      out.missing.push_back(static_cast<std::uint32_t>(code));
      pen += font.unitsPerEm / 2.0;
      continue;
    }
    for (std::uint32_t c = glyph->firstContour; c < glyph->firstContour + glyph->contours; ++c) {
      const std::uint32_t first = c == 0 ? 0 : font.contourEnds[c - 1];
      const std::uint32_t base = static_cast<std::uint32_t>(out.positions.size() / 3);
      for (std::uint32_t p = first; p < font.contourEnds[c]; ++p) {
        const double u = (pen + font.points[2 * p]) * scale, v = font.points[2 * p + 1] * scale;
        for (int k = 0; k < 3; ++k) out.positions.push_back(static_cast<float>(text.anchor[k] + u * x[k] + v * y[k]));
        if (p > first) {
          out.indices.push_back(base + (p - first) - 1);
          out.indices.push_back(base + (p - first));
        }
      }
    }
    pen += glyph->advance;
  }
}

std::vector<ColouredText> TextsOfExtras(const tinygltf::Value::Array& texts, double defaultHeight) {
  std::vector<ColouredText> out;
  for (const tinygltf::Value& entry : texts) {
    if (!entry.IsObject()) continue;
    const char* key = entry.Has("drawn") ? "drawn" : "text";
    if (!entry.Has(key) || !entry.Get(key).IsString()) continue;
    ColouredText coloured;
    PlacedText& placed = coloured.placed;
    placed.text = entry.Get(key).Get<std::string>();
    placed.anchor = ReadTriple(entry, "anchor", placed.anchor);
    placed.direction = ReadTriple(entry, "direction", placed.direction);
    placed.normal = ReadTriple(entry, "normal", placed.normal);
    placed.height = ReadNumber(entry, "height", defaultHeight);
    placed.offset = ReadNumber(entry, "drawnOffset", 0.0);
    const Vec colour = ReadTriple(entry, "color", {-1, -1, -1});
    for (int k = 0; k < 3; ++k) coloured.colour[static_cast<std::size_t>(k)] = static_cast<int>(colour[k]);
    out.push_back(std::move(coloured));
  }
  return out;
}

int AddTextGeometryNode(tinygltf::Model& model, GltfBuffers& buffers, int parent, const std::string& name,
                        const std::vector<ColouredText>& texts, int lineMaterial, std::vector<std::uint32_t>& missing) {
  const StrokeFont& font = GetStrokeFont();
  std::map<std::array<int, 3>, TextStrokes> byColour;
  for (const ColouredText& text : texts) {
    TextStrokes& strokes = byColour[text.colour];
    AppendTextStrokes(font, text.placed, strokes);
    missing.insert(missing.end(), strokes.missing.begin(), strokes.missing.end());
    strokes.missing.clear();
  }
  tinygltf::Mesh mesh;
  mesh.name = name + " text";
  for (const auto& [colour, strokes] : byColour) {
    if (strokes.indices.empty()) continue;
    tinygltf::Primitive primitive;
    primitive.mode = TINYGLTF_MODE_LINE;
    primitive.attributes["POSITION"] = buffers.AddVec3(strokes.positions, true);
    primitive.indices = buffers.AddIndices(strokes.indices);
    primitive.material = colour[0] >= 0 ? buffers.Material(MaterialKind::Pmi, Rgba{{colour[0], colour[1], colour[2], 255}}, false)
                         : lineMaterial >= 0 ? lineMaterial
                                             : buffers.Material(MaterialKind::Pmi, Rgba{{0, 0, 0, 255}}, false);
    mesh.primitives.push_back(std::move(primitive));
  }
  if (mesh.primitives.empty()) return -1;
  model.meshes.push_back(std::move(mesh));
  tinygltf::Node node;
  node.name = name + " text";
  node.mesh = static_cast<int>(model.meshes.size()) - 1;
  tinygltf::Value::Object extras;
  extras["qelt"] = tinygltf::Value(std::string("pmiText"));
  node.extras = tinygltf::Value(std::move(extras));
  model.nodes.push_back(std::move(node));
  const int index = static_cast<int>(model.nodes.size()) - 1;
  model.nodes[static_cast<std::size_t>(parent)].children.push_back(index);
  return index;
}

}  // namespace qelt_gltf
