#include "QELTViewerPage.h"

void QELTViewerPage::AppendBase64(const unsigned char* data, std::size_t size, std::string& out) {
  static constexpr char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  out.reserve(out.size() + (size + 2) / 3 * 4);
  std::size_t i = 0;
  for (; i + 3 <= size; i += 3) {
    const unsigned value = (data[i] << 16) | (data[i + 1] << 8) | data[i + 2];
    out += kDigits[(value >> 18) & 63];
    out += kDigits[(value >> 12) & 63];
    out += kDigits[(value >> 6) & 63];
    out += kDigits[value & 63];
  }
  if (i < size) {
    const bool two = i + 1 < size;
    const unsigned value = (data[i] << 16) | (two ? data[i + 1] << 8 : 0);
    out += kDigits[(value >> 18) & 63];
    out += kDigits[(value >> 12) & 63];
    out += two ? kDigits[(value >> 6) & 63] : '=';
    out += '=';
  }
}

std::string QELTViewerPage::Compose(const unsigned char* glb, std::size_t size, const std::string& data) {
  std::string page;
  if (!IsAvailable()) {
    return page;
  }
  const std::string_view prefix = Prefix(), middle = Middle(), suffix = Suffix();
  page.reserve(prefix.size() + (size + 2) / 3 * 4 + middle.size() + data.size() + suffix.size());
  page.append(prefix);
  AppendBase64(glb, size, page);
  page.append(middle);
  for (char c : data) {
    if (c == '<') {
      page += "\\u003c";
    } else {
      page += c;
    }
  }
  page.append(suffix);
  return page;
}
