/*
 * Turns the inputs into jobs, each with its own output path, and converts them in forked children
 * that run side by side. RunBatch checks the options and plans the first job before the report is
 * opened; Batch then loops over starting, waiting and reaping. The parent opens the pending
 * outputs before each fork, the child fills them, and the parent alone commits or discards them
 * once the child has ended. Two pipes per child carry its steps and its printed text, and the
 * closing of both is the sign that it ended. Each finished child becomes a Record, written as one
 * JSON line.
 */
#include "Batch.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <new>
#include <thread>

#include "JsonWriter.h"
#include "ModelInfo.h"
#include "Progress.h"
#include "QELTImportedModel.h"
#include "ReadModel.h"
#include "Strings.h"

namespace qeltviz {

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr size_t kMaxKeptChildText = 1u << 20;  // of a child's stderr, the last megabyte is kept

// One input file and the path of its main output.
struct Job {
  std::string input;
  std::string output;
};

// A child converting one job.
struct Running {
  // Index into the batch's job list, which keeps its order and size while children run.
  size_t job = 0;
  pid_t pid = -1;
  int reportFd = -1;  // the steps it reached, then its counts
  int errorFd = -1;   // its stdout and stderr
  std::string reports;
  std::string errors;
  Clock::time_point started;
  Clock::time_point deadline;
  bool timedOut = false;
  bool overMemory = false;  // its resident memory passed the limit
  // Opened before the fork, so parent and child share the open files. The parent's copy decides
  // whether they are committed or dropped.
  std::vector<OutputFile> outputs;
};

// What the report says about one file.
struct Record {
  std::string file;
  std::string output;
  int exitCode = kExitDone;
  std::string status;  // "converted", "failed", "crashed", "timed out", "out of memory"
  double seconds = 0;
  std::string counts;  // the counts object of `info --json`, empty when the file was not converted
  std::vector<std::string> warnings;
  std::string error;  // the failure line, empty when converted
};

// Appends the paths to those already in `paths` and returns "" or a message. The list "-" is
// standard input.
std::string ReadListFile(const std::string& list, std::vector<std::string>& paths) {
  std::ifstream file;
  std::istream* in = &std::cin;
  if (list != "-") {
    file.open(list);
    if (!file) {
      return "cannot read the list " + list + ": " + std::strerror(errno);
    }
    in = &file;
  }
  for (std::string line; std::getline(*in, line);) {
    // Trailing blanks and the carriage return of a CRLF file would otherwise become part of the
    // path. Leading blanks are kept.
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t')) {
      line.pop_back();
    }
    // A line that starts with # is a remark, so a file of such a name has to be listed as ./#name.
    if (!line.empty() && line.front() != '#') {
      paths.push_back(line);
    }
  }
  return "";
}

// Every file under `folder` that a reader takes, in name order, with its
// path relative to the folder.
std::vector<std::pair<fs::path, fs::path>> FolderFiles(const fs::path& folder) {
  std::vector<std::pair<fs::path, fs::path>> files;
  std::error_code error;
  for (fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, error), end;
       !error && it != end; it.increment(error)) {
    if (it->is_regular_file(error) && Readers().Find(LowerExtension(it->path().string())) != nullptr) {
      files.emplace_back(it->path(), it->path().lexically_relative(folder));
    }
  }
  // Directory order is arbitrary; sorting gives the same job order on each run over the same tree.
  std::sort(files.begin(), files.end());
  return files;
}

