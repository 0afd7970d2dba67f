// STL without Assimp: binary (an 80-byte header, a triangle count, 50 bytes
// a triangle) and ASCII (solid / facet normal / outer loop / vertex x3 /
// endloop / endfacet / endsolid), read in blocks so that memory holds the
// vertices and triangles, never the whole file.

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "QELTImportedModel.h"
#include "QELTMeshInternal.h"
#include "QELTMeshJoin.h"
#include "QELTMeshReader.h"

namespace qelt_mesh {

namespace {

constexpr std::size_t kHeaderBytes = 84;  // 80 bytes of text and the triangle count
constexpr std::size_t kRecordBytes = 50;  // normal, three corners, 16-bit attribute
constexpr std::size_t kRecordsPerBlock = 20000;
constexpr std::size_t kPrefetchRecords = 8;  // how far ahead the joiner's table is prefetched
constexpr std::size_t kBlockBytes = 1 << 20;
constexpr std::size_t kMaxLineBytes = 1 << 20;
constexpr std::uint32_t kWhite = 0xFFFFFFFF;

// What is wrong with the file; ReadStl turns it into QELT_E_FAIL.
class StlError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using FileHandle = std::unique_ptr<std::FILE, FileCloser>;

std::uint32_t Little32(const unsigned char* bytes) {
  return std::uint32_t(bytes[0]) | std::uint32_t(bytes[1]) << 8 | std::uint32_t(bytes[2]) << 16 |
         std::uint32_t(bytes[3]) << 24;
}

float LittleFloat(const unsigned char* bytes) {
  const std::uint32_t bits = Little32(bytes);
  float value = 0;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

bool Normalize(float* n) {
  const double length = std::sqrt(double(n[0]) * n[0] + double(n[1]) * n[1] + double(n[2]) * n[2]);
  if (!std::isfinite(length) || length <= 1e-30) return false;
  for (int k = 0; k < 3; ++k) n[k] = static_cast<float>(n[k] / length);
  return true;
}

// Triangles into meshes, one mesh per solid.
class MeshCollector {
 public:
  explicit MeshCollector(bool join) : m_join(join) {}

  void Begin(std::string name, std::uint32_t colour, std::size_t expectedTriangles) {
    Close();
    m_meshes.emplace_back();
    m_meshes.back().name = std::move(name);
    m_meshes.back().colour = colour;
    if (m_join) m_joiner = std::make_unique<VertexJoiner>(6, 0);
    Reserve(expectedTriangles);
    m_open = true;
    m_coloured = false;
  }

  // Room for `triangles` in the open mesh, a vertex per corner: neither the
  // joiner's table nor the arrays grow again until that many were added.
  void Reserve(std::size_t triangles) {
    m_meshes.back().triangles.reserve(3 * triangles);
    if (m_join) {
      m_joiner->Reserve(3 * triangles);
    } else {
      m_corners.reserve(18 * triangles);
    }
  }

  // `normal` is the file's facet normal; one that is not a direction gives
  // way to the normal of the corners' winding.
  void Add(const float* fileNormal, const float* corners, bool hasColour, std::uint32_t colour) {
    float vertices[18];
    if (!Corners(fileNormal, corners, vertices)) {
      ++m_nonFinite;
      return;
    }
    PlainMesh& mesh = m_meshes.back();
    for (int k = 0; k < 3; ++k) mesh.triangles.push_back(3 * static_cast<int>(Index(vertices + 6 * k)));
    if (hasColour && !m_coloured) {
      m_coloured = true;
      mesh.triangleColours.assign(mesh.triangles.size() / 3 - 1, mesh.colour);
    }
    if (m_coloured) mesh.triangleColours.push_back(hasColour ? colour : mesh.colour);
  }

  // Tells the joiner which vertices a later Add brings.
  void Prefetch(const float* fileNormal, const float* corners) const {
    float vertices[18];
    if (!m_join || !Corners(fileNormal, corners, vertices)) return;
    for (int k = 0; k < 3; ++k) m_joiner->Prefetch(vertices + 6 * k);
  }

  std::vector<PlainMesh> Finish() {
    Close();
    return std::move(m_meshes);
  }

  long long NonFinite() const { return m_nonFinite; }
  long long DroppedColourMeshes() const { return m_droppedColours; }

 private:
  // The triangle's three vertices (position, normal) into `out`; false when a
  // corner is not finite.
  static bool Corners(const float* fileNormal, const float* corners, float* out) {
    for (int k = 0; k < 9; ++k) {
      if (!std::isfinite(corners[k])) return false;
    }
    float normal[3];
    std::memcpy(normal, fileNormal, sizeof normal);
    if (!Normalize(normal)) {
      const float* a = corners;
      const float* b = corners + 3;
      const float* c = corners + 6;
      const float u[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
      const float v[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
      normal[0] = u[1] * v[2] - u[2] * v[1], normal[1] = u[2] * v[0] - u[0] * v[2], normal[2] = u[0] * v[1] - u[1] * v[0];
      if (!Normalize(normal)) normal[0] = 0, normal[1] = 0, normal[2] = 1;
    }
    for (int k = 0; k < 3; ++k) {
      std::memcpy(out + 6 * k, corners + 3 * k, 3 * sizeof(float));
      std::memcpy(out + 6 * k + 3, normal, sizeof normal);
    }
    return true;
  }

  std::uint32_t Index(const float* vertex) {
    std::size_t count = 0;
    std::uint32_t index = 0;
    if (m_join) {
      index = m_joiner->Add(vertex);
      count = m_joiner->Count();
    } else {
      index = static_cast<std::uint32_t>(m_corners.size() / 6);
      m_corners.insert(m_corners.end(), vertex, vertex + 6);
      count = index + 1;
    }
    if (count > static_cast<std::size_t>(INT_MAX / 3)) {
      throw StlError("more points than the model can index (at most " + std::to_string(INT_MAX / 3) + ")");
    }
    return index;
  }

  // Splits the vertices of the open mesh into points and normals.
  void Close() {
    if (!m_open) return;
    m_open = false;
    PlainMesh& mesh = m_meshes.back();
    if (m_join) m_joiner->ReleaseTable();
    const std::vector<float>& vertices = m_join ? m_joiner->Vertices() : m_corners;
    const std::size_t count = vertices.size() / 6;
    mesh.xyz.resize(3 * count);
    mesh.normals.resize(3 * count);
    for (std::size_t v = 0; v < count; ++v) {
      std::memcpy(&mesh.xyz[3 * v], &vertices[6 * v], 3 * sizeof(float));
      std::memcpy(&mesh.normals[3 * v], &vertices[6 * v + 3], 3 * sizeof(float));
    }
    m_joiner.reset();
    std::vector<float>().swap(m_corners);
    LimitColours(mesh);
  }

  void LimitColours(PlainMesh& mesh) {
    std::set<std::uint32_t> distinct;
    for (std::uint32_t colour : mesh.triangleColours) {
      if (distinct.insert(colour).second && distinct.size() > std::size_t(QELTMeshReader::kMaxVertexColourFaces)) {
        std::vector<std::uint32_t>().swap(mesh.triangleColours);
        ++m_droppedColours;
        return;
      }
    }
  }

  bool m_join;
  std::vector<PlainMesh> m_meshes;
  std::unique_ptr<VertexJoiner> m_joiner;
  std::vector<float> m_corners;  // without joining: position and normal of every corner
  bool m_open = false;
  bool m_coloured = false;  // the open mesh has a facet of its own colour
  long long m_nonFinite = 0, m_droppedColours = 0;
};

// ---- binary

// 5 bits a channel into 8-bit sRGB, opaque.
std::uint32_t Rgb15(unsigned r, unsigned g, unsigned b) {
  auto eight = [](unsigned five) { return (five * 255 + 15) / 31; };
  return eight(r) << 24 | eight(g) << 16 | eight(b) << 8 | 0xFF;
}

// Facet colours in the attribute bytes come in two conventions: a header
// with "COLOR=" and four default bytes (red in the low bits, bit 15 clear for
// a facet of its own colour), else bit 15 set for a facet colour with blue
// in the low bits.
struct BinaryColours {
  bool headerColour = false;
  std::uint32_t fallback = kWhite;

  explicit BinaryColours(const unsigned char* header) {
    const char* text = reinterpret_cast<const char*>(header);
    for (std::size_t at = 0; at + 10 <= 80; ++at) {
      if (std::memcmp(text + at, "COLOR=", 6) == 0) {
        headerColour = true;
        const unsigned char* c = header + at + 6;
        fallback = std::uint32_t(c[0]) << 24 | std::uint32_t(c[1]) << 16 | std::uint32_t(c[2]) << 8 | c[3];
        return;
      }
    }
  }

  bool FacetColour(unsigned attribute, std::uint32_t& colour) const {
    const unsigned low = attribute & 0x1F, mid = (attribute >> 5) & 0x1F, high = (attribute >> 10) & 0x1F;
    if (headerColour) {
      if (attribute & 0x8000) return false;
      colour = Rgb15(low, mid, high);
      return true;
    }
    if (!(attribute & 0x8000)) return false;
    colour = Rgb15(high, mid, low);
    return true;
  }
};

void ReadBinary(std::FILE* file, std::uint64_t fileSize, const unsigned char* header, const std::string& name,
                MeshCollector& collector, QELTImportedModel& model) {
  const std::uint64_t count = Little32(header + 80);
  const std::uint64_t expected = kHeaderBytes + kRecordBytes * count;
  if (fileSize < expected) {
    throw StlError("truncated binary STL: its header counts " + std::to_string(count) + " triangles (" +
                   std::to_string(expected) + " bytes) but the file has " + std::to_string(fileSize) + " bytes");
  }
  if (3 * count > static_cast<std::uint64_t>(INT_MAX)) {
    throw StlError("more triangles than the model can index (" + std::to_string(count) + ")");
  }
  if (fileSize > expected) {
    model.AddWarning(std::to_string(fileSize - expected) + " bytes after the last of the " + std::to_string(count) +
                     " triangles were ignored");
  }
  const BinaryColours colours(header);
  collector.Begin(name, colours.fallback, static_cast<std::size_t>(count));
  std::vector<unsigned char> block(kRecordsPerBlock * kRecordBytes);
  for (std::uint64_t done = 0; done < count;) {
    const std::size_t records = static_cast<std::size_t>(std::min<std::uint64_t>(kRecordsPerBlock, count - done));
    if (std::fread(block.data(), kRecordBytes, records, file) != records) {
      throw StlError("cannot read triangle " + std::to_string(done + 1) + ": " + std::strerror(errno));
    }
    for (std::size_t r = 0; r < records; ++r) {
      const unsigned char* record = &block[r * kRecordBytes];
      float values[12];
      if (r + kPrefetchRecords < records) {
        for (int k = 0; k < 12; ++k) values[k] = LittleFloat(record + kPrefetchRecords * kRecordBytes + 4 * k);
        collector.Prefetch(values, values + 3);
      }
      for (int k = 0; k < 12; ++k) values[k] = LittleFloat(record + 4 * k);
      std::uint32_t colour = 0;
      const bool hasColour = colours.FacetColour(unsigned(record[48]) | unsigned(record[49]) << 8, colour);
      collector.Add(values, values + 3, hasColour, colour);
    }
    done += records;
  }
}

// ---- ASCII

// The C locale's white space, without a library call per character.
inline bool IsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// The file's lines, read a block at a time.
class LineReader {
 public:
  explicit LineReader(std::FILE* file) : m_file(file), m_buffer(kBlockBytes) {}

  // The next line without its end (\n or \r\n); false at the end of the file.
  bool Next(std::string_view& line) {
    for (;;) {
      const char* begin = m_buffer.data() + m_start;
      const void* newline = std::memchr(begin, '\n', m_end - m_start);
      if (newline != nullptr) {
        const std::size_t length = static_cast<const char*>(newline) - begin;
        line = Trim(std::string_view(begin, length));
        m_start += length + 1;
        ++m_number;
        return true;
      }
      if (m_eof) {
        if (m_start == m_end) return false;
        line = Trim(std::string_view(begin, m_end - m_start));
        m_start = m_end;
        ++m_number;
        return true;
      }
      Refill();
    }
  }

  long long Number() const { return m_number; }
  // The bytes of the file before the next line.
  std::uint64_t Offset() const { return m_passed + m_start; }

 private:
  static std::string_view Trim(std::string_view text) {
    while (!text.empty() && IsSpace(text.back())) text.remove_suffix(1);
    return text;
  }

  void Refill() {
    m_passed += m_start;
    std::memmove(m_buffer.data(), m_buffer.data() + m_start, m_end - m_start);
    m_end -= m_start;
    m_start = 0;
    if (m_end == m_buffer.size()) {
      if (m_buffer.size() >= kMaxLineBytes) {
        throw StlError("line " + std::to_string(m_number + 1) + " is longer than " + std::to_string(kMaxLineBytes) +
                       " bytes: not an STL file");
      }
      m_buffer.resize(2 * m_buffer.size());
    }
    const std::size_t got = std::fread(m_buffer.data() + m_end, 1, m_buffer.size() - m_end, m_file);
    if (got == 0) {
      if (std::ferror(m_file)) throw StlError(std::string("cannot read: ") + std::strerror(errno));
      m_eof = true;
    }
    m_end += got;
  }

  std::FILE* m_file;
  std::vector<char> m_buffer;
  std::size_t m_start = 0, m_end = 0;
  std::uint64_t m_passed = 0;  // bytes of the file before the buffer's first
  bool m_eof = false;
  long long m_number = 0;
};

std::string_view NextWord(std::string_view& rest) {
  std::size_t start = 0;
  while (start < rest.size() && IsSpace(rest[start])) ++start;
  std::size_t end = start;
  while (end < rest.size() && !IsSpace(rest[end])) ++end;
  const std::string_view word = rest.substr(start, end - start);
  rest.remove_prefix(end);
  return word;
}

// `word` is `keyword` in any case. Every keyword is lower-case letters, and
// c | 0x20 is a lower-case letter exactly when c is a letter of either case.
template <std::size_t N>
bool Is(std::string_view word, const char (&keyword)[N]) {
  if (word.size() != N - 1) return false;
  for (std::size_t k = 0; k + 1 < N; ++k) {
    if ((word[k] | 0x20) != keyword[k]) return false;
  }
  return true;
}

// The float a decimal word stands for when its significant digits make an
// integer of at most 2^24 and its power of ten is within 10, as STL writers
// print numbers: then both are exact floats and one division or
// multiplication rounds correctly, so the value is the one from_chars gives.
// False for every other word, which from_chars reads.
bool ShortDecimal(std::string_view word, float& out) {
  static const float kPowers[] = {1e0f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f, 1e6f, 1e7f, 1e8f, 1e9f, 1e10f};
  const char* p = word.data();
  const char* const end = p + word.size();
  const bool negative = p != end && *p == '-';
  if (negative) ++p;
  std::uint32_t digits = 0;
  int significant = 0, exponent = 0;
  bool any = false;
  auto take = [&](bool fraction) {
    for (; p != end && *p >= '0' && *p <= '9'; ++p) {
      any = true;
      if (digits != 0 || *p != '0') {
        if (++significant > 8) return false;
        digits = 10 * digits + std::uint32_t(*p - '0');
      }
      if (fraction) --exponent;
    }
    return true;
  };
  if (!take(false)) return false;
  if (p != end && *p == '.') {
    ++p;
    if (!take(true)) return false;
  }
  if (!any) return false;
  if (p != end && (*p == 'e' || *p == 'E')) {
    ++p;
    const bool down = p != end && *p == '-';
    if (p != end && (*p == '-' || *p == '+')) ++p;
    int power = 0;
    const char* const first = p;
    for (; p != end && *p >= '0' && *p <= '9' && power < 1000; ++p) power = 10 * power + (*p - '0');
    if (p == first) return false;
    exponent += down ? -power : power;
  }
  if (p != end || digits > (1u << 24)) return false;
  if (digits == 0) {
    out = negative ? -0.0f : 0.0f;
    return true;
  }
  if (exponent < -10 || exponent > 10) return false;
  const float value = exponent < 0 ? float(digits) / kPowers[-exponent] : float(digits) * kPowers[exponent];
  out = negative ? -value : value;
  return true;
}

// Three numbers and nothing after them.
bool ThreeNumbers(std::string_view rest, float* out) {
  for (int k = 0; k < 3; ++k) {
    std::string_view word = NextWord(rest);
    if (!word.empty() && word.front() == '+') word.remove_prefix(1);
    if (ShortDecimal(word, out[k])) continue;
    const auto parsed = std::from_chars(word.data(), word.data() + word.size(), out[k]);
    if (word.empty() || parsed.ec != std::errc() || parsed.ptr != word.data() + word.size()) return false;
  }
  return NextWord(rest).empty();
}

class AsciiParser {
 public:
  AsciiParser(std::FILE* file, std::uint64_t fileSize, const std::string& fallbackName, MeshCollector& collector,
              QELTImportedModel& model)
      : m_lines(file), m_fileSize(fileSize), m_fallbackName(fallbackName), m_collector(collector), m_model(model) {}

  void Parse() {
    std::string_view line;
    while (m_lines.Next(line)) {
      std::string_view rest = line;
      const std::string_view word = NextWord(rest);
      if (!word.empty()) Step(word, rest);
    }
    AddPending();
    if (m_state == State::kFacet || m_state == State::kLoop) {
      throw StlError("the file ends inside a facet (line " + std::to_string(m_lines.Number()) + "): truncated");
    }
    if (m_state == State::kSolid) m_model.AddWarning("the file ends without 'endsolid': truncated?");
    if (m_badFacets > 0) {
      m_model.AddWarning(std::to_string(m_badFacets) + " facets without exactly three vertices were skipped");
    }
  }

 private:
  enum class State { kOutside, kSolid, kFacet, kLoop };

  [[noreturn]] void Fail(const std::string& what) const {
    throw StlError("line " + std::to_string(m_lines.Number()) + ": " + what);
  }

  [[noreturn]] void Unexpected(std::string_view word, const char* expected) const {
    Fail("'" + std::string(word.substr(0, 40)) + "' where " + expected + " was expected");
  }

  void Step(std::string_view word, std::string_view rest) {
    switch (m_state) {
      case State::kOutside:
        if (!Is(word, "solid")) Unexpected(word, "'solid'");
        BeginSolid(rest);
        return;
      case State::kSolid:
        if (Is(word, "facet")) return BeginFacet(rest);
        if (Is(word, "endsolid")) {
          AddPending();
          m_state = State::kOutside;
          return;
        }
        Unexpected(word, "'facet' or 'endsolid'");
      case State::kFacet:
        if (Is(word, "outer")) {
          m_state = State::kLoop;
          return;
        }
        if (Is(word, "endfacet")) return EndFacet();
        if (Is(word, "vertex")) return Vertex(rest);
        Unexpected(word, "'outer loop' or 'endfacet'");
      case State::kLoop:
        if (Is(word, "vertex")) return Vertex(rest);
        if (Is(word, "endloop")) {
          m_state = State::kFacet;
          return;
        }
        Unexpected(word, "'vertex' or 'endloop'");
    }
  }

  void BeginSolid(std::string_view rest) {
    while (!rest.empty() && IsSpace(rest.front())) rest.remove_prefix(1);
    AddPending();
    m_collector.Begin(rest.empty() ? m_fallbackName : std::string(rest), kWhite, 0);
    m_state = State::kSolid;
    m_solidStart = m_lines.Offset();
    m_solidFacets = 0;
    m_nextReserve = kSampleFacets;
  }

  // Makes room for as many facets as the rest of the file would hold at the
  // bytes per facet of the open solid so far, but at most kGrowth times the
  // facets it has: a file of many solids then reserves for each no more than
  // a few times its own size, and one large solid grows in a few steps.
  void ReserveByRate() {
    const std::uint64_t offset = m_lines.Offset();
    const auto facets = static_cast<std::uint64_t>(m_solidFacets);
    const std::uint64_t perFacet = std::max<std::uint64_t>(1, (offset - m_solidStart) / facets);
    const std::uint64_t rest = m_fileSize > offset ? (m_fileSize - offset) / perFacet : 0;
    const std::uint64_t room = std::min<std::uint64_t>({facets + rest, kGrowth * facets, INT_MAX / 3});
    if (room > facets) m_collector.Reserve(static_cast<std::size_t>(room));
    m_nextReserve = static_cast<long long>(std::max(room, 2 * facets));
  }

  void BeginFacet(std::string_view rest) {
    m_normal[0] = m_normal[1] = m_normal[2] = 0;
    const std::string_view word = NextWord(rest);
    if (!word.empty() && (!Is(word, "normal") || !ThreeNumbers(rest, m_normal))) {
      Fail("'facet' takes 'normal' and three numbers");
    }
    m_cornerCount = 0;
    m_state = State::kFacet;
  }

  void Vertex(std::string_view rest) {
    float xyz[3];
    if (!ThreeNumbers(rest, xyz)) Fail("'vertex' takes three numbers");
    if (m_cornerCount < 3) std::memcpy(m_corners + 3 * m_cornerCount, xyz, sizeof xyz);
    ++m_cornerCount;
  }

  void EndFacet() {
    if (m_cornerCount == 3) {
      Facet& facet = m_pending[m_pendingCount++];
      std::memcpy(facet.normal, m_normal, sizeof m_normal);
      std::memcpy(facet.corners, m_corners, sizeof m_corners);
      if (m_pendingCount == kPendingFacets) AddPending();
      if (++m_solidFacets == m_nextReserve) ReserveByRate();
    } else {
      ++m_badFacets;
    }
    m_state = State::kSolid;
  }

  // Hands the facets read since the last call to the collector, telling the
  // joiner a few facets ahead which table slots come next.
  void AddPending() {
    for (int f = 0; f < m_pendingCount; ++f) {
      if (f + kPrefetchFacets < m_pendingCount) {
        m_collector.Prefetch(m_pending[f + kPrefetchFacets].normal, m_pending[f + kPrefetchFacets].corners);
      }
      m_collector.Add(m_pending[f].normal, m_pending[f].corners, false, 0);
    }
    m_pendingCount = 0;
  }

  static constexpr long long kSampleFacets = 1000;
  static constexpr std::uint64_t kGrowth = 8;
  static constexpr int kPendingFacets = 64;
  static constexpr int kPrefetchFacets = 8;

  struct Facet {
    float normal[3];
    float corners[9];
  };

  LineReader m_lines;
  std::uint64_t m_fileSize;
  std::uint64_t m_solidStart = 0;  // the file offset of the open solid's first facet
  long long m_solidFacets = 0;     // facets of the open solid read so far
  long long m_nextReserve = kSampleFacets;  // the facet count at which ReserveByRate runs next
  const std::string& m_fallbackName;
  MeshCollector& m_collector;
  QELTImportedModel& m_model;
  State m_state = State::kOutside;
  float m_normal[3] = {0, 0, 0};
  float m_corners[9] = {};
  int m_cornerCount = 0;
  long long m_badFacets = 0;
  Facet m_pending[kPendingFacets];  // facets read but not yet added
  int m_pendingCount = 0;
};

// ---- the file

std::string Stem(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  const std::size_t dot = name.find_last_of('.');
  return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

bool StartsWithSolid(const unsigned char* bytes, std::size_t size) {
  std::size_t at = 0;
  while (at < size && std::isspace(bytes[at])) ++at;
  return size - at >= 5 && std::memcmp(bytes + at, "solid", 5) == 0;
}

void ReadFile(const std::string& path, const QELTMeshReaderOptions& options, QELTImportedModel& model) {
  FileHandle file(std::fopen(path.c_str(), "rb"));
  struct stat status {};
  if (!file || fstat(fileno(file.get()), &status) != 0) {
    throw StlError(std::string("cannot open: ") + std::strerror(errno));
  }
  const auto size = static_cast<std::uint64_t>(status.st_size);
  unsigned char header[kHeaderBytes] = {};
  const std::size_t got = std::fread(header, 1, kHeaderBytes, file.get());
  const bool exactBinary =
      got == kHeaderBytes && size == kHeaderBytes + kRecordBytes * std::uint64_t(Little32(header + 80));
  MeshCollector collector(options.joinIdenticalVertices);
  if (!exactBinary && StartsWithSolid(header, got)) {
    std::rewind(file.get());
    AsciiParser(file.get(), size, Stem(path), collector, model).Parse();
  } else if (got == kHeaderBytes) {
    ReadBinary(file.get(), size, header, Stem(path), collector, model);
  } else {
    throw StlError("not an STL file: shorter than a binary STL's 84-byte header and not text beginning with 'solid'");
  }
  if (collector.NonFinite() > 0) {
    model.AddWarning(std::to_string(collector.NonFinite()) +
                     " faces skipped: they use a point with a coordinate that is not finite");
  }
  if (collector.DroppedColourMeshes() > 0) {
    model.AddWarning("a mesh with more than " + std::to_string(QELTMeshReader::kMaxVertexColourFaces) +
                     " facet colours kept its default colour instead");
  }
  std::vector<PlainMesh> meshes = collector.Finish();
  options.progress.Report("filling the model");
  BuildPlainModel(meshes, options.up == QELTMeshReaderOptions::kUpY, model);
}

}  // namespace

QELTResult ReadStl(const std::string& path, const QELTMeshReaderOptions& options, QELTImportedModel& model,
                   std::string& message) {
  try {
    options.progress.Report("reading");
    ReadFile(path, options, model);
    return QELT_S_OK;
  } catch (const StlError& error) {
    message = path + ": " + error.what();
  } catch (const BuildFailure& failure) {
    message = path + ": " + failure.what();
  } catch (const std::bad_alloc&) {
    message = path + ": out of memory while reading";
  } catch (const std::exception& failure) {
    message = path + ": " + failure.what();
  }
  return QELT_E_FAIL;
}

}  // namespace qelt_mesh
