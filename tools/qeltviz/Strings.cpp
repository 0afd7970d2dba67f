#include "Strings.h"

namespace qeltviz {

const char* UnitName(QELTUnit unit) {
  switch (unit) {
    case QELT_UNIT_INCH: return "in";
    case QELT_UNIT_FOOT: return "ft";
    case QELT_UNIT_METER: return "m";
    case QELT_UNIT_MILLIMETER: return "mm";
    case QELT_UNIT_CENTIMETER: return "cm";
    case QELT_UNIT_MICROMETER: return "um";
    case QELT_UNIT_KILOMETER: return "km";
    case QELT_UNIT_MIL: return "mil";
    case QELT_UNIT_YARD: return "yd";
    case QELT_UNIT_MILE: return "mi";
    default: return "none";
  }
}

std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    if (end > start) lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

}  // namespace qeltviz
