#ifndef QELT_IO_TEXT_H
#define QELT_IO_TEXT_H

// Strings of the model (UTF-16 in QELTString) as the UTF-8 that files and
// terminals want.

#include <string>
#include <vector>

#include "QELTString.h"

namespace qelt_io {

// UTF-8 of `text`. A surrogate without its partner becomes U+FFFD, so the
// result is always valid UTF-8 whatever a producer put in the string.
inline std::string ToUtf8(const QELTString& text) {
  std::vector<char16_t> units(static_cast<size_t>(text.length()) + 1);
  text.convertToWideCharacter(units.data(), static_cast<int>(units.size()));
  std::string out;
  out.reserve(units.size());
  for (size_t i = 0; units[i] != 0; ++i) {
    unsigned long code = units[i];
    if (code >= 0xD800 && code < 0xDC00 && units[i + 1] >= 0xDC00 && units[i + 1] < 0xE000) {
      code = 0x10000 + ((code - 0xD800) << 10) + (units[i + 1] - 0xDC00);
      ++i;
    } else if (code >= 0xD800 && code < 0xE000) {
      code = 0xFFFD;
    }
    if (code < 0x80) {
      out += static_cast<char>(code);
    } else if (code < 0x800) {
      out += static_cast<char>(0xC0 | (code >> 6));
      out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
      out += static_cast<char>(0xE0 | (code >> 12));
      out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (code >> 18));
      out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (code & 0x3F));
    }
  }
  return out;
}

}  // namespace qelt_io

#endif  // QELT_IO_TEXT_H
