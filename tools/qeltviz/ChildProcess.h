#ifndef QELTVIZ_CHILD_PROCESS_H
#define QELTVIZ_CHILD_PROCESS_H

// Runs work in a forked child process with a wall-clock time limit and a
// resident-memory limit, so that a reader which crashes, hangs or allocates
// without end on a bad file takes only the child down. The parent waits with
// the time limit, kills the child on time-out or when its resident memory
// passes the limit, and reports how it ended.

#include <signal.h>
#include <sys/types.h>

#include <functional>
#include <string>

namespace qeltviz {

struct ChildLimits {
  // Wall clock; the child is killed after it. Waits longer than a century
  // are cut to one.
  double timeoutSeconds = 600.0;
  // Resident memory of the child in bytes; 0 sets no limit. The parent looks
  // every 10 ms and kills the child above it, and a child whose peak (as the
  // kernel counted it) passed the limit between two looks ends the same way.
  // Address space is not limited: allocators and sanitizers reserve far more
  // than they touch. The child's RLIMIT_RSS holds the limit for the readers
  // to see (Linux does not enforce it).
  unsigned long long maxMemoryBytes = 0;
};

// How often a parent looks at a child's resident memory: often enough that a
// child filling memory at several GB/s overshoots the limit by a few tens of
// MB at most.
constexpr long long kMemoryCheckNanoseconds = 10LL * 1000 * 1000;

// Exit statuses a child uses for what its work could not return itself.
constexpr int kStatusOutOfMemory = 125;  // std::bad_alloc
constexpr int kStatusException = 124;    // any other exception

// While a parent waits for children, Ctrl-C or a kill does not end it on the
// spot: the signal is remembered, so the parent stops its children and removes
// their temporary files. SIGINT, SIGTERM and SIGHUP stay blocked from the
// constructor to the destructor except inside a wait that passes WaitMask()
// (ppoll), so one cannot slip in between a check and the wait.
class StopSignals {
 public:
  StopSignals();
  ~StopSignals();
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;

  // Back to the dispositions before (in a child at once, in the parent when
  // the wait is over). The mask goes first, so a stop signal that came after
  // the wait is remembered rather than taken by the old disposition.
  void Restore() const;
  const sigset_t& WaitMask() const { return m_waitMask; }
  // The stop signal received since the last construction, 0 when none.
  static int Received();

 private:
  sigset_t m_previousMask;
  sigset_t m_waitMask;
  struct sigaction m_previous[3];
};

// First thing in a forked child: the stop signals as they were before
// `stops`, death when the parent dies (an immediate _exit when it already
// has), no core file and the memory limit.
void SetUpChild(pid_t parent, const ChildLimits& limits, const StopSignals& stops);

// The resident memory of process `pid` in bytes; 0 when it cannot be read.
unsigned long long ResidentBytes(pid_t pid);

// Half of the machine's physical memory: a normal file never comes near it,
// and a runaway import stops before the machine starts swapping.
unsigned long long DefaultMaxMemoryBytes();

// How the child ended.
enum class ChildEnd {
  kExited,       // exitCode holds the value work returned (or the child's exit status)
  kSignalled,    // killed by `signal` (a crash)
  kTimedOut,     // killed by the parent after timeoutSeconds
  kOutOfMemory,  // work threw std::bad_alloc, or its resident memory passed maxMemoryBytes
  kException,    // work threw something else
  kInterrupted,  // SIGINT, SIGTERM or SIGHUP reached the parent while it waited; `signal` says which
  kNotStarted,   // fork or pipe failed; `error` says why
};

struct ChildOutcome {
  ChildEnd end = ChildEnd::kNotStarted;
  int exitCode = 0;
  int signal = 0;
  std::string lastStep;  // the last step the child reported, empty when none
  std::string error;
};

// Lets the child tell the parent which step it is in, so a crash or time-out
// can be reported against that step.
class StepReporter {
 public:
  explicit StepReporter(int fd) : m_fd(fd) {}
  void Step(const std::string& name) const;

 private:
  int m_fd;
};

// Runs work(reporter) in a child process under `limits` and waits for it.
// stdout and stderr are flushed before the fork and shared with the child.
// While it waits, SIGINT, SIGTERM and SIGHUP do not end the caller: the child
// is killed and the outcome is kInterrupted, so the caller can clean up; the
// signals' dispositions are restored before it returns.
// The child ends through exit(), so atexit handlers (and a sanitizer's leak
// check) run in it; it is killed when the parent dies.
ChildOutcome RunInChild(const ChildLimits& limits, const std::function<int(const StepReporter&)>& work);

// One line for an outcome that is not a normal exit: "crashed (signal 11,
// Segmentation fault)", "did not finish within 5 s", ...
std::string DescribeAbnormalEnd(const ChildOutcome& outcome, const ChildLimits& limits);

// How a child that was neither stopped, timed out nor over its memory limit
// ended, from its wait status: a signal, the statuses the child gives for
// running out of memory or an exception, else its exit code.
void SetEndFromStatus(int status, ChildOutcome& outcome);

}  // namespace qeltviz

#endif  // QELTVIZ_CHILD_PROCESS_H
