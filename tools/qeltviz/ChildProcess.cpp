#include "ChildProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <iterator>
#include <new>

namespace qeltviz {

namespace {

volatile sig_atomic_t g_stopSignal = 0;

extern "C" void RememberStop(int signal) { g_stopSignal = signal; }

constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};
static_assert(std::size(kStopSignals) == 3, "StopSignals keeps one previous action per stop signal");

void ApplyLimits(const ChildLimits& limits) {
  rlimit noCore{0, 0};
  setrlimit(RLIMIT_CORE, &noCore);  // a crash on bad input leaves no core file behind
  if (limits.maxMemoryBytes > 0) {
    // Linux does not enforce RLIMIT_RSS (the parent does, see
    // ResidentBytes); it is set so that the readers know the limit and can
    // refuse a file that could never fit before reading it.
    rlimit resident{static_cast<rlim_t>(limits.maxMemoryBytes), static_cast<rlim_t>(limits.maxMemoryBytes)};
    setrlimit(RLIMIT_RSS, &resident);
  }
}

[[noreturn]] void RunChild(int fd, pid_t parent, const ChildLimits& limits, const StopSignals& stops,
                           const std::function<int(const StepReporter&)>& work) {
  SetUpChild(parent, limits, stops);
  int status = kStatusException;
  try {
    status = work(StepReporter(fd));
  } catch (const std::bad_alloc&) {
    status = kStatusOutOfMemory;
  } catch (...) {
    status = kStatusException;
  }
  std::fflush(nullptr);
  std::exit(status);
}

enum class WaitEnd { kClosed, kTimedOut, kStopped, kOverMemory };


// The point of the steady clock `seconds` from now, at most a century away:
// the clock counts nanoseconds in 64 bits, which hold about 292 years.
std::chrono::steady_clock::time_point DeadlineAfter(double seconds) {
  constexpr double kLongestWait = 100.0 * 365 * 24 * 3600;
  const double wait = std::isfinite(seconds) && seconds < kLongestWait ? std::max(seconds, 0.0) : kLongestWait;
  return std::chrono::steady_clock::now() +
         std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(wait));
}

// Reads the child's step reports until it closes its end of the pipe (it
// ended), the deadline passes, a stop signal arrives or its resident memory
// passes the limit.
WaitEnd ReadUntilClosed(int fd, pid_t child, const ChildLimits& limits, const sigset_t& waitMask,
                        std::string& reports) {
  using Clock = std::chrono::steady_clock;
  const auto deadline = DeadlineAfter(limits.timeoutSeconds);
  char buffer[512];
  for (;;) {
    if (g_stopSignal != 0) {
      return WaitEnd::kStopped;
    }
    if (limits.maxMemoryBytes > 0 && ResidentBytes(child) > limits.maxMemoryBytes) {
      return WaitEnd::kOverMemory;
    }
    const auto left = std::chrono::duration_cast<std::chrono::nanoseconds>(deadline - Clock::now()).count();
    if (left <= 0) {
      return WaitEnd::kTimedOut;
    }
    const long long wait = std::min<long long>(left, limits.maxMemoryBytes > 0 ? kMemoryCheckNanoseconds
                                                                                : 1000LL * 1000 * 1000 * 1000);
    const timespec timeout{static_cast<time_t>(wait / 1000000000), static_cast<long>(wait % 1000000000)};
    pollfd watch{fd, POLLIN, 0};
    const int ready = ppoll(&watch, 1, &timeout, &waitMask);
    if (ready < 0 && errno != EINTR) {
      return WaitEnd::kClosed;  // cannot watch: fall back to waiting for the child
    }
    if (ready <= 0) {
      continue;
    }
    const ssize_t got = read(fd, buffer, sizeof buffer);
    if (got == 0 || (got < 0 && errno != EINTR && errno != EAGAIN)) {
      return WaitEnd::kClosed;
    }
    if (got > 0) {
      reports.append(buffer, static_cast<size_t>(got));
    }
  }
}

