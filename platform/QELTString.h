#ifndef QELT_STRING_H
#define QELT_STRING_H

#include <string>

#include "QELTBaseExport.h"

// A string of UTF-16 code units.
class QELT_BASE_API QELTString {
 public:
  // The constructors, the copy and the assignment are inline: a model copies names and
  // identifiers into millions of objects, and most of them fit in the string's own buffer.
  QELTString() = default;
  // Copies a zero-terminated array; null gives the empty string.
  QELTString(const char16_t* text) {
    if (text) m_units = text;
  }
  // Copies `length` units of `text` (which may hold zeros); null or a
  // non-positive length gives the empty string.
  QELTString(const char16_t* text, int length);
  // One character with the given code unit.
  explicit QELTString(int code);
  QELTString(const QELTString& other) = default;
  QELTString& operator=(const QELTString& other) = default;
  virtual ~QELTString();

  int length() const;
  bool equals(const QELTString& other) const;
  // Copies at most capacity - 1 units into `buffer` and always terminates it
  // with 0 when capacity > 0. Does nothing for a null buffer.
  void convertToWideCharacter(char16_t* buffer, int capacity) const;

  // The units, zero-terminated; valid until the string is next modified.
  const char16_t* GetData() const;
  // The unit at `index`, or 0 outside [0, length()).
  char16_t GetAt(int index) const;
  // Appends the units of another string.
  QELTString& Append(const QELTString& other);
  // The units in [start, start + count), clamped to the string.
  QELTString Substring(int start, int count) const;

 private:
  std::u16string m_units;
};

#endif  // QELT_STRING_H