// Fills `jobs` from the command line's paths and the list file; returns "" or
// a usage message (two inputs that would write the same output, say).
std::string CollectJobs(const Invocation& invocation, const std::vector<std::string>& inputs, std::vector<Job>& jobs) {
  std::vector<std::string> paths = inputs;
  if (invocation.Has("list")) {
    const std::string problem = ReadListFile(invocation.Get("list"), paths);
    if (!problem.empty()) {
      return problem;
    }
  }
  const std::string format = invocation.Get("format", "glb");
  if (format != "glb" && format != "gltf") {
    return "--format is glb or gltf, not \"" + format + "\"";
  }
  const fs::path outDir(invocation.Get("out-dir", "."));
  std::map<std::string, std::string> writers;  // output -> input
  auto add = [&](const fs::path& input, fs::path relative) -> std::string {
    // The path below the folder is kept: a/b.step under the given folder becomes DIR/a/b.glb.
    // Normalizing makes two spellings of one path the same key in `writers`, so that a clash is
    // noticed.
    const std::string output = (outDir / relative.replace_extension(format)).lexically_normal().string();
    auto [at, added] = writers.emplace(output, input.string());
    // Catches a.step beside a.stp, and also one input given twice. Without this, two children
    // could race to put the same file in place.
    if (!added) {
      return at->second + " and " + input.string() + " would both be written to " + output;
    }
    jobs.push_back({input.string(), output});
    return "";
  };
  for (const std::string& path : paths) {
    std::error_code error;
    std::vector<std::pair<fs::path, fs::path>> files;
    if (fs::is_directory(path, error)) {
      files = FolderFiles(path);
    } else {
      // A file named directly keeps only its file name, so x/a.step and y/a.step clash. It is not
      // filtered by extension as folder entries are; an unsuitable one is left for its child to
      // refuse.
      files.emplace_back(path, fs::path(path).filename());
    }
    for (const auto& [input, relative] : files) {
      const std::string problem = add(input, relative);
      if (!problem.empty()) {
        return problem;
      }
    }
  }
  return jobs.empty() ? "no input files (give files, folders or --list FILE)" : "";
}

// The counts object of `info --json`, or "" when the walk fails.
std::string CountsJson(QELTImportedModel& model, const std::string& file) {
  std::string failure, json;
  QELTVisualizationExporter* exporter = PrepareExporter(model, failure);
  if (exporter == nullptr || !ModelJson(model, *exporter, file, json, failure)) {
    return "";
  }
  // Cuts the object out of the text, from the first { after the key to the first } after that, so
  // the counts must not contain nested objects. A failed search hands npos on to the next step and
  // ends in "".
  const size_t start = json.find("\"counts\":");
  const size_t open = start == std::string::npos ? start : json.find('{', start);
  const size_t close = open == std::string::npos ? open : json.find('}', open);
  return close == std::string::npos ? "" : json.substr(open, close - open + 1);
}

// The child's work: read, convert, report the counts. Failures print their line.
int ConvertOne(const Command& convert, const Invocation& invocation, std::vector<OutputFile>& outputs,
               const StepReporter& reporter) {
  QELTImportedModel model;
  reporter.Step("read");
  int code = ReadModel(invocation.input, invocation, model);
  if (code != kExitDone) {
    return code;
  }
  reporter.Step(convert.name);
  CommandContext context(invocation, model, outputs);
  code = convert.run(context);
  if (code == kExitDone) {
    // Sent only after a successful conversion. If the counts cannot be made, the line is empty,
    // LastLine skips it and the record shows null; the conversion still succeeds.
    reporter.Step(CountsJson(model, invocation.input));
  }
  return code;
}

// Never returns, so the child cannot fall through into the parent's code. Both output streams go
// into the error pipe, which keeps the child's text out of a report written to standard output.
// The report descriptor stays open until the exit, which is what tells the parent that the child
// is done.
[[noreturn]] void RunJobChild(const Command& convert, const Invocation& invocation, Running& child, int reportFd,
                              int errorFd, pid_t parent, const ChildLimits& limits, const StopSignals& stops) {
  SetUpChild(parent, limits, stops);
  dup2(errorFd, STDOUT_FILENO);
  dup2(errorFd, STDERR_FILENO);
  close(errorFd);
  int status = kStatusException;
  try {
    status = ConvertOne(convert, invocation, child.outputs, StepReporter(reportFd));
  } catch (const std::bad_alloc&) {
    status = kStatusOutOfMemory;
  } catch (...) {
    status = kStatusException;
  }
  std::fflush(nullptr);
  // Exit does not unwind the stack, so the child's copies of the pending outputs are not destroyed
  // here; their fate stays with the parent.
  std::exit(status);  // atexit handlers (a sanitizer's leak check) run
}

// Returns the last line that is not empty and that `wanted` accepts, or "". The test for an empty
// line comes first because the predicates look at the first character. A last line without a
// newline counts too. From "read", "convert" and "{...}", IsStep picks "convert" and IsCounts
// picks "{...}".
std::string LastLine(const std::string& text, bool (*wanted)(const std::string&)) {
  std::string last;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    end = end == std::string::npos ? text.size() : end;
    std::string line = text.substr(start, end - start);
    if (!line.empty() && wanted(line)) {
      last = std::move(line);
    }
    start = end + 1;
  }
  return last;
}