std::string LastLine(std::string reports) {
  if (!reports.empty() && reports.back() == '\n') {
    reports.pop_back();
  }
  const size_t start = reports.rfind('\n');
  return start == std::string::npos ? reports : reports.substr(start + 1);
}

// Reaps the child; `peakResidentBytes` gets the most memory it held resident.
int WaitFor(pid_t pid, unsigned long long& peakResidentBytes) {
  int status = 0;
  rusage usage{};
  while (wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
  }
  peakResidentBytes = static_cast<unsigned long long>(usage.ru_maxrss) * 1024;
  return status;
}

// Stops a child that has to go: SIGTERM first (and SIGCONT, should it be
// stopped), so that it removes the hidden temporaries it writes under where
// the file system has no unnamed files, then SIGKILL when it has not ended
// within a second. Reaps it as WaitFor does.
int StopAndWait(pid_t pid, unsigned long long& peakResidentBytes) {
  kill(pid, SIGTERM);
  kill(pid, SIGCONT);
  for (int tick = 0; tick < 100; ++tick) {
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, WNOHANG, &usage) == pid) {
      peakResidentBytes = static_cast<unsigned long long>(usage.ru_maxrss) * 1024;
      return status;
    }
    const timespec pause{0, 10 * 1000 * 1000};
    nanosleep(&pause, nullptr);
  }
  kill(pid, SIGKILL);
  return WaitFor(pid, peakResidentBytes);
}

}  // namespace

unsigned long long ResidentBytes(pid_t pid) {
  char path[64];
  std::snprintf(path, sizeof path, "/proc/%d/statm", static_cast<int>(pid));
  const int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 0;
  char text[128];
  const ssize_t got = read(fd, text, sizeof text - 1);
  close(fd);
  if (got <= 0) return 0;
  text[got] = '\0';
  unsigned long long sizePages = 0;
  unsigned long long residentPages = 0;
  if (std::sscanf(text, "%llu %llu", &sizePages, &residentPages) != 2) return 0;
  return residentPages * static_cast<unsigned long long>(sysconf(_SC_PAGESIZE));
}

void SetUpChild(pid_t parent, const ChildLimits& limits, const StopSignals& stops) {
  stops.Restore();
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (getppid() != parent) {
    _exit(kStatusException);  // the parent died before the death signal was armed
  }
  ApplyLimits(limits);
}

StopSignals::StopSignals() {
  g_stopSignal = 0;
  sigset_t stops;
  sigemptyset(&stops);
  for (int signal : kStopSignals) sigaddset(&stops, signal);
  sigprocmask(SIG_BLOCK, &stops, &m_previousMask);
  m_waitMask = m_previousMask;
  for (int signal : kStopSignals) sigdelset(&m_waitMask, signal);
  struct sigaction action {};
  action.sa_handler = RememberStop;
  sigemptyset(&action.sa_mask);
  for (size_t i = 0; i < std::size(kStopSignals); ++i) sigaction(kStopSignals[i], &action, &m_previous[i]);
}

StopSignals::~StopSignals() { Restore(); }

void StopSignals::Restore() const {
  sigprocmask(SIG_SETMASK, &m_previousMask, nullptr);
  for (size_t i = 0; i < std::size(kStopSignals); ++i) sigaction(kStopSignals[i], &m_previous[i], nullptr);
}

int StopSignals::Received() { return g_stopSignal; }

unsigned long long DefaultMaxMemoryBytes() {
  const long pages = sysconf(_SC_PHYS_PAGES);
  const long pageSize = sysconf(_SC_PAGESIZE);
  if (pages <= 0 || pageSize <= 0) {
    return 0;
  }
  return static_cast<unsigned long long>(pages) * static_cast<unsigned long long>(pageSize) / 2;
}

void StepReporter::Step(const std::string& name) const {
  const std::string line = name + "\n";
  // A lost report only makes a later message less precise.
  [[maybe_unused]] ssize_t written = write(m_fd, line.data(), line.size());
}

