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

// Appends the escape of control character `code` (below U+0020, U+007F, or
// U+0080 to U+009F) as JSON writes it: "\n", "\r", "\t", else "\u001b".
void AppendControlEscape(unsigned code, std::string& out);

// UTF-8 text from a file made safe to print on a terminal: its control
// characters (C0, DEL and C1) escaped as AppendControlEscape writes them, so
// that a name can neither move the cursor, colour the output nor start a line
// of its own. Every other byte passes unchanged.
std::string TerminalText(const std::string& utf8);

}  // namespace qeltviz

#endif  // QELTVIZ_STRINGS_H
