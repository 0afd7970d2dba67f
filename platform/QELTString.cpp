/*
 * Keeps text in a std::u16string behind int lengths, turning null arrays, bad indices and
 * out-of-range slices into empty results.
 */
#include "QELTString.h"

#include <algorithm>

QELTString::QELTString(const char16_t* text, int length) {
  if (text && length > 0) m_units.assign(text, static_cast<size_t>(length));
}

// Keeps only the low 16 bits of the code, so 0x10041 becomes the single unit 0x0041.
QELTString::QELTString(int code) : m_units(1, static_cast<char16_t>(code)) {}

QELTString::~QELTString() = default;

int QELTString::length() const { return static_cast<int>(m_units.size()); }

bool QELTString::equals(const QELTString& other) const { return m_units == other.m_units; }

void QELTString::convertToWideCharacter(char16_t* buffer, int capacity) const {
  if (!buffer || capacity <= 0) return;
  // One unit is kept back for the terminator: capacity 4 turns "abcdef" into "abc" and a 0.
  const size_t copied = std::min(m_units.size(), static_cast<size_t>(capacity - 1));
  m_units.copy(buffer, copied);
  buffer[copied] = 0;
}

const char16_t* QELTString::GetData() const { return m_units.c_str(); }

char16_t QELTString::GetAt(int index) const {
  return index >= 0 && index < length() ? m_units[static_cast<size_t>(index)] : char16_t(0);
}

QELTString& QELTString::Append(const QELTString& other) {
  m_units += other.m_units;
  return *this;
}

QELTString QELTString::Substring(int start, int count) const {
  const int size = length();
  // Units before the start are taken off the count: (-2, 5) on "abcdef" becomes (0, 3), which
  // gives "abc".
  if (start < 0) {
    count += start;
    start = 0;
  }
  if (start >= size || count <= 0) return QELTString();
  if (count > size - start) count = size - start;
  return QELTString(m_units.data() + start, count);
}