bool IsStep(const std::string& line) { return line.front() != '{'; }
bool IsCounts(const std::string& line) { return line.front() == '{'; }
bool IsFailure(const std::string& line) {
  return line.rfind("qeltviz: ", 0) == 0 && line.find(": warning: ") == std::string::npos;
}

std::vector<std::string> Warnings(const std::string& errors) {
  std::vector<std::string> warnings;
  for (const std::string& line : SplitLines(errors)) {
    const size_t at = line.find(": warning: ");
    if (line.rfind("qeltviz: ", 0) == 0 && at != std::string::npos) {
      // 11 is the length of ": warning: ", so "qeltviz: a.step: warning: open shell" is kept as
      // "open shell".
      warnings.push_back(line.substr(at + 11));
    }
  }
  return warnings;
}

// The main output comes first in Plan's order; its companions (a .gltf's
// buffer) go into place before it. "" or the failure line.
std::string CommitOutputs(std::vector<OutputFile>& outputs) {
  std::vector<qelt_io::PendingFile> pending;
  // Walks backwards so that the main output is last: a.gltf, a.bin becomes a.bin, a.gltf. A reader
  // that sees the main file then finds its companion in place. Only `pending` is moved out;
  // `final` is still needed for the failure line.
  for (size_t i = outputs.size(); i-- > 0;) {
    pending.push_back(std::move(outputs[i].pending));
  }
  std::string error;
  return qelt_io::CommitTogether(pending, error) ? "" : "qeltviz: " + outputs.front().final + ": write: " + error;
}

ChildOutcome OutcomeOf(const Running& child, int status, const ChildLimits& limits, unsigned long long peakBytes) {
  ChildOutcome outcome;
  outcome.lastStep = LastLine(child.reports, &IsStep);
  // A peak between two looks still counts, as for a single run.
  if (child.overMemory || (limits.maxMemoryBytes > 0 && peakBytes > limits.maxMemoryBytes)) {
    outcome.end = ChildEnd::kOutOfMemory;
  } else if (child.timedOut) {
    outcome.end = ChildEnd::kTimedOut;
  } else {
    SetEndFromStatus(status, outcome);
  }
  return outcome;
}

const char* StatusName(const ChildOutcome& outcome) {
  switch (outcome.end) {
    case ChildEnd::kExited: return outcome.exitCode == kExitDone ? "converted" : "failed";
    case ChildEnd::kSignalled: return "crashed";
    case ChildEnd::kTimedOut: return "timed out";
    case ChildEnd::kOutOfMemory: return "out of memory";
    default: return "failed";
  }
}

// Settles one ended child: commits its outputs when it exited with success, discards them
// otherwise, and builds the record. A failed commit turns a finished conversion into an output
// failure without counts. Crashes, timeouts and memory ends are given the bad input code, as they
// have no exit code of their own.
Record Finish(Running& child, const Job& job, int status, unsigned long long peakBytes, const ChildLimits& limits) {
  const ChildOutcome outcome = OutcomeOf(child, status, limits, peakBytes);
  Record record;
  record.file = job.input;
  record.output = job.output;
  record.seconds = std::chrono::duration<double>(Clock::now() - child.started).count();
  record.status = StatusName(outcome);
  record.warnings = Warnings(child.errors);
  const bool exited = outcome.end == ChildEnd::kExited;
  record.exitCode = exited ? outcome.exitCode : kExitBadInput;
  if (exited && outcome.exitCode == kExitDone) {
    record.error = CommitOutputs(child.outputs);
    if (!record.error.empty()) {
      record.exitCode = kExitCannotWrite;
      record.status = "failed";
    } else {
      record.counts = LastLine(child.reports, &IsCounts);
    }
    return record;
  }
  child.outputs.clear();  // discards what the child wrote
  // With these two codes the child is expected to have printed its own failure line. If none is
  // found, the general message below is used instead.
  if (exited && (outcome.exitCode == kExitBadInput || outcome.exitCode == kExitCannotWrite)) {
    record.error = LastLine(child.errors, &IsFailure);
  }
  if (record.error.empty()) {
    const std::string step = outcome.lastStep.empty() ? "start" : outcome.lastStep;
    record.error = "qeltviz: " + job.input + ": " + step + ": " + DescribeAbnormalEnd(outcome, limits);
    // An unexpected status must not leak into the batch's exit code: a child that exits with 77,
    // say, is recorded as bad input.
    if (exited && outcome.exitCode != kExitBadInput && outcome.exitCode != kExitCannotWrite) {
      record.exitCode = kExitBadInput;
    }
  }
  return record;
}

