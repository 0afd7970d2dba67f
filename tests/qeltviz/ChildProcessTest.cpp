// The child-process runner: every way a child can end is told apart, the step
// it was in is known, and a hanging child is killed at the time limit.

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <new>
#include <vector>

#include "ChildProcess.h"
#include "support/TestSupport.h"

namespace {

using qeltviz::ChildEnd;
using qeltviz::ChildLimits;
using qeltviz::ChildOutcome;
using qeltviz::RunInChild;
using qeltviz::StepReporter;

// Half a second keeps the hanging-child test short. Tests that need more time or a memory limit
// change their own copy.
ChildLimits ShortLimits() {
  ChildLimits limits;
  limits.timeoutSeconds = 0.5;
  limits.maxMemoryBytes = 0;
  return limits;
}

// Ends the process by the signal with its default action (a sanitizer's
// handler would otherwise turn it into an exit status).
[[noreturn]] void DieBy(int signal) {
  ::signal(signal, SIG_DFL);
  raise(signal);
  // Reached only if raise returns, for instance because the signal is blocked. The function must
  // not return, and 99 matches no exit code in the table below.
  _exit(99);
}

TEST(ChildProcessTest, TellsEveryEndApart) {
  // One way to end and the outcome expected for it. Whichever of exitCode and signal does not
  // apply is 0, and lastStep is empty if the child reported no step.
  struct Case {
    const char* name;
    // A plain function pointer, so the lambdas in the table must not capture anything.
    int (*work)(const StepReporter&);
    ChildEnd end;
    int exitCode;
    int signal;
    const char* lastStep;
  };
  const Case cases[] = {
      {"returns done", [](const StepReporter&) { return 0; }, ChildEnd::kExited, 0, 0, ""},
      {"returns a failure code",
       [](const StepReporter& r) {
         r.Step("read");
         return 2;
       },
       ChildEnd::kExited, 2, 0, "read"},
      {"crashes in a step",
       [](const StepReporter& r) -> int {
         r.Step("read");
         // The later report wins: the crash has to be blamed on "convert", not on "read".
         r.Step("convert");
         DieBy(SIGSEGV);
       },
       ChildEnd::kSignalled, 0, SIGSEGV, "convert"},
      {"aborts", [](const StepReporter&) -> int { DieBy(SIGABRT); }, ChildEnd::kSignalled, 0, SIGABRT, ""},
      {"throws bad_alloc", [](const StepReporter&) -> int { throw std::bad_alloc(); }, ChildEnd::kOutOfMemory, 0, 0,
       ""},
      {"throws something else", [](const StepReporter&) -> int { throw 42; }, ChildEnd::kException, 0, 0, ""},
  };
  for (const Case& c : cases) {
    const ChildOutcome outcome = RunInChild(ShortLimits(), c.work);
    EXPECT_EQ(outcome.end, c.end) << "case " << c.name;
    EXPECT_EQ(outcome.exitCode, c.exitCode) << "case " << c.name;
    EXPECT_EQ(outcome.signal, c.signal) << "case " << c.name;
    EXPECT_EQ(outcome.lastStep, c.lastStep) << "case " << c.name;
  }
}

TEST(ChildProcessTest, KillsAHangingChildAtTheTimeLimit) {
  const auto start = std::chrono::steady_clock::now();
  const ChildOutcome outcome = RunInChild(ShortLimits(), [](const StepReporter& r) {
    r.Step("read");
    // pause returns after a handled signal, so the loop is needed to keep the child hanging.
    for (;;) {
      pause();
    }
    return 0;
  });
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_EQ(outcome.end, ChildEnd::kTimedOut);
  EXPECT_EQ(outcome.lastStep, "read");
  // The lower bound sits just under the 0.5 s limit to allow for timer tolerance; the upper one is
  // ten times the limit, for slow machines.
  EXPECT_GE(seconds, 0.45);
  EXPECT_LT(seconds, 5.0);
  EXPECT_NE(qeltviz::DescribeAbnormalEnd(outcome, ShortLimits()).find("0.5 s"), std::string::npos);
}

// Limits past what the clock's 64-bit nanoseconds hold wait a century, not
// an overflowed time (UBSan would report the conversion).
TEST(ChildProcessTest, ATimeLimitBeyondTheClockIsCutToACentury) {
  for (double seconds : {1e10, 1e300, HUGE_VAL}) {
    ChildLimits limits = ShortLimits();
    limits.timeoutSeconds = seconds;
    const ChildOutcome outcome = RunInChild(limits, [](const StepReporter&) { return 0; });
    EXPECT_EQ(outcome.end, ChildEnd::kExited) << seconds;
  }
}

TEST(ChildProcessTest, AStopSignalToTheParentKillsTheChildAndReturns) {
  ChildLimits limits = ShortLimits();
  // Far above the 5 s bound checked below, so a quick return can only come from the signal and not
  // from the time limit.
  limits.timeoutSeconds = 20;
  const auto start = std::chrono::steady_clock::now();
  const ChildOutcome outcome = RunInChild(limits, [](const StepReporter& r) {
    r.Step("read");
    // The parent is the test process itself, so RunInChild must be handling SIGTERM while it
    // waits; the default action would end the whole test run.
    kill(getppid(), SIGTERM);
    for (;;) {
      pause();
    }
    return 0;
  });
  EXPECT_EQ(outcome.end, ChildEnd::kInterrupted);
  EXPECT_EQ(outcome.signal, SIGTERM);
  EXPECT_EQ(outcome.lastStep, "read");
  EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 5.0);
  // With no children left waitpid returns -1; a running child would give 0 and an unreaped one its
  // process ID.
  EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1) << "the child was reaped";
  // The test process is still here: SIGTERM's disposition was only borrowed.
  struct sigaction now {};
  // A null new action makes sigaction report the current one without changing it.
  sigaction(SIGTERM, nullptr, &now);
  EXPECT_EQ(now.sa_handler, SIG_DFL);
}

