#ifndef QELT_IO_TEXT_H
#define QELT_IO_TEXT_H

// Text every reader and writer handles alike: file extensions, and the
// model's strings (UTF-16) against the UTF-8 that files and JSON carry. The
// conversions lose nothing valid: a lone surrogate or a malformed byte
// sequence becomes U+FFFD (one per byte of the sequence), and a zero code
// point is dropped (the model's strings end at the first zero unit).

#include <cstdarg>
#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

#include "QELTBase.h"

namespace qelt_io {

// printf-style formatting into a string as long as the result needs: short
// results (most numbers and SVG elements) take no allocation beyond the
// string's own. A format that vsnprintf refuses gives the empty string.
inline std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
inline std::string Format(const char* format, ...) {
  char buffer[256];
  va_list arguments;
  va_start(arguments, format);
  va_list again;
  va_copy(again, arguments);
  const int needed = std::vsnprintf(buffer, sizeof buffer, format, arguments);
  va_end(arguments);
  std::string result;
  if (needed >= 0 && static_cast<std::size_t>(needed) < sizeof buffer) {
    result.assign(buffer, static_cast<std::size_t>(needed));
  } else if (needed >= 0) {
    result.resize(static_cast<std::size_t>(needed));
    std::vsnprintf(&result[0], result.size() + 1, format, again);
  }
  va_end(again);
  return result;
}

// Appends one code point as UTF-8; a value beyond U+10FFFF appends nothing.
// A surrogate value is encoded as given: ToUtf8 pairs or replaces them first.
inline void AppendUtf8(unsigned long code, std::string& out) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x110000) {
    out += static_cast<char>(0xF0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

namespace text_detail {

constexpr unsigned long kReplacement = 0xFFFD;

inline bool IsHighSurrogate(unsigned long unit) { return unit >= 0xD800 && unit < 0xDC00; }
inline bool IsLowSurrogate(unsigned long unit) { return unit >= 0xDC00 && unit < 0xE000; }

// Decodes one UTF-8 sequence at text[i], advancing i; kReplacement for a
// malformed, overlong or surrogate sequence (one byte consumed).
inline unsigned long DecodeUtf8(const std::string& text, size_t& i) {
  const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char lead = byte(i);
  int length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
  if (length == 0 || i + length > text.size()) {
    ++i;
    return kReplacement;
  }
  unsigned long code = length == 1 ? lead : lead & (0x7F >> length);
  for (int k = 1; k < length; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) {
      ++i;
      return kReplacement;
    }
    code = (code << 6) | (byte(i + k) & 0x3F);
  }
  static const unsigned long kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
  if (code < kSmallest[length] || code > 0x10FFFF || (code >= 0xD800 && code < 0xE000)) {
    ++i;
    return kReplacement;
  }
  i += length;
  return code;
}

}  // namespace text_detail

// The model string as UTF-8.
inline std::string ToUtf8(const QELTString& text) {
  std::vector<char16_t> units(static_cast<size_t>(text.length()) + 1);
  text.convertToWideCharacter(units.data(), static_cast<int>(units.size()));
  std::string out;
  out.reserve(units.size());
  for (size_t i = 0; units[i] != 0; ++i) {
    unsigned long code = units[i];
    if (text_detail::IsHighSurrogate(code) && text_detail::IsLowSurrogate(units[i + 1])) {
      code = 0x10000 + ((code - 0xD800) << 10) + (units[i + 1] - 0xDC00);
      ++i;
    } else if (text_detail::IsHighSurrogate(code) || text_detail::IsLowSurrogate(code)) {
      code = text_detail::kReplacement;
    }
    AppendUtf8(code, out);
  }
  return out;
}

// UTF-8 as a model string.
inline QELTString FromUtf8(const std::string& text) {
  std::u16string units;
  units.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    const unsigned long code = text_detail::DecodeUtf8(text, i);
    if (code == 0) {
      continue;  // the model's strings end at the first zero unit
    }
    if (code >= 0x10000) {
      units += static_cast<char16_t>(0xD800 + ((code - 0x10000) >> 10));
      units += static_cast<char16_t>(0xDC00 + ((code - 0x10000) & 0x3FF));
    } else {
      units += static_cast<char16_t>(code);
    }
  }
  return QELTString(units.c_str());
}

// The extension of a file name in ASCII lower case without the dot
// ("part.STEP" -> "step"); empty when the last path component has none.
inline std::string LowerExtension(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  const size_t dot = path.find_last_of('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) {
    return "";
  }
  std::string extension = path.substr(dot + 1);
  for (char& c : extension) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return extension;
}

// The last component of a path ("out/part.glb" -> "part.glb"); the path
// itself when it holds no '/'.
inline std::string FileName(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace qelt_io

#endif  // QELT_IO_TEXT_H