std::string RecordJson(const Record& record) {
  JsonWriter json;
  json.BeginObject();
  json.Key("file");
  json.String(record.file);
  json.Key("output");
  json.String(record.output);
  json.Key("exit_code");
  json.Integer(record.exitCode);
  json.Key("status");
  json.String(record.status);
  json.Key("seconds");
  json.Number(record.seconds);
  json.Key("counts");
  if (record.counts.empty()) {
    json.Null();
  } else {
    // The counts are JSON text already, so they are embedded as an object and not quoted as a
    // string.
    json.Embed(record.counts);
  }
  json.Key("warnings");
  json.BeginArray();
  for (const std::string& warning : record.warnings) {
    json.String(warning);
  }
  json.EndArray();
  json.Key("error");
  if (record.error.empty()) {
    json.Null();
  } else {
    json.String(record.error);
  }
  json.EndObject();
  return json.Text();
}

// The parent: starts children up to the width, collects what they say, kills
// those past their time and writes one record per finished file.
class Batch {
 public:
  Batch(const Command& convert, const Invocation& invocation, std::vector<Job> jobs, const ChildLimits& limits,
        unsigned width, std::FILE* report)
      : m_convert(convert),
        m_invocation(invocation),
        m_jobs(std::move(jobs)),
        m_limits(limits),
        m_width(width),
        m_report(report),
        m_progress(isatty(STDERR_FILENO) == 1 && !invocation.quiet ? stderr : nullptr, "convert") {}

  int Run() {
    // Holds the stop signals blocked for the whole loop, except while Wait sleeps. A signal that
    // comes between a check and the sleep stays pending and ends the sleep at once, so it is not
    // missed.
    const StopSignals stops;
    while ((m_next < m_jobs.size() || !m_running.empty()) && StopSignals::Received() == 0) {
      while (m_next < m_jobs.size() && m_running.size() < m_width && StopSignals::Received() == 0) {
        // The index advances even when the child cannot be started. Start records that failure
        // itself, so the job is not tried again.
        Start(m_next++, stops);
      }
      Wait(stops);
      ReapFinished();
      ShowProgress();
    }
    if (StopSignals::Received() != 0) {
      return Interrupted(StopSignals::Received());
    }
    m_progress.End();
    if (!m_invocation.quiet || m_failed != 0) {
      std::fprintf(stderr, "qeltviz: convert: %zu of %zu files converted, %zu failed\n", m_jobs.size() - m_failed,
                   m_jobs.size(), m_failed);
    }
    return m_worstCode;
  }

 private:
  Invocation JobInvocation(const Job& job) const {
    Invocation invocation = m_invocation;
    invocation.input = job.input;
    invocation.operands = {job.output};
    invocation.quiet = false;  // the warnings go to the report
    return invocation;
  }

