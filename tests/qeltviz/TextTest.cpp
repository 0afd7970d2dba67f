// UTF-8 <-> model strings: characters outside the BMP survive both ways, and
// malformed input of either side becomes U+FFFD instead of garbage.

#include <gtest/gtest.h>

#include <string>

#include "QELTIoText.h"
#include "Strings.h"

namespace {

TEST(IoTextTest, ConvertsBothWaysAndReplacesMalformedInput) {
  struct Case {
    const char* name;
    std::u16string model;
    std::string utf8;
  };
  const Case both[] = {
      {"ascii", u"Root", "Root"},
      {"two-byte and three-byte", u"\u00e9\u25C6\u2300", "\u00e9\u25C6\u2300"},
      {"outside the BMP", u"\U0001F600x", "\U0001F600x"},
      {"empty", u"", ""},
  };
  for (const Case& c : both) {
    EXPECT_EQ(qelt_io::ToUtf8(QELTString(c.model.c_str())), c.utf8) << "case " << c.name;
    const QELTString back = qelt_io::FromUtf8(c.utf8);
    EXPECT_EQ(std::u16string(back.GetData(), static_cast<size_t>(back.length())), c.model) << "case " << c.name;
  }
  const std::u16string loneSurrogate = {u'a', char16_t(0xD800), u'b'};
  EXPECT_EQ(qelt_io::ToUtf8(QELTString(loneSurrogate.c_str())), "a\uFFFDb");
  const Case malformed[] = {
      {"cut sequence", u"a\uFFFD\uFFFD", "a\xE2\x97"},
      {"stray continuation byte", u"\uFFFDa", "\x80" "a"},
      {"overlong slash", u"\uFFFD\uFFFD", "\xC0\xAF"},
      {"encoded surrogate", u"\uFFFD\uFFFD\uFFFD", "\xED\xA0\x80"},
  };
  for (const Case& c : malformed) {
    const QELTString back = qelt_io::FromUtf8(c.utf8);
    EXPECT_EQ(std::u16string(back.GetData(), static_cast<size_t>(back.length())), c.model) << "case " << c.name;
  }
}

// Names from a file reach the terminal with their control characters escaped
// as the JSON writer escapes them; printable text, multi-byte characters
// included, passes unchanged.
TEST(TerminalTextTest, EscapesControlCharactersOnly) {
  const struct {
    const char* name;
    std::string text;
    std::string printed;
  } cases[] = {
      {"plain", "Linear Size.1", "Linear Size.1"},
      {"clear screen and colour", "a\x1b[2J\x1b[31mb", "a\\u001b[2J\\u001b[31mb"},
      {"a forged line", "name\nqeltviz: forged", "name\\nqeltviz: forged"},
      {"carriage return and tab", "a\rb\tc", "a\\rb\\tc"},
      {"bell, NUL and DEL", std::string("\x07\0\x7f", 3), "\\u0007\\u0000\\u007f"},
      {"C1 control sequence introducer", "a\xc2\x9b" "2J", "a\\u009b2J"},
      {"characters beside the C1 range", "\xc2\xa0\u00e9\u25C6\U0001F600", "\xc2\xa0\u00e9\u25C6\U0001F600"},
      {"a lead byte at the end", "a\xc2", "a\xc2"},
  };
  for (const auto& c : cases) EXPECT_EQ(qeltviz::TerminalText(c.text), c.printed) << "case " << c.name;
}

}  // namespace
