// Reading a STEP file's text for the decoders: what counts as the start of a
// STEP file, a read given up between blocks, the longest string the index
// meets, and the index freed once decoded.
#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>

#include "decoder/QELTStepFile.h"
#include "decoder/QELTStepText.h"

namespace {

using qelt_step::StepFile;
using qelt_step::TextRead;

TEST(StepTextTest, BeginsAsStepAfterWhiteSpaceCommentsAndAByteOrderMark) {
  const struct {
    const char* name;
    std::string bytes;
    bool step;
  } cases[] = {
      {"the keyword", "ISO-10303-21;\nHEADER;", true},
      {"white space and a byte-order mark", "\xEF\xBB\xBF \r\n\tISO-10303-21;", true},
      {"comments", "/* made by hand */ /**/ISO-10303-21;", true},
      {"zeros", std::string(64, '\0'), false},
      {"text", "a shopping list, not a model\n", false},
      {"lower case", "iso-10303-21;", false},
      {"another part of the standard", "ISO-10303-28;", false},
      {"only white space so far", "   \n", true},
      {"a comment longer than what was read", "/* a long comment", true},
      {"empty", "", true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(qelt_step::BeginsAsStep(c.bytes.data(), c.bytes.size()), c.step) << "case " << c.name;
  }
}

class TextFile : public ::testing::Test {
 protected:
  void TearDown() override {
    std::error_code ignored;
    std::filesystem::remove(m_path, ignored);
  }
  const std::string& Write(const std::string& text) {
    std::ofstream(m_path, std::ios::binary) << text;
    return m_path;
  }
  std::string m_path =
      (std::filesystem::temp_directory_path() / ("qelt-step-text-" + std::to_string(getpid()) + ".stp")).string();
};

TEST_F(TextFile, ReadsAStepFileWholeAndOnlyTheStartOfAnyOther) {
  const std::atomic<bool> goOn{false};
  std::string text;
  std::string message;
  const std::string step = "ISO-10303-21;\nDATA;\n#1=A('x');\nENDSEC;\n";
  EXPECT_EQ(qelt_step::ReadStepText(Write(step), goOn, text, message), TextRead::kRead);
  EXPECT_EQ(text, step);
  EXPECT_EQ(qelt_step::ReadStepText(Write("PK\x03\x04 an archive"), goOn, text, message), TextRead::kNotStep);
  EXPECT_TRUE(text.empty());
  const std::atomic<bool> stop{true};
  EXPECT_EQ(qelt_step::ReadStepText(Write(step), stop, text, message), TextRead::kStopped);
  EXPECT_TRUE(text.empty());
  EXPECT_EQ(qelt_step::ReadStepText(m_path + ".missing", goOn, text, message), TextRead::kFailed);
  EXPECT_NE(message.find("cannot open"), std::string::npos) << message;
}

TEST(StepTextTest, TheIndexKeepsTheLongestStringAndEndsWhenStopped) {
  StepFile file;
  std::string message;
  ASSERT_TRUE(file.Index("HEADER;FILE_NAME('header');ENDSEC;DATA;#1=A('ab');#2=B('it''s',(#1));"
                         "#3=C('x', 'six chars');ENDSEC;",
                         message))
      << message;
  EXPECT_EQ(file.Longest().id, 3);
  EXPECT_EQ(file.Longest().length, 9u);
  ASSERT_TRUE(file.Index("HEADER;FILE_NAME('a header name');ENDSEC;DATA;#7=A('it''s');", message));
  EXPECT_EQ(file.Longest().id, 0) << "the header's string is longest";
  EXPECT_EQ(file.Longest().length, 13u);

  std::string many = "DATA;";
  for (int i = 1; i <= 10000; ++i) many += "#" + std::to_string(i) + "=A(1);";
  const std::atomic<bool> stop{true};
  EXPECT_FALSE(file.Index(many, message, &stop));
  EXPECT_NE(message.find("given up"), std::string::npos) << message;
}

TEST(StepTextTest, ReleaseFreesTheIndexAndKeepsWarningsAndTheLongestString) {
  StepFile file;
  std::string message;
  ASSERT_TRUE(file.Index("DATA;#1=A('abc');#2=B(;", message)) << message;
  EXPECT_EQ(file.Get(2), nullptr);  // malformed: a warning
  ASSERT_NE(file.Get(1), nullptr);
  file.Release();
  EXPECT_EQ(file.Get(1), nullptr);
  EXPECT_TRUE(file.Ids().empty());
  EXPECT_TRUE(file.FindAll("A").empty());
  EXPECT_EQ(file.Warnings().size(), 1u);
  EXPECT_EQ(file.Longest().length, 3u);
}

}  // namespace