  // Plans the output names, makes the folder, opens the pending files and the pipes, then forks.
  // The first step that fails sets `problem`; the steps after it are skipped or have no effect on
  // the outcome, and the job is recorded as failed without a child.
  void Start(size_t index, const StopSignals& stops) {
    const Job& job = m_jobs[index];
    Running child;
    child.job = index;
    child.started = Clock::now();
    const Invocation invocation = JobInvocation(job);
    std::vector<std::string> finals;
    std::string problem = m_convert.plan ? m_convert.plan(invocation, finals) : "";
    std::error_code error;
    fs::create_directories(fs::path(job.output).parent_path(), error);
    if (problem.empty() && error) {
      problem = "cannot create the folder: " + error.message();
    }
    child.outputs.resize(problem.empty() ? finals.size() : 0);
    for (size_t i = 0; i < child.outputs.size() && problem.empty(); ++i) {
      child.outputs[i].final = finals[i];
      if (!child.outputs[i].pending.Open(finals[i], problem)) {
        child.outputs.clear();
      }
    }
    // -1 marks an end that was never opened, so the closing loops below also fit the case where
    // only the first pipe could be made.
    int report[2] = {-1, -1}, errors[2] = {-1, -1};
    if (problem.empty() && (pipe2(report, O_CLOEXEC) != 0 || pipe2(errors, O_CLOEXEC) != 0)) {
      problem = std::string("cannot create a pipe: ") + std::strerror(errno);
    }
    // Text still in a stdio buffer would be copied by the fork and written a second time when the
    // child flushes.
    std::fflush(nullptr);
    // Taken before the fork, so that the child can compare it with its parent and notice if that
    // has already died.
    const pid_t parent = getpid();
    child.pid = problem.empty() ? fork() : -1;
    if (child.pid == 0) {
      close(report[0]);
      close(errors[0]);
      RunJobChild(m_convert, invocation, child, report[1], errors[1], parent, m_limits, stops);
    }
    // The parent's write ends must go before the next fork. A copy held here, or inherited by a
    // later child, would keep the pipe open after this child ended, and ReapFinished would go on
    // waiting for its close.
    for (int fd : {report[1], errors[1]}) {
      if (fd >= 0) close(fd);
    }
    if (child.pid < 0) {
      for (int fd : {report[0], errors[0]}) {
        if (fd >= 0) close(fd);
      }
      Report(NotStarted(job, problem.empty() ? std::string("cannot start a child: ") + std::strerror(errno) : problem));
      return;
    }
    child.reportFd = report[0];
    child.errorFd = errors[0];
    child.deadline = child.started + std::chrono::duration_cast<Clock::duration>(
                                         std::chrono::duration<double>(m_limits.timeoutSeconds));
    m_running.push_back(std::move(child));
  }

  // Planning, folder, pipe and fork problems all count as output failures, since the input was
  // never read.
  static Record NotStarted(const Job& job, const std::string& problem) {
    Record record;
    record.file = job.input;
    record.output = job.output;
    record.exitCode = kExitCannotWrite;
    record.status = "failed";
    record.error = "qeltviz: " + job.output + ": write: " + problem;
    return record;
  }

  // Waits until a child says something, ends or passes its deadline, or a
  // stop signal arrives; kills the children past their deadline.
  void Wait(const StopSignals& stops) {
    std::vector<pollfd> watched;
    // Resident memory can only be seen by looking, so a memory limit sets a short interval;
    // otherwise the wait lasts at most a second. The nearest deadline shortens it further.
    Clock::time_point wake =
        Clock::now() + (m_limits.maxMemoryBytes > 0 ? std::chrono::nanoseconds(kMemoryCheckNanoseconds)
                                                    : std::chrono::nanoseconds(std::chrono::seconds(1)));
    for (const Running& child : m_running) {
      for (int fd : {child.reportFd, child.errorFd}) {
        if (fd >= 0) watched.push_back({fd, POLLIN, 0});
      }
      // A child that timed out is left out: its deadline is in the past and would make each wait
      // zero until its pipes close.
      if (!child.timedOut) wake = std::min(wake, child.deadline);
    }
    // Never negative, because ppoll refuses a negative timeout. The time is then split for
    // timespec: 1500000000 becomes 1 s and 500000000 ns.
    const auto left =
        std::max<long long>(0, std::chrono::duration_cast<std::chrono::nanoseconds>(wake - Clock::now()).count());
    const timespec timeout{static_cast<time_t>(left / 1000000000), static_cast<long>(left % 1000000000)};
    // Swaps in the mask that lets stop signals through, for the length of the sleep only. A signal
    // makes it return -1, and Run sees the signal on its next check.
    const int ready = ppoll(watched.data(), watched.size(), &timeout, &stops.WaitMask());
    if (ready > 0) {
      for (Running& child : m_running) {
        Drain(child.reportFd, child.reports, watched);
        Drain(child.errorFd, child.errors, watched);
      }
    }
    const Clock::time_point now = Clock::now();
    for (Running& child : m_running) {
      if (child.timedOut || child.overMemory) {
        continue;  // killed already
      }
      // ResidentBytes gives 0 when it cannot read the figure, so a child that is just ending does
      // not count as over the limit.
      if (m_limits.maxMemoryBytes > 0 && ResidentBytes(child.pid) > m_limits.maxMemoryBytes) {
        child.overMemory = true;
      } else if (now >= child.deadline) {
        child.timedOut = true;
      }
      // The parent holds the outputs and discards them: no need for the
      // child to clean up, so it is killed outright.
      if (child.timedOut || child.overMemory) {
        // The process id still belongs to this child, because a child is reaped only when it
        // leaves the list. It stays listed until its pipes close, and ReapFinished then records
        // why it ended.
        kill(child.pid, SIGKILL);
      }
    }
  }