// Writes one byte of every page, through a volatile pointer: a zero-filled
// vector the compiler turns into calloc (fresh zero pages, none of them
// resident), or an allocation it leaves out because nothing reads it, would
// touch no memory at all.
void TouchPages(char* block, std::size_t bytes) {
  volatile char* pages = block;
  for (std::size_t at = 0; at < bytes; at += 4096) pages[at] = 1;
}

// The limit is on resident memory: memory the child reserves but never
// touches is free, memory it touches counts even when it is freed again before
// the parent looks.
TEST(ChildProcessTest, ResidentMemoryBeyondTheLimitEndsAsOutOfMemory) {
  struct Case {
    const char* name;
    int (*work)(const StepReporter&);
    ChildEnd end;
  };
  const Case cases[] = {
      {"touches twice the limit and keeps it",
       [](const StepReporter&) {
         std::vector<char> large(1ULL << 30);
         TouchPages(large.data(), large.size());
         pause();
         return static_cast<int>(large.size() & 1);
       },
       ChildEnd::kOutOfMemory},
      {"touches twice the limit and frees it at once",
       [](const StepReporter&) {
         {
           std::vector<char> large(1ULL << 30);
           TouchPages(large.data(), large.size());
         }
         return 0;
       },
       ChildEnd::kOutOfMemory},
      {"reserves eight times the limit and touches a little of it",
       [](const StepReporter&) {
         void* reserved = mmap(nullptr, 4ULL << 30, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
         if (reserved == MAP_FAILED) return 3;
         std::memset(reserved, 1, 16 << 20);
         return 0;
       },
       ChildEnd::kExited},
      {"reads its limit from RLIMIT_RSS",
       [](const StepReporter&) {
         rlimit resident{};
         return getrlimit(RLIMIT_RSS, &resident) == 0 && resident.rlim_cur == (512ULL << 20) ? 0 : 4;
       },
       ChildEnd::kExited},
  };
  ChildLimits limits = ShortLimits();
  limits.timeoutSeconds = 20;
  limits.maxMemoryBytes = 512ULL << 20;
  for (const Case& c : cases) {
    const ChildOutcome outcome = RunInChild(limits, c.work);
    EXPECT_EQ(outcome.end, c.end) << "case " << c.name;
    EXPECT_EQ(outcome.exitCode, 0) << "case " << c.name;
    if (c.end == ChildEnd::kOutOfMemory) {
      EXPECT_NE(qeltviz::DescribeAbnormalEnd(outcome, limits).find("limit 512 MB"), std::string::npos)
          << "case " << c.name;
    }
  }
}

// The iterator opens a descriptor of its own, which is counted too. That happens in every call, so
// two counts can still be compared.
int OpenDescriptorCount() {
  int count = 0;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    (void)entry;
    ++count;
  }
  return count;
}

TEST(ChildProcessTest, LeavesNoDescriptorOrChildBehind) {
  const int before = OpenDescriptorCount();
  for (int i = 0; i < 20; ++i) {
    // Even runs exit with 0 and odd ones with 3, so an outcome carried over from the previous
    // child would be noticed.
    const ChildOutcome outcome = RunInChild(ShortLimits(), [i](const StepReporter&) { return i % 2 ? 3 : 0; });
    ASSERT_EQ(outcome.end, ChildEnd::kExited) << "child " << i;
    ASSERT_EQ(outcome.exitCode, i % 2 ? 3 : 0) << "child " << i;
  }
  EXPECT_EQ(OpenDescriptorCount(), before);
  EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1) << "a child was left unreaped";
}

}  // namespace
