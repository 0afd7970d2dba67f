#ifndef QELT_STEP_FILE_H
#define QELT_STEP_FILE_H

// A small reader of the exchange-structure text of a STEP file, for the
// instances Open CASCADE keeps without their parameters. One scan indexes
// every instance "#N = ...;" by its number; an instance is parsed the first
// time it is asked for. Malformed instances are answered as absent and named
// in the warnings, never thrown.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace qelt_step {

// One parameter value. Lists and typed values ("LENGTH_MEASURE(1.5)") hold
// their inner values in items.
struct StepValue {
  enum class Kind { Unset, Derived, Integer, Real, String, Enumeration, Binary, Reference, List, Typed };
  Kind kind = Kind::Unset;
  double number = 0.0;       // Integer and Real
  long long reference = 0;   // Reference: the instance number
  std::string text;          // String (decoded, UTF-8), Enumeration, Binary, Typed: the type name
  std::vector<StepValue> items;

  bool IsNumber() const { return kind == Kind::Integer || kind == Kind::Real; }
  bool IsList() const { return kind == Kind::List; }
};

// One entity type of an instance with its own parameters. A simple instance
// has one part; a complex instance "(A(..) B(..))" one part per type, in the
// order of the file (alphabetical, as writers must put them).
struct StepPart {
  std::string type;
  std::vector<StepValue> params;
};

struct StepInstance {
  long long id = 0;
  std::vector<StepPart> parts;

  // The part of the given type (upper case), or null.
  const StepPart* Find(const char* type) const;
  bool Is(const char* type) const { return Find(type) != nullptr; }
};

// What every decoder of instances asks of their parameters.

// "#N", the instance's name in the file (for warnings).
inline std::string Label(long long id) { return "#" + std::to_string(id); }

// The parameter at `index`; null for a null part or an index past its end.
inline const StepValue* Param(const StepPart* part, std::size_t index) {
  return part && index < part->params.size() ? &part->params[index] : nullptr;
}
inline const StepValue* Param(const StepPart& part, std::size_t index) { return Param(&part, index); }

// The instance number a reference holds; 0 for a null value or one that is
// no reference (instance numbers start at 1).
inline long long RefOf(const StepValue* value) {
  return value && value->kind == StepValue::Kind::Reference ? value->reference : 0;
}

class StepFile {
 public:
  // Indexes the instances of a Part 21 text. Returns false with a message when
  // the text holds no instance at all; instances that cannot be delimited end
  // the index there and add a warning.
  // When `stop` is given and turns true the index ends with a message.
  bool Index(std::string text, std::string& message, const std::atomic<bool>* stop = nullptr);

  // The instance with that number, parsed on first use; null when absent or
  // malformed (a warning names it once). The pointer stays valid until
  // ForgetParsed or the end of this object.
  const StepInstance* Get(long long id);

  // Instance numbers in file order.
  std::vector<long long> Ids() const;

  // Numbers of the instances that have a part of this type, in file order.
  // Simple instances are matched on the indexed keyword without parsing them.
  std::vector<long long> FindAll(const char* type);

  // Numbers of the instances with a part whose type passes the test, in file
  // order; as FindAll, only complex instances are parsed to decide.
  std::vector<long long> FindWhere(const std::function<bool(const std::string& type)>& test);

  // Frees the instances parsed so far; they are parsed again when asked for.
  // The index, the warnings and the knowledge of which are malformed stay.
  void ForgetParsed();

  // Frees the text, the index and the parsed instances once the decoders are
  // done with them: Get finds nothing after this. The warnings and the
  // longest string stay.
  void Release();

  // The longest string literal in the indexed text, as characters between
  // its quotes (a doubled quote counts two), and the instance holding it (0
  // when outside any instance); length 0 when the text holds none.
  struct LongestString {
    long long id = 0;
    std::size_t length = 0;
  };
  LongestString Longest() const { return m_longest; }

  const std::vector<std::string>& Warnings() const { return m_warnings; }
  void Warn(std::string warning) { m_warnings.push_back(std::move(warning)); }

 private:
  // One indexed instance, in file order: 24 bytes, so that the index of a
  // large file stays a fraction of its text.
  struct Entry {
    long long id;
    std::size_t begin;       // first character after '='
    std::uint32_t length;    // characters from there to the closing ';'
    std::uint32_t keyword;   // in m_keywords; kComplex for a complex instance
  };
  static constexpr std::uint32_t kComplex = 0xFFFFFFFFu;
  struct Parsed {
    bool valid = false;
    StepInstance instance;
  };

  // Past the string literal whose opening quote is at `quote`: its closing
  // quote, or `end`. Keeps the longest one met.
  const char* SkipString(const char* quote, const char* end, long long id);
  // The number of the upper-case keyword [begin, end), added when new.
  std::uint32_t KeywordId(const char* begin, const char* end);
  // After the scan: the lookup by number, and a warning for every number
  // used again (the first instance is kept).
  void IndexNumbers(bool increasing);
  const Entry* FindEntry(long long id) const;
  const std::string* KeywordOf(const Entry& entry) const;

  std::string m_text;
  std::vector<Entry> m_entries;
  // Positions in m_entries by instance number, when the file's numbers do not
  // increase (they do in the files of every writer met so far, and a binary
  // search of m_entries serves).
  std::vector<std::uint32_t> m_byNumber;
  std::deque<std::string> m_keywords;  // a deque: the views below stay valid
  std::unordered_map<std::string_view, std::uint32_t> m_keywordIds;
  // Instances parsed so far; the malformed stay known after ForgetParsed.
  std::unordered_map<long long, Parsed> m_parsed;
  std::vector<std::string> m_warnings;
  LongestString m_longest;
};

// Parses the right-hand side of one instance (the text between '=' and ';').
// Returns false with a reason on malformed text. Nesting deeper than a fixed
// limit is refused rather than followed.
bool ParseInstanceText(const char* begin, const char* end, StepInstance& instance, std::string& reason);

}  // namespace qelt_step

#endif  // QELT_STEP_FILE_H
