#include <gtest/gtest.h>

#include <string>

#include "QELTViewerPage.h"

namespace {

struct Base64Case {
  const char* name;
  const char* input;
  const char* encoded;
};

// The three tails (no padding, two '=' and one '=') and bytes above 127,
// which a signed char would turn into negative shifts.
constexpr Base64Case kBase64Cases[] = {
    {"empty", "", ""},
    {"one byte", "f", "Zg=="},
    {"two bytes", "fo", "Zm8="},
    {"three bytes", "foo", "Zm9v"},
    {"seven bytes", "foobarz", "Zm9vYmFyeg=="},
    {"high bytes", "\xff\xfe\x80", "//6A"},
    {"glb magic", "glTF\x02", "Z2xURgI="},
};

TEST(ViewerPageTest, Base64MatchesTheStandardAlphabetAndPadding) {
  for (const Base64Case& c : kBase64Cases) {
    std::string out = "x";
    const std::string input = c.input;
    QELTViewerPage::AppendBase64(reinterpret_cast<const unsigned char*>(input.data()), input.size(), out);
    EXPECT_EQ(out, std::string("x") + c.encoded) << "case " << c.name;
  }
}

TEST(ViewerPageTest, PageHoldsTheModelAndItsDataBetweenItsParts) {
  const unsigned char glb[] = {'g', 'l', 'T', 'F'};
  // A notice that would end the data's script element, were it written as it is.
  const std::string data = R"({"notices":["</script><b>x</b>"]})";
  const std::string page = QELTViewerPage::Compose(glb, sizeof glb, data);
  if (!QELTViewerPage::IsAvailable()) {
    EXPECT_TRUE(page.empty());
    GTEST_SKIP() << "built without the viewer page";
  }
  const std::string prefix(QELTViewerPage::Prefix()), middle(QELTViewerPage::Middle()),
      suffix(QELTViewerPage::Suffix());
  EXPECT_EQ(page, prefix + "Z2xURg==" + middle + R"({"notices":["\u003c/script>\u003cb>x\u003c/b>"]})" + suffix);
  EXPECT_NE(prefix.find("<!DOCTYPE html>"), std::string::npos);
  EXPECT_EQ(prefix.substr(prefix.size() - 14), "octet-stream\">");
  EXPECT_EQ(middle.substr(middle.size() - 24), "type=\"application/json\">");
  EXPECT_EQ(QELTViewerPage::Compose(glb, sizeof glb), prefix + "Z2xURg==" + middle + "{}" + suffix);
  EXPECT_NE(suffix.find("qeltViewer"), std::string::npos);
  EXPECT_EQ(suffix.find("</script", suffix.find("<script>") + 8), suffix.rfind("</script>"));
}

}  // namespace