ChildOutcome RunInChild(const ChildLimits& limits, const std::function<int(const StepReporter&)>& work) {
  ChildOutcome outcome;
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) {
    outcome.error = std::string("cannot create a pipe: ") + std::strerror(errno);
    return outcome;
  }
  std::fflush(nullptr);
  const StopSignals stops;
  const pid_t parent = getpid();
  const pid_t pid = fork();
  if (pid < 0) {
    outcome.error = std::string("cannot start a child process: ") + std::strerror(errno);
    close(fds[0]);
    close(fds[1]);
    return outcome;
  }
  if (pid == 0) {
    close(fds[0]);
    RunChild(fds[1], parent, limits, stops, work);
  }
  close(fds[1]);
  std::string reports;
  const WaitEnd waited = ReadUntilClosed(fds[0], pid, limits, stops.WaitMask(), reports);
  close(fds[0]);
  unsigned long long peakResidentBytes = 0;
  const int status =
      waited == WaitEnd::kClosed ? WaitFor(pid, peakResidentBytes) : StopAndWait(pid, peakResidentBytes);
  outcome.lastStep = LastLine(reports);
  // A peak between two looks still counts, so a run under a limit has the
  // same end however the looks fall.
  const bool overMemory =
      waited == WaitEnd::kOverMemory || (limits.maxMemoryBytes > 0 && peakResidentBytes > limits.maxMemoryBytes);
  if (waited == WaitEnd::kStopped || g_stopSignal != 0) {
    // Ctrl-C reaches the child too; either way the user stopped the run.
    outcome.end = ChildEnd::kInterrupted;
    outcome.signal = g_stopSignal;
  } else if (waited == WaitEnd::kTimedOut) {
    outcome.end = ChildEnd::kTimedOut;
  } else if (overMemory) {
    outcome.end = ChildEnd::kOutOfMemory;
  } else {
    SetEndFromStatus(status, outcome);
  }
  return outcome;
}

void SetEndFromStatus(int status, ChildOutcome& outcome) {
  if (WIFSIGNALED(status)) {
    outcome.end = ChildEnd::kSignalled;
    outcome.signal = WTERMSIG(status);
  } else if (WEXITSTATUS(status) == kStatusOutOfMemory) {
    outcome.end = ChildEnd::kOutOfMemory;
  } else if (WEXITSTATUS(status) == kStatusException) {
    outcome.end = ChildEnd::kException;
  } else {
    outcome.end = ChildEnd::kExited;
    outcome.exitCode = WEXITSTATUS(status);
  }
}

std::string DescribeAbnormalEnd(const ChildOutcome& outcome, const ChildLimits& limits) {
  char buffer[160];
  switch (outcome.end) {
    case ChildEnd::kExited:
      std::snprintf(buffer, sizeof buffer, "ended with the unexpected status %d", outcome.exitCode);
      return buffer;
    case ChildEnd::kSignalled:
      std::snprintf(buffer, sizeof buffer, "crashed (signal %d, %s)", outcome.signal, strsignal(outcome.signal));
      return buffer;
    case ChildEnd::kTimedOut:
      std::snprintf(buffer, sizeof buffer, "did not finish within %g s (--timeout)", limits.timeoutSeconds);
      return buffer;
    case ChildEnd::kOutOfMemory:
      std::snprintf(buffer, sizeof buffer, "ran out of memory (limit %llu MB, --max-memory)",
                    limits.maxMemoryBytes / (1024 * 1024));
      return buffer;
    case ChildEnd::kException: return "stopped on an unexpected exception";
    case ChildEnd::kInterrupted:
      std::snprintf(buffer, sizeof buffer, "interrupted (signal %d, %s)", outcome.signal, strsignal(outcome.signal));
      return buffer;
    case ChildEnd::kNotStarted: return outcome.error;
  }
  return "ended in an unknown way";
}

}  // namespace qeltviz
