#ifndef QELT_TESTS_TEST_SUPPORT_H
#define QELT_TESTS_TEST_SUPPORT_H

// Shared helpers for the test binaries: readable failure output for results
// and strings, and a subclass that counts its own destruction.

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <utility>

#include "QELTBase.h"

// True in a build under AddressSanitizer (GCC and Clang spell the test differently).
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif
#else
constexpr bool kAddressSanitizer = false;
#endif

inline void PrintTo(const QELTResult& result, std::ostream* os) {
  *os << "QELTResult(0x" << std::hex << static_cast<long>(result) << std::dec << ")";
}

// ASCII rendering of a string for failure messages; other units print as \uXXXX.
inline std::string ToAscii(const QELTString& text) {
  std::string out;
  const char16_t* units = text.GetData();
  for (int i = 0; i < text.length(); ++i) {
    const char16_t unit = units[i];
    if (unit >= 0x20 && unit < 0x7f) {
      out += static_cast<char>(unit);
    } else {
      static const char kHex[] = "0123456789abcdef";
      out += "\\u";
      for (int shift = 12; shift >= 0; shift -= 4) out += kHex[(unit >> shift) & 0xf];
    }
  }
  return out;
}

inline void PrintTo(const QELTString& text, std::ostream* os) { *os << '"' << ToAscii(text) << '"'; }

inline bool operator==(const QELTString& a, const QELTString& b) { return a.equals(b); }

// Wraps an implementation class and counts how often objects of it are
// destroyed, so tests can prove "destroyed exactly once".
//
//   int destroyed = 0;
//   auto* color = new Counted<QELTDefaultVisualizationColor>(&destroyed);
template <typename Base>
class Counted : public Base {
 public:
  template <typename... Args>
  explicit Counted(int* destroyed, Args&&... args) : Base(std::forward<Args>(args)...), m_destroyed(destroyed) {}
  ~Counted() override { ++*m_destroyed; }

 private:
  int* m_destroyed;
};

#endif  // QELT_TESTS_TEST_SUPPORT_H
