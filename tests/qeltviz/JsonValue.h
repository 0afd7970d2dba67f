/*
 * Reads JSON text by recursive descent into a tree of JsonValue nodes. Parse reads one value;
 * Value looks at its first character and hands over to the routine for that kind, and Array and
 * Object call Value again for their contents. The routines share one cursor, m_at, which only
 * moves forward. Neither the cursor nor the target is reset, so use a new parser and a fresh
 * JsonValue for each text, and ignore the value if Parse fails, since it may be partly filled.
 */
#ifndef QELTVIZ_TESTS_JSON_VALUE_H
#define QELTVIZ_TESTS_JSON_VALUE_H

// A small JSON reader for the tool's tests: enough to check the shape and the
// values of what `qeltviz info --json` prints. Parse() returns false on any
// syntax error, so malformed output fails the test that reads it.

#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

// kind tells which of the other fields has meaning; the rest keep their defaults.
struct JsonValue {
  enum Kind { kNull, kBool, kNumber, kString, kArray, kObject } kind = kNull;
  bool boolean = false;
  double number = 0;
  std::string string;
  std::vector<JsonValue> items;
  // A vector and not a map, so tests can compare the order of keys. Duplicate keys are all kept,
  // and lookup finds the first.
  std::vector<std::pair<std::string, JsonValue>> members;  // in the order written

  const JsonValue& operator[](const std::string& key) const {
    for (const auto& member : members) {
      if (member.first == key) return member.second;
    }
    // A missing key yields a shared null value, so chained lookups go on without a crash. It looks
    // the same as a written null; use Has or Keys to tell them apart.
    static const JsonValue missing;
    return missing;
  }
  // Throws std::out_of_range past the end, and also on a value that is not an array, because its
  // items are empty.
  const JsonValue& operator[](size_t i) const { return items.at(i); }
  bool Has(const std::string& key) const {
    for (const auto& member : members) {
      if (member.first == key) return true;
    }
    return false;
  }
  std::vector<std::string> Keys() const {
    std::vector<std::string> keys;
    for (const auto& member : members) keys.push_back(member.first);
    return keys;
  }
};

class JsonParser {
 public:
  explicit JsonParser(const std::string& text) : m_text(text) {}

  bool Parse(JsonValue& value) {
    if (!Value(value)) return false;
    SkipSpace();
    // Only white space may follow the value: "{} x" is refused.
    return m_at == m_text.size();
  }

 private:
  void SkipSpace() {
    while (m_at < m_text.size() &&
           (m_text[m_at] == ' ' || m_text[m_at] == '\n' || m_text[m_at] == '\t' || m_text[m_at] == '\r')) {
      ++m_at;
    }
  }
  // The cursor moves only on a match, so Value can try one word after another.
  bool Literal(const char* word) {
    const std::string w(word);
    if (m_text.compare(m_at, w.size(), w) != 0) return false;
    m_at += w.size();
    return true;
  }
  bool String(std::string& out) {
    if (m_text[m_at] != '"') return false;
    for (++m_at; m_at < m_text.size(); ++m_at) {
      const char c = m_text[m_at];
      if (c == '"') {
        ++m_at;
        return true;
      }
      // Without the cast, a UTF-8 byte such as 0xE2 would be negative where char is signed and be
      // refused as a control character.
      if (static_cast<unsigned char>(c) < 0x20) return false;
      if (c != '\\') {
        out += c;
        continue;
      }
      if (++m_at >= m_text.size()) return false;
      switch (m_text[m_at]) {
        case '"': out += '"'; break;
        case '\\': out += '\\'; break;
        case '/': out += '/'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        case 'b': out += '\b'; break;
        case 'f': out += '\f'; break;
        case 'u': {
          // The cursor is on the 'u', so the fourth digit is at m_at + 4 and must lie inside the
          // text.
          if (m_at + 4 >= m_text.size()) return false;
          const long code = std::strtol(m_text.substr(m_at + 1, 4).c_str(), nullptr, 16);
          if (code >= 0x80) return false;  // the tool escapes control characters only
          out += static_cast<char>(code);
          // Stops on the last digit; the loop's own increment steps past it.
          m_at += 4;
          break;
        }
        default: return false;
      }
    }
    return false;
  }
  bool Value(JsonValue& value) {
    SkipSpace();
    if (m_at >= m_text.size()) return false;
    const char c = m_text[m_at];
    if (c == '{') return Object(value);
    if (c == '[') return Array(value);
    if (c == '"') {
      value.kind = JsonValue::kString;
      return String(value.string);
    }
    if (Literal("null")) return value.kind = JsonValue::kNull, true;
    if (Literal("true")) return value.kind = JsonValue::kBool, value.boolean = true, true;
    if (Literal("false")) return value.kind = JsonValue::kBool, value.boolean = false, true;
    const char* start = m_text.c_str() + m_at;
    char* end = nullptr;
    value.number = std::strtod(start, &end);
    if (end == start) return false;
    value.kind = JsonValue::kNumber;
    m_at += static_cast<size_t>(end - start);
    return true;
  }
  bool Array(JsonValue& value) {
    value.kind = JsonValue::kArray;
    ++m_at;
    SkipSpace();
    // The empty array needs its own check, because the loop below demands a value first. For the
    // same reason "[1,]" is refused.
    if (m_at < m_text.size() && m_text[m_at] == ']') return ++m_at, true;
    for (;;) {
      value.items.emplace_back();
      if (!Value(value.items.back())) return false;
      SkipSpace();
      if (m_at >= m_text.size()) return false;
      if (m_text[m_at] == ']') return ++m_at, true;
      if (m_text[m_at++] != ',') return false;
    }
  }
  bool Object(JsonValue& value) {
    value.kind = JsonValue::kObject;
    ++m_at;
    SkipSpace();
    if (m_at < m_text.size() && m_text[m_at] == '}') return ++m_at, true;
    for (;;) {
      SkipSpace();
      std::string key;
      // String reads the character at the cursor without checking the bounds, so the check has to
      // come first.
      if (m_at >= m_text.size() || !String(key)) return false;
      SkipSpace();
      if (m_at >= m_text.size() || m_text[m_at++] != ':') return false;
      value.members.emplace_back(key, JsonValue());
      // Filled in place. Nested objects append to their own members, so this reference stays valid
      // during the call.
      if (!Value(value.members.back().second)) return false;
      SkipSpace();
      if (m_at >= m_text.size()) return false;
      if (m_text[m_at] == '}') return ++m_at, true;
      if (m_text[m_at++] != ',') return false;
    }
  }

  // A reference, not a copy: the text must outlive the parser.
  const std::string& m_text;
  size_t m_at = 0;
};

#endif  // QELTVIZ_TESTS_JSON_VALUE_H
