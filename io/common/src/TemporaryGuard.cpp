#include "TemporaryGuard.h"

#include <limits.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <iterator>
#include <mutex>

namespace qelt_io {
namespace output_detail {

namespace {

constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};
constexpr int kEntries = 64;

// The handler reads the entries without a lock (it may interrupt anyone), so
// an entry's path is written only while its state says nobody may read it.
enum State : unsigned { kFree = 0, kBusy = 1, kHeld = 2 };

struct Entry {
  std::atomic<unsigned> state{kFree};
  std::atomic<unsigned> generation{0};  // grows each time the entry is taken
  char path[PATH_MAX];
};

Entry g_entries[kEntries];
std::mutex g_install;
int g_guarded = 0;
struct sigaction g_previous[std::size(kStopSignals)];

// An entry released and taken again while the handler reads it shows a new
// generation or state afterwards, so a torn copy is never removed.
void RemoveGuarded() {
  char path[PATH_MAX];
  for (Entry& entry : g_entries) {
    const unsigned generation = entry.generation.load(std::memory_order_acquire);
    if (entry.state.load(std::memory_order_acquire) != kHeld) continue;
    std::memcpy(path, entry.path, sizeof path);
    path[sizeof path - 1] = '\0';
    if (entry.state.load(std::memory_order_acquire) == kHeld &&
        entry.generation.load(std::memory_order_acquire) == generation) {
      unlink(path);
    }
  }
}

int IndexOf(int signal) {
  for (std::size_t i = 0; i < std::size(kStopSignals); ++i) {
    if (kStopSignals[i] == signal) return static_cast<int>(i);
  }
  return 0;
}

extern "C" void RemoveTemporariesOnStop(int signal, siginfo_t* info, void* context) {
  const int savedErrno = errno;
  const struct sigaction& previous = g_previous[IndexOf(signal)];
  if ((previous.sa_flags & SA_SIGINFO) != 0) {
    previous.sa_sigaction(signal, info, context);
  } else if (previous.sa_handler == SIG_DFL) {
    RemoveGuarded();
    // The signal is blocked until this handler returns; raised again under
    // the default disposition, it then ends the process as it would have.
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    sigaction(signal, &fallback, nullptr);
    raise(signal);
  } else if (previous.sa_handler != SIG_IGN) {
    previous.sa_handler(signal);
  }
  errno = savedErrno;
}

bool IsOurs(const struct sigaction& action) {
  return (action.sa_flags & SA_SIGINFO) != 0 && action.sa_sigaction == RemoveTemporariesOnStop;
}

void Install() {
  struct sigaction ours {};
  ours.sa_sigaction = RemoveTemporariesOnStop;
  ours.sa_flags = SA_SIGINFO | SA_RESTART;
  sigemptyset(&ours.sa_mask);
  for (int signal : kStopSignals) sigaddset(&ours.sa_mask, signal);
  for (std::size_t i = 0; i < std::size(kStopSignals); ++i) {
    // The previous disposition is read before ours goes in, so a signal that
    // comes at once finds it.
    sigaction(kStopSignals[i], nullptr, &g_previous[i]);
    if (!IsOurs(g_previous[i])) {
      sigaction(kStopSignals[i], &ours, nullptr);
    }
  }
}

void Restore() {
  for (std::size_t i = 0; i < std::size(kStopSignals); ++i) {
    struct sigaction current {};
    sigaction(kStopSignals[i], nullptr, &current);
    if (IsOurs(current)) {  // a program that installed its own since keeps it
      sigaction(kStopSignals[i], &g_previous[i], nullptr);
    }
  }
}

}  // namespace

int GuardTemporary(const std::string& path) {
  if (path.size() >= PATH_MAX) {
    return -1;
  }
  for (int i = 0; i < kEntries; ++i) {
    unsigned expected = kFree;
    if (g_entries[i].state.compare_exchange_strong(expected, kBusy, std::memory_order_acq_rel)) {
      g_entries[i].generation.fetch_add(1, std::memory_order_acq_rel);
      std::memcpy(g_entries[i].path, path.c_str(), path.size() + 1);
      {
        std::lock_guard<std::mutex> lock(g_install);
        if (g_guarded++ == 0) Install();
      }
      g_entries[i].state.store(kHeld, std::memory_order_release);
      return i;
    }
  }
  return -1;
}

void ReleaseTemporary(int entry) {
  if (entry < 0 || entry >= kEntries) {
    return;
  }
  g_entries[entry].state.store(kBusy, std::memory_order_release);
  {
    std::lock_guard<std::mutex> lock(g_install);
    if (--g_guarded == 0) Restore();
  }
  g_entries[entry].state.store(kFree, std::memory_order_release);
}

}  // namespace output_detail
}  // namespace qelt_io