  // Reads what `fd` holds when poll found it ready; closes it at its end.
  static void Drain(int& fd, std::string& text, const std::vector<pollfd>& watched) {
    auto found = std::find_if(watched.begin(), watched.end(), [&](const pollfd& p) { return p.fd == fd; });
    // Any event counts, not just readable data: a pipe whose writer is gone may report only a
    // hang-up, and the read below then returns 0 and closes it.
    if (fd < 0 || found == watched.end() || found->revents == 0) {
      return;
    }
    char buffer[65536];
    // One read per wake-up. The descriptor blocks, so a second read on an emptied pipe could hold
    // up the whole batch; what is left makes the next poll return at once.
    const ssize_t got = read(fd, buffer, sizeof buffer);
    if (got > 0) {
      text.append(buffer, static_cast<size_t>(got));
      if (text.size() > kMaxKeptChildText) {
        // Cuts down to the newest 512 KiB, so that a chatty child causes one erase per half
        // megabyte and not one per read. The cut can fall inside a line.
        text.erase(0, text.size() - kMaxKeptChildText / 2);
      }
    } else if (got == 0 || (errno != EINTR && errno != EAGAIN)) {
      close(fd);
      fd = -1;
    }
  }

  // A child whose pipes both closed has ended (or is ending): wait for it.
  void ReapFinished() {
    // The index stays put after an erase, because the next child moves into the freed place.
    for (size_t i = 0; i < m_running.size();) {
      Running& child = m_running[i];
      if (child.reportFd >= 0 || child.errorFd >= 0) {
        ++i;
        continue;
      }
      int status = 0;
      rusage usage{};
      while (wait4(child.pid, &status, 0, &usage) < 0 && errno == EINTR) {
      }
      // Linux gives ru_maxrss in KiB: 2048 stands for 2097152 bytes.
      const auto peakBytes = static_cast<unsigned long long>(usage.ru_maxrss) * 1024;
      // Must come before the erase, since `child` refers to the element in the list.
      Report(Finish(child, m_jobs[child.job], status, peakBytes, m_limits));
      m_running.erase(m_running.begin() + static_cast<long>(i));
    }
  }

  void Report(const Record& record) {
    ++m_done;
    if (record.exitCode != kExitDone) {
      ++m_failed;
      m_worstCode = std::max(m_worstCode, record.exitCode);
      // Ends the progress line first, so that the failure gets a line of its own.
      m_progress.End();
      std::fprintf(stderr, "%s\n", record.error.c_str());
    }
    std::fprintf(m_report, "%s\n", RecordJson(record).c_str());
    // Flushed per record, so a program that follows the report sees each file as it finishes.
    std::fflush(m_report);
  }

  void ShowProgress() {
    const std::string text = std::to_string(m_done) + "/" + std::to_string(m_jobs.size()) + " files, " +
                             std::to_string(m_failed) + " failed";
    // The division needs at least one job, which CollectJobs ensures by refusing an empty list.
    m_progress.Show(text.c_str(), static_cast<double>(m_done) / static_cast<double>(m_jobs.size()));
  }

  int Interrupted(int signal) {
    // All are killed before the first is waited for, so they end side by side. Their pending
    // outputs are dropped and they get no record. The result for SIGINT (2) is 130.
    for (Running& child : m_running) {
      kill(child.pid, SIGKILL);
    }
    for (Running& child : m_running) {
      for (int fd : {child.reportFd, child.errorFd}) {
        if (fd >= 0) close(fd);
      }
      int status = 0;
      while (waitpid(child.pid, &status, 0) < 0 && errno == EINTR) {
      }
      child.outputs.clear();
    }
    m_progress.End();
    std::fprintf(stderr, "qeltviz: convert: interrupted (signal %d, %s) after %zu of %zu files\n", signal,
                 strsignal(signal), m_done, m_jobs.size());
    return 128 + signal;
  }

