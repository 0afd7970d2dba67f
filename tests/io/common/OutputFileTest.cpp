// Whole-or-nothing output: a pending file is invisible until committed, and
// whatever stops the process leaves the folder as it was. Every case runs on
// both roads: the unnamed file (where the file system has it) and the hidden
// name that the process removes itself.

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "QELTOutputFile.h"

namespace {

namespace fs = std::filesystem;
using qelt_io::PendingFile;

// A file that is missing reads as an empty string, so the tests pair this with Listing() or
// exists() where absence matters.
std::string Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Replaces what was there. The temporary stream is closed at the end of the statement, so the
// content is in the file when this returns.
void Put(const std::string& path, const std::string& content) { std::ofstream(path, std::ios::binary) << content; }

// Hidden names are listed too, which is how a leftover temporary shows up. Sorted, because the
// directory iterator promises no order; subfolders appear by name and are not entered.
std::vector<std::string> Listing(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Bytes that tell writers apart: `seed` repeated to `size`.
std::string Bytes(char seed, std::size_t size) { return std::string(size, seed); }

// kNamed forces the hidden name. kUnnamed only leaves the choice open, so a file may still turn
// out named where the file system offers nothing else.
enum class Road { kUnnamed, kNamed };

// Gives each test an empty folder of its own and sets the road before any file is opened. Since
// the folder starts empty, tests can compare its whole listing and so notice stray files.
class OutputFileTest : public testing::TestWithParam<Road> {
 protected:
  void SetUp() override {
    qelt_io::output_testing::ForceNamedTemporaries(GetParam() == Road::kNamed);
    std::string name = testing::UnitTest::GetInstance()->current_test_info()->name();
    // The name of a parameterized test holds a slash, as in "SomeTest/Unnamed", which would
    // otherwise become a subfolder.
    std::replace(name.begin(), name.end(), '/', '-');
    // The process id keeps test runs going on at the same time out of each other's folders.
    m_dir = testing::TempDir() + "qelt-output-" + std::to_string(getpid()) + "-" + name;
    fs::remove_all(m_dir);
    fs::create_directories(m_dir);
  }
  void TearDown() override {
    // The switch outlives the fixture, so it is put back for whatever test runs next.
    qelt_io::output_testing::ForceNamedTemporaries(false);
    fs::remove_all(m_dir);
  }
  std::string In(const std::string& name) const { return m_dir + "/" + name; }
  const std::string& Dir() const { return m_dir; }

  // A pending file on the road under test, checked to be on it.
  void OpenOnRoad(PendingFile& file, const std::string& path) {
    // ASSERT and GTEST_SKIP return from this function only. A caller has to check
    // HasFatalFailure() and IsSkipped() afterwards, or it goes on with a file that is not open or
    // is on the other road.
    std::string error;
    ASSERT_TRUE(file.Open(path, error)) << error;
    if (GetParam() == Road::kNamed) {
      ASSERT_TRUE(file.IsNamed());
    } else if (file.IsNamed()) {
      GTEST_SKIP() << "this file system has no unnamed files";
    }
  }

 private:
  std::string m_dir;
};

INSTANTIATE_TEST_SUITE_P(Roads, OutputFileTest, testing::Values(Road::kUnnamed, Road::kNamed),
                         [](const testing::TestParamInfo<Road>& info) {
                           return info.param == Road::kNamed ? "HiddenName" : "Unnamed";
                         });

TEST_P(OutputFileTest, ACommitPutsTheWholeFileThereAndNothingElse) {
  struct Case {
    const char* name;
    std::string file;
  };
  const Case cases[] = {
      {"short", "out.glb"},
      {"250 characters", std::string(246, 'n') + ".glb"},
      {"255 characters, the most a name may have", std::string(251, 'm') + ".glb"},
      {"spaces and a leading dot", ". part #2.gltf"},
  };
  for (const Case& c : cases) {
    PendingFile file;
    OpenOnRoad(file, In(c.file));
    if (HasFatalFailure() || IsSkipped()) return;
    std::string error;
    ASSERT_TRUE(file.Write("first ", 6, error)) << c.name << ": " << error;
    ASSERT_TRUE(file.Write(Bytes('x', 1 << 20), error)) << c.name << ": " << error;
    // Until the commit the final name does not exist; a hidden temporary is
    // short whatever the final name is.
    for (const std::string& name : Listing(Dir())) {
      EXPECT_NE(name, c.file) << c.name;
      EXPECT_LT(name.size(), 40u) << c.name << ": " << name;
    }
    ASSERT_TRUE(file.Commit(error)) << c.name << ": " << error;
    EXPECT_EQ(Listing(Dir()), std::vector<std::string>{c.file}) << c.name;
    EXPECT_EQ(Read(In(c.file)), "first " + Bytes('x', 1 << 20)) << c.name;
    fs::remove(In(c.file));
  }
}

TEST_P(OutputFileTest, AFileNotCommittedLeavesTheOldContent) {
  const std::string path = In("part.glb");
  // "destroyed" has no branch below: the file simply goes out of scope while pending, and its
  // destructor has to drop the content.
  const char* ways[] = {"discarded", "destroyed", "commit refused", "opened again"};
  for (const char* way : ways) {
    Put(path, "old");
    {
      PendingFile file;
      OpenOnRoad(file, path);
      if (HasFatalFailure() || IsSkipped()) return;
      std::string error;
      ASSERT_TRUE(file.Write("new content", 11, error)) << error;
      if (std::strcmp(way, "discarded") == 0) {
        file.Discard();
        // A second discard must do no harm.
        file.Discard();
      } else if (std::strcmp(way, "commit refused") == 0) {
        fs::remove(path);
        // A rename cannot replace a folder that has entries, so this makes the commit fail after a
        // successful open and write.
        fs::create_directories(path + "/inside");  // the path became a folder that is not empty
        EXPECT_FALSE(file.Commit(error));
        EXPECT_NE(error.find(path), std::string::npos) << error;
        fs::remove_all(path);
        Put(path, "old");
      } else if (std::strcmp(way, "opened again") == 0) {
        // Opening again while a file is pending gives up the first one. The discard then drops the
        // second, so neither part.glb changes nor other.glb appears.
        OpenOnRoad(file, In("other.glb"));
        file.Discard();
      }
    }
    EXPECT_EQ(Read(path), "old") << way;
    EXPECT_EQ(Listing(Dir()), std::vector<std::string>{"part.glb"}) << way;
  }
}

// The reason must already come from Open(). After a refused open the object stays closed, and
// Write() and Commit() return false instead of acting on a file that is not there.
TEST_P(OutputFileTest, PathsThatCannotBeWrittenAreRefusedWithTheReason) {
  fs::create_directories(In("a-folder.glb"));
  struct Case {
    const char* name;
    std::string path;
    const char* reason;
  };
  std::vector<Case> cases = {
      {"empty path", "", "empty path"},
      {"path is a folder", In("a-folder.glb"), "it is a folder"},
      {"missing folder", In("missing/out.glb"), "No such file"},
  };
  if (geteuid() != 0) {  // root writes anywhere
    fs::create_directories(In("locked"));
    // Read and enter, but no write: nothing can be created inside.
    chmod(In("locked").c_str(), 0555);
    cases.push_back({"folder without write permission", In("locked/out.glb"), "Permission denied"});
  }
  for (const Case& c : cases) {
    PendingFile file;
    std::string error;
    EXPECT_FALSE(file.Open(c.path, error)) << c.name;
    EXPECT_FALSE(file.IsOpen()) << c.name;
    EXPECT_NE(error.find(c.reason), std::string::npos) << c.name << ": " << error;
    EXPECT_FALSE(file.Write("x", 1, error)) << c.name;
    EXPECT_FALSE(file.Commit(error)) << c.name;
  }
  // For root the folder was never made; the call then fails and its result is ignored.
  chmod(In("locked").c_str(), 0755);
  const std::vector<std::string> before =
      geteuid() != 0 ? std::vector<std::string>{"a-folder.glb", "locked"} : std::vector<std::string>{"a-folder.glb"};
  EXPECT_EQ(Listing(Dir()), before);
  EXPECT_TRUE(fs::is_empty(In("a-folder.glb")));
}

// A child process that holds a pending file of 8 MB when it is stopped.
pid_t StartWriterAndWait(const std::string& path) {
  // The pipe tells the parent when the 8 MB are written, so the signal arrives while the file is
  // surely pending and not before it is opened.
  int ready[2];
  if (pipe(ready) != 0) return -1;
  const pid_t pid = fork();
  if (pid == 0) {
    close(ready[0]);
    PendingFile file;
    std::string error;
    // _exit skips destructors and exit handlers, so the child never runs the parent's test
    // framework to its end.
    if (!file.Open(path, error) || !file.Write(Bytes('z', 8 << 20), error)) _exit(3);
    if (write(ready[1], "r", 1) != 1) _exit(4);
    // Never returns, so the destructor of the pending file cannot do the cleaning up; only the
    // signal's handling or the system can.
    for (;;) pause();
  }
  // The parent must close its own copy of the write end. Otherwise, if the child exits early,
  // read() would wait forever instead of returning 0, which becomes -1 here.
  close(ready[1]);
  char byte = 0;
  const bool started = read(ready[0], &byte, 1) == 1;
  close(ready[0]);
  return started ? pid : -1;
}

TEST_P(OutputFileTest, ASignalThatEndsTheProcessDuringTheWriteLeavesNothing) {
  std::vector<int> signals = {SIGINT, SIGTERM, SIGHUP};
  // SIGKILL cannot be caught, so a hidden name would stay behind. It is tried only if a probe
  // shows that this folder really gives unnamed files; the probe is gone again before the listings
  // are compared.
  if (GetParam() == Road::kUnnamed) {
    PendingFile probe;
    std::string error;
    if (probe.Open(In("probe"), error) && !probe.IsNamed()) {
      signals.push_back(SIGKILL);  // only an unnamed file survives nothing being run
    }
  }
  for (int signal : signals) {
    Put(In("model.glb"), "old");
    const pid_t pid = StartWriterAndWait(In("model.glb"));
    ASSERT_GT(pid, 0) << strsignal(signal);
    ASSERT_EQ(kill(pid, signal), 0);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    // The process still ends by the signal, as the shell expects.
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << strsignal(signal) << ": status " << status;
    EXPECT_EQ(Listing(Dir()), std::vector<std::string>{"model.glb"}) << strsignal(signal);
    EXPECT_EQ(Read(In("model.glb")), "old") << strsignal(signal);
  }
}

bool g_programSawTerm = false;
extern "C" void ProgramsOwnHandler(int) { g_programSawTerm = true; }

// The program's handler is installed first, then a file is opened. SIGTERM must reach that
// handler, the process must live on, and the file must still accept writes and a commit.
TEST_P(OutputFileTest, AProgramsOwnSignalHandlerRunsAndTheFileStaysPending) {
  struct sigaction program {};
  program.sa_handler = ProgramsOwnHandler;
  sigemptyset(&program.sa_mask);
  struct sigaction before {};
  ASSERT_EQ(sigaction(SIGTERM, &program, &before), 0);
  g_programSawTerm = false;
  {
    PendingFile file;
    OpenOnRoad(file, In("kept.glb"));
    // No early return here, unlike in the other tests: the handler saved in `before` has to be
    // restored even when the road is skipped.
    if (!HasFatalFailure() && !IsSkipped()) {
      // raise() returns only after the handler has run, so the flag can be checked at once.
      raise(SIGTERM);
      EXPECT_TRUE(g_programSawTerm);
      std::string error;
      ASSERT_TRUE(file.Write("whole", 5, error)) << error;
      ASSERT_TRUE(file.Commit(error)) << error;
      EXPECT_EQ(Read(In("kept.glb")), "whole");
    }
  }
  struct sigaction after {};
  // One call does both: it restores the handler from before the test and reports the one installed
  // until now. The inner scope has ended, so no file is pending at this point.
  sigaction(SIGTERM, &before, &after);
  EXPECT_EQ(after.sa_handler, &ProgramsOwnHandler) << "the program's handler is back when nothing is pending";
}

// The output of two files, as a .gltf and its buffer: buffer first.
struct TwoFiles {
  std::vector<PendingFile> files;
  bool Open(const std::string& bin, const std::string& gltf, std::string& error) {
    // The order in this vector is the order handed to CommitTogether(): the buffer at 0, the .gltf
    // at 1.
    files.resize(2);
    return files[0].Open(bin, error) && files[0].Write("new bin", 7, error) && files[1].Open(gltf, error) &&
           files[1].Write("new gltf", 8, error);
  }
};

// Blocking each file in turn covers both failures: with the buffer blocked the .gltf must not be
// placed, and with the .gltf blocked a buffer already placed must be undone.
TEST_P(OutputFileTest, TwoFilesAreCommittedTogetherOrNotAtAll) {
  struct Case {
    const char* name;
    bool oldFiles;        // OUT.bin and OUT.gltf were there before
    const char* blocked;  // the one that becomes a folder before the commit, or null
  };
  const Case cases[] = {
      {"both placed", false, nullptr},
      {"both replaced", true, nullptr},
      {"a blocked buffer leaves no .gltf", false, "out.bin"},
      {"a blocked buffer leaves the old pair", true, "out.bin"},
      {"a blocked .gltf takes the new buffer back", false, "out.gltf"},
      {"a blocked .gltf puts the old buffer back", true, "out.gltf"},
  };
  for (const Case& c : cases) {
    // A blocked case leaves a folder under one of the output names, so every case starts afresh.
    fs::remove_all(Dir());
    fs::create_directories(Dir());
    if (c.oldFiles) {
      Put(In("out.bin"), "old bin");
      Put(In("out.gltf"), "old gltf");
    }
    TwoFiles output;
    std::string error;
    ASSERT_TRUE(output.Open(In("out.bin"), In("out.gltf"), error)) << c.name << ": " << error;
    if (c.blocked != nullptr) {
      // Done after both files are open and written, so that only the commit can fail. The old file
      // has to go first, since a folder cannot be made over it.
      fs::remove(In(c.blocked));
      fs::create_directories(In(c.blocked) + "/inside");
    }
    const bool committed = qelt_io::CommitTogether(output.files, error);
    EXPECT_EQ(committed, c.blocked == nullptr) << c.name;
    std::vector<std::string> expected;
    if (c.blocked == nullptr) {
      EXPECT_EQ(Read(In("out.bin")), "new bin") << c.name;
      EXPECT_EQ(Read(In("out.gltf")), "new gltf") << c.name;
      expected = {"out.bin", "out.gltf"};
    } else {
      EXPECT_NE(error.find(In(c.blocked)), std::string::npos) << c.name << ": " << error;
      EXPECT_TRUE(fs::is_directory(In(c.blocked))) << c.name;
      const std::string other = std::strcmp(c.blocked, "out.bin") == 0 ? "out.gltf" : "out.bin";
      if (c.oldFiles) {
        // substr(4) drops "out.", so out.bin must read "old bin" and out.gltf "old gltf", the
        // contents put there above.
        EXPECT_EQ(Read(In(other)), "old " + other.substr(4)) << c.name;
        expected = {"out.bin", "out.gltf"};
      } else {
        EXPECT_FALSE(fs::exists(In(other))) << c.name;
        expected = {c.blocked};
      }
    }
    // The exact listing also shows that no temporary and no saved copy of an old file is left.
    EXPECT_EQ(Listing(Dir()), expected) << c.name;
    // Both files are closed after a commit and after a refusal alike, so the caller has nothing to
    // discard.
    EXPECT_FALSE(output.files[0].IsOpen() || output.files[1].IsOpen()) << c.name;
  }
}

TEST_P(OutputFileTest, WritersOfOneFolderDoNotCollide) {
  // Processes, so that the hidden names of different processes meet too; each
  // writes one file of its own and one that all of them write.
  constexpr int kWriters = 6;
  constexpr std::size_t kSize = 1 << 20;
  std::vector<pid_t> writers;
  for (int i = 0; i < kWriters; ++i) {
    const pid_t pid = fork();
    if (pid == 0) {
      // Each writer has its own letter, 'a' to 'f', so the content of a file tells who wrote it.
      const std::string bytes = Bytes(static_cast<char>('a' + i), kSize);
      std::string error;
      const bool ok = qelt_io::WriteFilesWhole({{In("own-" + std::to_string(i)), bytes}}, error) &&
                      qelt_io::WriteFilesWhole({{In("shared"), bytes}}, error);
      _exit(ok ? 0 : 1);
    }
    writers.push_back(pid);
  }
  for (pid_t pid : writers) {
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
  }
  std::vector<std::string> expected = {"shared"};
  for (int i = 0; i < kWriters; ++i) {
    expected.push_back("own-" + std::to_string(i));
    EXPECT_EQ(Read(In("own-" + std::to_string(i))), Bytes(static_cast<char>('a' + i), kSize)) << i;
  }
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(Listing(Dir()), expected);
  // Which writer comes last is not fixed, so the first byte names the winner and the remaining
  // bytes must match it. A mix of two writers would fail. The size is asserted first, because
  // shared[0] needs a byte to read.
  const std::string shared = Read(In("shared"));
  ASSERT_EQ(shared.size(), kSize);
  EXPECT_EQ(shared, Bytes(shared[0], kSize)) << "one writer's bytes, whole";
}

}  // namespace
