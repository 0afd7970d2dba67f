#include "QELTStepFile.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <iterator>

#include "QELTIoText.h"

namespace qelt_step {

namespace {

// Lists nest a few levels in real files (a list of lists of three reals);
// anything deeper than this is not AP242 data.
constexpr std::size_t kMaxNesting = 32;

bool IsKeywordStart(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == '!'; }
bool IsKeywordChar(char c) { return IsKeywordStart(c) || (c >= '0' && c <= '9') || c == '-'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Reads hex groups of the given width after \X2\ or \X4\ until \X0\.
const char* DecodeHexRun(const char* p, const char* end, int width, std::string& out) {
  unsigned long pendingHigh = 0;
  while (end - p >= width) {
    if (p[0] == '\\') break;
    unsigned long code = 0;
    for (int i = 0; i < width; ++i) {
      const int digit = HexDigit(p[i]);
      if (digit < 0) return p;
      code = code * 16 + static_cast<unsigned long>(digit);
    }
    p += width;
    if (width == 4 && code >= 0xD800 && code < 0xDC00) {
      pendingHigh = code;
      continue;
    }
    if (width == 4 && code >= 0xDC00 && code < 0xE000 && pendingHigh != 0) {
      code = 0x10000 + ((pendingHigh - 0xD800) << 10) + (code - 0xDC00);
    }
    pendingHigh = 0;
    qelt_io::AppendUtf8(code, out);
  }
  if (end - p >= 4 && std::strncmp(p, "\\X0\\", 4) == 0) p += 4;
  return p;
}

// The characters between the quotes of a string literal, with '' and the
// \X\, \X2\, \X4\ and \S\ escapes decoded to UTF-8.
std::string DecodeString(const char* p, const char* end) {
  std::string out;
  while (p < end) {
    if (*p == '\'' && p + 1 < end && p[1] == '\'') {
      out += '\'';
      p += 2;
    } else if (*p == '\\' && end - p >= 4 && p[1] == 'X' && (p[2] == '2' || p[2] == '4') && p[3] == '\\') {
      p = DecodeHexRun(p + 4, end, p[2] == '2' ? 4 : 8, out);
    } else if (*p == '\\' && end - p >= 5 && p[1] == 'X' && p[2] == '\\' && HexDigit(p[3]) >= 0 && HexDigit(p[4]) >= 0) {
      qelt_io::AppendUtf8(static_cast<unsigned long>(HexDigit(p[3]) * 16 + HexDigit(p[4])), out);
      p += 5;
    } else if (*p == '\\' && end - p >= 4 && p[1] == 'S' && p[2] == '\\') {
      qelt_io::AppendUtf8(static_cast<unsigned char>(p[3]) + 128UL, out);
      p += 4;
    } else if (*p == '\\' && p + 1 < end && p[1] == '\\') {
      out += '\\';
      p += 2;
    } else {
      out += *p++;
    }
  }
  return out;
}

class Lexer {
 public:
  enum class Token { End, Error, Open, Close, Comma, Value, Keyword };

  Lexer(const char* begin, const char* end) : m_p(begin), m_end(end) {}

  // The next token; a value token fills value, a keyword token fills keyword.
  Token Next(StepValue& value, std::string& keyword) {
    SkipSpaceAndComments();
    if (m_p >= m_end) return Token::End;
    const char c = *m_p;
    if (c == '(') return ++m_p, Token::Open;
    if (c == ')') return ++m_p, Token::Close;
    if (c == ',') return ++m_p, Token::Comma;
    value = StepValue();
    if (c == '$') return ++m_p, value.kind = StepValue::Kind::Unset, Token::Value;
    if (c == '*') return ++m_p, value.kind = StepValue::Kind::Derived, Token::Value;
    if (c == '\'') return ReadString(value);
    if (c == '.') return ReadEnumeration(value);
    if (c == '"') return ReadBinary(value);
    if (c == '#') return ReadReference(value);
    if (IsDigit(c) || c == '-' || c == '+') return ReadNumber(value);
    if (IsKeywordStart(c)) {
      const char* start = m_p;
      while (m_p < m_end && IsKeywordChar(*m_p)) ++m_p;
      keyword.assign(start, m_p);
      for (char& k : keyword) k = (k >= 'a' && k <= 'z') ? static_cast<char>(k - 'a' + 'A') : k;
      return Token::Keyword;
    }
    return Token::Error;
  }

 private:
  void SkipSpaceAndComments() {
    while (m_p < m_end) {
      if (IsSpace(*m_p)) {
        ++m_p;
      } else if (*m_p == '/' && m_p + 1 < m_end && m_p[1] == '*') {
        const char* close = m_p + 2;
        while (close + 1 < m_end && !(close[0] == '*' && close[1] == '/')) ++close;
        m_p = close + 1 < m_end ? close + 2 : m_end;
      } else {
        return;
      }
    }
  }

  Token ReadString(StepValue& value) {
    const char* start = ++m_p;
    while (m_p < m_end) {
      if (*m_p == '\'') {
        if (m_p + 1 < m_end && m_p[1] == '\'') {
          m_p += 2;
          continue;
        }
        break;
      }
      ++m_p;
    }
    if (m_p >= m_end) return Token::Error;
    value.kind = StepValue::Kind::String;
    value.text = DecodeString(start, m_p);
    ++m_p;
    return Token::Value;
  }

  Token ReadEnumeration(StepValue& value) {
    const char* start = ++m_p;
    while (m_p < m_end && IsKeywordChar(*m_p)) ++m_p;
    if (m_p >= m_end || *m_p != '.' || m_p == start) return Token::Error;
    value.kind = StepValue::Kind::Enumeration;
    value.text.assign(start, m_p);
    ++m_p;
    return Token::Value;
  }

  Token ReadBinary(StepValue& value) {
    const char* start = ++m_p;
    while (m_p < m_end && HexDigit(*m_p) >= 0) ++m_p;
    if (m_p >= m_end || *m_p != '"') return Token::Error;
    value.kind = StepValue::Kind::Binary;
    value.text.assign(start, m_p);
    ++m_p;
    return Token::Value;
  }

  Token ReadReference(StepValue& value) {
    const char* start = ++m_p;
    while (m_p < m_end && IsDigit(*m_p)) ++m_p;
    if (m_p == start || m_p - start > 18) return Token::Error;
    value.kind = StepValue::Kind::Reference;
    std::from_chars(start, m_p, value.reference);
    return Token::Value;
  }

  Token ReadNumber(StepValue& value) {
    const char* start = m_p;
    if (*m_p == '+' || *m_p == '-') ++m_p;
    bool real = false;
    while (m_p < m_end && (IsDigit(*m_p) || *m_p == '.' || *m_p == 'E' || *m_p == 'e' ||
                           ((*m_p == '+' || *m_p == '-') && (m_p[-1] == 'E' || m_p[-1] == 'e')))) {
      real = real || !IsDigit(*m_p);
      ++m_p;
    }
    const char* digits = (*start == '+') ? start + 1 : start;
    double number = 0.0;
    const auto parsed = std::from_chars(digits, m_p, number);
    if (parsed.ec != std::errc() || parsed.ptr != m_p) return Token::Error;
    value.kind = real ? StepValue::Kind::Real : StepValue::Kind::Integer;
    value.number = number;
    return Token::Value;
  }

  const char* m_p;
  const char* m_end;
};

// Reads the values of one parameter list whose '(' has been consumed, up to
// and including its ')'. Nested lists and typed values are followed with an
// explicit stack, so the depth of the input never becomes the depth of calls.
bool ParseParameterList(Lexer& lexer, std::vector<StepValue>& out, std::string& reason) {
  std::vector<std::vector<StepValue>*> open{&out};
  bool expectValue = true;  // right after '(' or ','
  bool justOpened = true;   // right after '(': ')' closes an empty list
  StepValue value;
  std::string keyword;
  while (!open.empty()) {
    const Lexer::Token token = lexer.Next(value, keyword);
    if (token == Lexer::Token::Close && (!expectValue || justOpened)) {
      open.pop_back();
      expectValue = false;
      justOpened = false;
      continue;
    }
    if (token == Lexer::Token::Comma && !expectValue) {
      expectValue = true;
      continue;
    }
    if (!expectValue) {
      reason = "expected ',' or ')'";
      return false;
    }
    if (token == Lexer::Token::Value) {
      open.back()->push_back(std::move(value));
      expectValue = false;
      justOpened = false;
      continue;
    }
    if (token == Lexer::Token::Open || token == Lexer::Token::Keyword) {
      if (open.size() >= kMaxNesting) {
        reason = "lists nested too deeply";
        return false;
      }
      StepValue container;
      container.kind = token == Lexer::Token::Open ? StepValue::Kind::List : StepValue::Kind::Typed;
      container.text = token == Lexer::Token::Keyword ? keyword : std::string();
      if (token == Lexer::Token::Keyword && lexer.Next(value, keyword) != Lexer::Token::Open) {
        reason = "typed value without '('";
        return false;
      }
      open.back()->push_back(std::move(container));
      open.push_back(&open.back()->back().items);
      expectValue = true;
      justOpened = true;
      continue;
    }
    reason = token == Lexer::Token::End ? "unexpected end of instance" : "unreadable parameter";
    return false;
  }
  return true;
}

bool ParsePart(Lexer& lexer, const std::string& keyword, StepInstance& instance, std::string& reason) {
  StepValue ignored;
  std::string unused;
  if (lexer.Next(ignored, unused) != Lexer::Token::Open) {
    reason = "entity type without '('";
    return false;
  }
  StepPart part;
  part.type = keyword;
  if (!ParseParameterList(lexer, part.params, reason)) return false;
  instance.parts.push_back(std::move(part));
  return true;
}

}  // namespace

const StepPart* StepInstance::Find(const char* type) const {
  for (const StepPart& part : parts) {
    if (part.type == type) return &part;
  }
  return nullptr;
}

bool ParseInstanceText(const char* begin, const char* end, StepInstance& instance, std::string& reason) {
  Lexer lexer(begin, end);
  StepValue value;
  std::string keyword;
  instance.parts.clear();
  Lexer::Token token = lexer.Next(value, keyword);
  if (token == Lexer::Token::Keyword) {
    if (!ParsePart(lexer, keyword, instance, reason)) return false;
  } else if (token == Lexer::Token::Open) {
    while ((token = lexer.Next(value, keyword)) == Lexer::Token::Keyword) {
      if (!ParsePart(lexer, keyword, instance, reason)) return false;
    }
    if (token != Lexer::Token::Close || instance.parts.empty()) {
      reason = "malformed complex instance";
      return false;
    }
  } else {
    reason = "no entity type";
    return false;
  }
  if (lexer.Next(value, keyword) != Lexer::Token::End) {
    reason = "text after the instance";
    return false;
  }
  return true;
}

const char* StepFile::SkipString(const char* quote, const char* end, long long id) {
  const char* p = quote + 1;
  for (;;) {
    while (p < end && *p != '\'') ++p;
    if (p + 1 < end && p[1] == '\'') {
      p += 2;  // a doubled quote stands for one inside the string
      continue;
    }
    break;
  }
  const auto length = static_cast<std::size_t>(p - quote - 1);
  if (length > m_longest.length) m_longest = LongestString{id, length};
  return p;
}

bool StepFile::Index(std::string text, std::string& message, const std::atomic<bool>* stop) {
  Release();
  m_text = std::move(text);
  m_longest = LongestString();
  // Looked at once every so many statements: a relaxed load is cheap, but not
  // free per character.
  constexpr unsigned kStatementsBetweenStopChecks = 4096;
  unsigned statements = 0;
  // Real files hold about one instance per 45 characters, few less than 16.
  // Room for one per 16 is reserved at once: memory that is never written
  // costs address space only, and a reallocation would copy the index.
  m_entries.reserve(m_text.size() / 16);
  bool increasing = true;
  const char* const base = m_text.data();
  const char* const end = base + m_text.size();
  const char* p = base;
  bool atStatementStart = true;
  while (p < end) {
    const char c = *p;
    if (c == '/' && p + 1 < end && p[1] == '*') {
      const char* close = std::strstr(p + 2, "*/");
      p = close ? close + 2 : end;
      continue;
    }
    if (IsSpace(c)) {
      ++p;
      continue;
    }
    if (stop && ++statements % kStatementsBetweenStopChecks == 0 && stop->load(std::memory_order_relaxed)) {
      message = "the read was given up";
      Release();
      return false;
    }
    if (atStatementStart && c == '#') {
      const char* digits = ++p;
      while (p < end && IsDigit(*p)) ++p;
      long long id = 0;
      const bool numbered = p > digits && p - digits <= 18 && std::from_chars(digits, p, id).ec == std::errc();
      while (p < end && IsSpace(*p)) ++p;
      if (numbered && p < end && *p == '=') {
        Entry entry{id, static_cast<std::size_t>(p + 1 - base), 0, kComplex};
        const char* q = p + 1;
        while (q < end && IsSpace(*q)) ++q;
        if (q < end && IsKeywordStart(*q)) {
          const char* k = q;
          while (k < end && IsKeywordChar(*k)) ++k;
          entry.keyword = KeywordId(q, k);
        }
        // Find the closing ';' outside strings and comments.
        while (q < end && *q != ';') {
          if (*q == '\'') {
            q = SkipString(q, end, id);
          } else if (*q == '/' && q + 1 < end && q[1] == '*') {
            const char* close = std::strstr(q + 2, "*/");
            q = close ? close + 1 : end;
          }
          if (q < end) ++q;
        }
        if (q >= end) {
          Warn("#" + std::to_string(id) + ": instance without its closing ';', index ends here");
          break;
        }
        const auto length = static_cast<std::size_t>(q - base) - entry.begin;
        if (length > UINT32_MAX) {
          Warn("#" + std::to_string(id) + ": instance of more than 4 GiB, skipped");
        } else {
          entry.length = static_cast<std::uint32_t>(length);
          increasing = increasing && (m_entries.empty() || id > m_entries.back().id);
          m_entries.push_back(entry);
        }
        p = q + 1;
        atStatementStart = true;
        continue;
      }
    }
    // Any other statement (header entries, section keywords): skip to its ';'.
    atStatementStart = false;
    while (p < end && *p != ';') {
      if (*p == '\'') p = SkipString(p, end, 0);
      if (p < end) ++p;
    }
    if (p < end) ++p;
    atStatementStart = true;
  }
  IndexNumbers(increasing);
  if (m_entries.empty()) {
    message = "no STEP instance found";
    return false;
  }
  return true;
}

std::uint32_t StepFile::KeywordId(const char* begin, const char* end) {
  // Keywords are upper case in every file met; a lower-case one is copied.
  std::string upper;
  std::string_view keyword(begin, static_cast<std::size_t>(end - begin));
  if (std::any_of(begin, end, [](char c) { return c >= 'a' && c <= 'z'; })) {
    upper.assign(begin, end);
    for (char& u : upper) u = (u >= 'a' && u <= 'z') ? static_cast<char>(u - 'a' + 'A') : u;
    keyword = upper;
  }
  const auto found = m_keywordIds.find(keyword);
  if (found != m_keywordIds.end()) return found->second;
  const auto id = static_cast<std::uint32_t>(m_keywords.size());
  m_keywords.emplace_back(keyword);
  m_keywordIds.emplace(m_keywords.back(), id);
  return id;
}

void StepFile::IndexNumbers(bool increasing) {
  if (increasing) return;
  std::vector<std::uint32_t> byNumber(m_entries.size());
  for (std::uint32_t i = 0; i < byNumber.size(); ++i) byNumber[i] = i;
  std::stable_sort(byNumber.begin(), byNumber.end(),
                   [this](std::uint32_t a, std::uint32_t b) { return m_entries[a].id < m_entries[b].id; });
  // The later instances of a number used again leave the index, in file order.
  std::vector<bool> dropped(m_entries.size(), false);
  for (std::size_t i = 1; i < byNumber.size(); ++i) {
    if (m_entries[byNumber[i]].id == m_entries[byNumber[i - 1]].id) dropped[byNumber[i]] = true;
  }
  std::vector<Entry> kept;
  kept.reserve(m_entries.size());
  for (std::size_t i = 0; i < m_entries.size(); ++i) {
    if (dropped[i]) {
      Warn("#" + std::to_string(m_entries[i].id) + ": instance number used twice, the first one is kept");
    } else {
      kept.push_back(m_entries[i]);
    }
  }
  m_entries = std::move(kept);
  m_byNumber.resize(m_entries.size());
  for (std::uint32_t i = 0; i < m_byNumber.size(); ++i) m_byNumber[i] = i;
  std::sort(m_byNumber.begin(), m_byNumber.end(),
            [this](std::uint32_t a, std::uint32_t b) { return m_entries[a].id < m_entries[b].id; });
}

const StepFile::Entry* StepFile::FindEntry(long long id) const {
  if (m_byNumber.empty()) {
    const auto found = std::lower_bound(m_entries.begin(), m_entries.end(), id,
                                        [](const Entry& entry, long long number) { return entry.id < number; });
    return found != m_entries.end() && found->id == id ? &*found : nullptr;
  }
  const auto found = std::lower_bound(m_byNumber.begin(), m_byNumber.end(), id,
                                      [this](std::uint32_t at, long long number) { return m_entries[at].id < number; });
  return found != m_byNumber.end() && m_entries[*found].id == id ? &m_entries[*found] : nullptr;
}

const std::string* StepFile::KeywordOf(const Entry& entry) const {
  return entry.keyword == kComplex ? nullptr : &m_keywords[entry.keyword];
}

const StepInstance* StepFile::Get(long long id) {
  const auto known = m_parsed.find(id);
  if (known != m_parsed.end()) return known->second.valid ? &known->second.instance : nullptr;
  const Entry* entry = FindEntry(id);
  if (!entry) return nullptr;
  Parsed& parsed = m_parsed[id];
  parsed.instance.id = id;
  std::string reason;
  const char* begin = m_text.data() + entry->begin;
  parsed.valid = ParseInstanceText(begin, begin + entry->length, parsed.instance, reason);
  if (!parsed.valid) {
    parsed.instance.parts.clear();
    Warn("#" + std::to_string(id) + ": " + reason + ", instance skipped");
    return nullptr;
  }
  return &parsed.instance;
}

std::vector<long long> StepFile::Ids() const {
  std::vector<long long> ids;
  ids.reserve(m_entries.size());
  for (const Entry& entry : m_entries) ids.push_back(entry.id);
  return ids;
}

void StepFile::Release() {
  std::string().swap(m_text);
  std::vector<Entry>().swap(m_entries);
  std::vector<std::uint32_t>().swap(m_byNumber);
  m_keywordIds.clear();
  m_keywords.clear();
  std::unordered_map<long long, Parsed>().swap(m_parsed);
}

void StepFile::ForgetParsed() {
  for (auto numbered = m_parsed.begin(); numbered != m_parsed.end();) {
    numbered = numbered->second.valid ? m_parsed.erase(numbered) : std::next(numbered);
  }
}

std::vector<long long> StepFile::FindAll(const char* type) {
  return FindWhere([type](const std::string& candidate) { return candidate == type; });
}

std::vector<long long> StepFile::FindWhere(const std::function<bool(const std::string& type)>& test) {
  // Each keyword is tested once.
  std::vector<signed char> passes(m_keywords.size(), -1);
  std::vector<long long> ids;
  for (std::size_t i = 0; i < m_entries.size(); ++i) {
    const Entry& entry = m_entries[i];
    if (const std::string* keyword = KeywordOf(entry)) {
      signed char& verdict = passes[entry.keyword];
      if (verdict < 0) verdict = test(*keyword) ? 1 : 0;
      if (verdict == 1) ids.push_back(entry.id);
      continue;
    }
    const long long id = entry.id;
    const StepInstance* instance = Get(id);  // m_entries does not change
    if (!instance) continue;
    for (const StepPart& part : instance->parts) {
      if (test(part.type)) {
        ids.push_back(id);
        break;
      }
    }
  }
  return ids;
}

}  // namespace qelt_step