  // Both are references, so the command and the invocation must outlive the batch.
  const Command& m_convert;
  const Invocation& m_invocation;
  std::vector<Job> m_jobs;
  ChildLimits m_limits;
  // At least 1; with 0 no child would ever start and Run would not end.
  unsigned m_width;
  std::FILE* m_report;
  ProgressLine m_progress;
  std::vector<Running> m_running;
  size_t m_next = 0;
  // Counts the jobs with a record, including those whose child could not be started.
  size_t m_done = 0;
  size_t m_failed = 0;
  int m_worstCode = kExitDone;
};

std::string ReadWidth(const Invocation& invocation, unsigned& width) {
  // The library may answer 0 when it does not know the number of processors.
  width = std::max(1u, std::thread::hardware_concurrency());
  if (!invocation.Has("jobs")) {
    return "";
  }
  const std::string text = invocation.Get("jobs");
  char* end = nullptr;
  errno = 0;
  const long value = std::strtol(text.c_str(), &end, 10);
  // strtol stops at the first character it cannot use, so "8x" leaves `end` on the x. A number too
  // large for long shows only in errno, which is why errno is cleared first.
  if (text.empty() || errno != 0 || *end != '\0' || value < 1 || value > 4096) {
    return "--jobs wants a number of files at a time from 1 to 4096, not \"" + text + "\"";
  }
  width = static_cast<unsigned>(value);
  return "";
}

int UsageFailure(const std::string& message) {
  std::fprintf(stderr, "qeltviz: %s (qeltviz --help lists the commands and options)\n", message.c_str());
  return kExitUsage;
}

}  // namespace

bool TakesBatch(const Command& command) { return std::string(command.name) == "convert"; }

const std::vector<OptionSpec>& BatchOptions() {
  static const std::vector<OptionSpec> options = {
      {"out-dir", "DIR", "convert many inputs (files, folders, --list) into DIR, one output per file"},
      {"list", "FILE", "with --out-dir: also convert the paths in FILE, one a line (- reads standard input)"},
      {"jobs", "N", "with --out-dir: convert N files at a time (default: the number of processors)"},
      {"report", "FILE", "with --out-dir: write the JSON-lines report to FILE instead of standard output"},
      {"format", "glb|gltf", "with --out-dir: the output format (default glb)"},
  };
  return options;
}

// --list alone also selects batch mode, so that RunBatch can answer with the message about the
// missing --out-dir.
bool IsBatch(const Invocation& invocation) { return invocation.Has("out-dir") || invocation.Has("list"); }

int RunBatch(const Command& convert, const Invocation& invocation, const std::vector<std::string>& inputs,
             const ChildLimits& limits) {
  if (!invocation.Has("out-dir")) {
    return UsageFailure("--list converts into --out-dir DIR, which is missing");
  }
  std::vector<Job> jobs;
  unsigned width = 1;
  std::string problem = CollectJobs(invocation, inputs, jobs);
  if (problem.empty()) {
    problem = ReadWidth(invocation, width);
  }
  // A trial plan for the first job; the names are thrown away. Options that the plan refuses then
  // give one usage error here and not one failure per file. An empty `problem` means that there is
  // at least one job.
  if (problem.empty() && convert.plan) {
    std::vector<std::string> finals;
    Invocation first = invocation;
    first.input = jobs.front().input;
    first.operands = {jobs.front().output};
    problem = convert.plan(first, finals);
  }
  if (!problem.empty()) {
    return UsageFailure(problem);
  }
  std::FILE* report = stdout;
  const std::string reportPath = invocation.Get("report", "-");
  // Opening with "w" empties an existing report, so it waits until the usage checks have passed.
  if (reportPath != "-" && (report = std::fopen(reportPath.c_str(), "w")) == nullptr) {
    PrintFailure(reportPath, "write", std::strerror(errno));
    return kExitCannotWrite;
  }
  ReadersWithLibraries();  // loads the STEP plug-in once, before the children are forked
  const int code = Batch(convert, invocation, std::move(jobs), limits, width, report).Run();
  // Buffered text may reach the disk only on closing, so a full disk can show up here. The code is
  // raised to the output failure, while a higher one, such as 130 after an interrupt, is kept.
  if (report != stdout && std::fclose(report) != 0) {
    PrintFailure(reportPath, "write", std::strerror(errno));
    return std::max(code, kExitCannotWrite);
  }
  return code;
}

}  // namespace qeltviz
