#ifndef QELTVIZ_STRINGS_H
#define QELTVIZ_STRINGS_H

// Text helpers every command needs: the model's UTF-16 strings as UTF-8, and
// unit names as the tool prints them.

#include <string>
#include <vector>

#include "QELTBase.h"
#include "QELTIoConventions.h"
#include "QELTIoText.h"

namespace qeltviz {

// The string as UTF-8; a lone surrogate becomes U+FFFD.
inline std::string Utf8(const QELTString& text) { return qelt_io::ToUtf8(text); }

using qelt_io::FileName;
using qelt_io::LowerExtension;
using qelt_io::UnitName;

// The non-empty lines of a message that holds one item per line.
std::vector<std::string> SplitLines(const std::string& text);

}  // namespace qeltviz

#endif  // QELTVIZ_STRINGS_H
