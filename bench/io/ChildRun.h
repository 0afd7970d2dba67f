#ifndef QELT_BENCH_CHILD_RUN_H
#define QELT_BENCH_CHILD_RUN_H

// One program run as a child with stdout and stderr on /dev/null, as the
// benchmarks that compare whole processes run it: its exit, wall time and
// peak resident memory.

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

extern char** environ;

namespace qelt_bench {

struct RunResult {
  bool ok = false;  // exited 0
  double seconds = 0;
  double peakMegabytes = 0;  // the largest resident set of the process and its children
};

inline RunResult Measure(const std::vector<std::string>& arguments) {
  RunResult result;
  std::vector<char*> argv;
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  const int started = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (started != 0) return result;
  int status = 0;
  struct rusage usage {};
  while (wait4(pid, &status, 0, &usage) < 0) {
  }
  result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  result.peakMegabytes = usage.ru_maxrss / 1024.0;
  result.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return result;
}

// True when the program exits 0.
inline bool Run(const std::vector<std::string>& arguments) { return Measure(arguments).ok; }

}  // namespace qelt_bench

#endif
