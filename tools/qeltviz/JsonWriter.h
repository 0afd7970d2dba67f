#ifndef QELTVIZ_JSON_WRITER_H
#define QELTVIZ_JSON_WRITER_H

// Builds JSON text in a string, one value at a time. The writer places the
// commas; the caller opens and closes objects and arrays in order. Numbers
// that are not finite are written as null (JSON has no NaN or infinity).

#include <string>

namespace qeltviz {

class JsonWriter {
 public:
  void BeginObject() { Open('{'); }
  void EndObject() { Close('}'); }
  void BeginArray() { Open('['); }
  void EndArray() { Close(']'); }

  // The key of the next value inside an object.
  void Key(const std::string& key);

  void String(const std::string& utf8);
  void Number(double value);
  void Integer(long long value);
  void Bool(bool value);
  void Null();
  // A complete value written by another JsonWriter.
  void Embed(const std::string& json);
  // [x, y, z]
  void Triple(const float* xyz);

  const std::string& Text() const { return m_text; }

 private:
  void Open(char bracket);
  void Close(char bracket);
  void BeforeValue();
  void AppendEscaped(const std::string& utf8);

  std::string m_text;
  bool m_needComma = false;
  bool m_afterKey = false;
};

}  // namespace qeltviz

#endif  // QELTVIZ_JSON_WRITER_H
