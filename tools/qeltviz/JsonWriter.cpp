#include "JsonWriter.h"

#include <cmath>
#include <cstdio>

#include "Strings.h"

namespace qeltviz {

void JsonWriter::BeforeValue() {
  if (m_afterKey) {
    m_afterKey = false;
  } else if (m_needComma) {
    m_text += ',';
  }
  m_needComma = true;
}

void JsonWriter::Open(char bracket) {
  BeforeValue();
  m_text += bracket;
  m_needComma = false;
}

void JsonWriter::Close(char bracket) {
  m_text += bracket;
  m_needComma = true;
}

void JsonWriter::Key(const std::string& key) {
  if (m_needComma) {
    m_text += ',';
  }
  AppendEscaped(key);
  m_text += ':';
  m_needComma = false;
  m_afterKey = true;
}

void JsonWriter::String(const std::string& utf8) {
  BeforeValue();
  AppendEscaped(utf8);
}

void JsonWriter::Number(double value) {
  if (!std::isfinite(value)) {
    Null();
    return;
  }
  BeforeValue();
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.9g", value);
  m_text += buffer;
}

void JsonWriter::Integer(long long value) {
  BeforeValue();
  m_text += std::to_string(value);
}

void JsonWriter::Bool(bool value) {
  BeforeValue();
  m_text += value ? "true" : "false";
}

void JsonWriter::Null() {
  BeforeValue();
  m_text += "null";
}

void JsonWriter::Embed(const std::string& json) {
  BeforeValue();
  m_text += json;
}

void JsonWriter::Triple(const float* xyz) {
  BeginArray();
  for (int i = 0; i < 3; ++i) {
    Number(xyz[i]);
  }
  EndArray();
}

void JsonWriter::AppendEscaped(const std::string& utf8) {
  m_text += '"';
  for (char c : utf8) {
    const auto byte = static_cast<unsigned char>(c);
    switch (c) {
      case '"': m_text += "\\\""; break;
      case '\\': m_text += "\\\\"; break;
      default:
        if (byte < 0x20) {
          AppendControlEscape(byte, m_text);
        } else {
          m_text += c;
        }
    }
  }
  m_text += '"';
}

}  // namespace qeltviz
