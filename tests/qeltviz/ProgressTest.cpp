// The progress line: when a run shows it, and what it writes to the terminal
// (one line rewritten in place, ended once, nothing when it is off).

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "Progress.h"

namespace {

TEST(ProgressTest, ShowsOnlyOnATerminalForLargeInputWithoutQuiet) {
  struct Case {
    const char* name;
    bool terminal;
    bool quiet;
    unsigned long long bytes;
    bool shown;
  };
  const Case cases[] = {
      {"large input on a terminal", true, false, qeltviz::kProgressMinInputBytes, true},
      {"just below the size", true, false, qeltviz::kProgressMinInputBytes - 1, false},
      {"stderr not a terminal", false, false, 1ull << 40, false},
      {"quiet", true, true, 1ull << 40, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(qeltviz::WantsProgress(c.terminal, c.quiet, c.bytes), c.shown) << "case " << c.name;
  }
}

std::string Written(std::FILE* file) {
  std::rewind(file);
  std::string text;
  for (int c = std::fgetc(file); c != EOF; c = std::fgetc(file)) {
    text += static_cast<char>(c);
  }
  return text;
}

TEST(ProgressTest, RewritesOneLineInPlaceAndEndsItOnce) {
  std::FILE* file = std::tmpfile();
  ASSERT_NE(file, nullptr);
  qeltviz::ProgressLine line(file, "part.stp");
  const QELTProgress progress = line.Callback();
  progress.Report("reading");
  progress.Report("meshing", 0.5);
  progress.Report("meshing", 0.504);  // the same whole percentage: not rewritten
  progress.Report("meshing", 1.5);    // past the end reads as done
  progress.Report("writing");         // shorter: spaces cover the rest
  line.End();
  line.End();
  EXPECT_EQ(Written(file),
            "\rqeltviz: part.stp: reading"
            "\rqeltviz: part.stp: meshing 50%"
            "\rqeltviz: part.stp: meshing 100%"
            "\rqeltviz: part.stp: writing     \n");
  std::fclose(file);
}

TEST(ProgressTest, AnOffLineGivesNoCallbackAndPrintsNothing) {
  qeltviz::ProgressLine off;
  EXPECT_EQ(off.Callback().report, nullptr);
  off.Show("reading", 0.5);
  off.End();

  std::FILE* file = std::tmpfile();
  ASSERT_NE(file, nullptr);
  qeltviz::ProgressLine line(file, "part.stp");
  line.End();  // nothing shown yet: no empty line
  EXPECT_EQ(Written(file), "");
  std::fclose(file);
}

}  // namespace
