#ifndef QELTVIZ_PROGRESS_H
#define QELTVIZ_PROGRESS_H

// The progress line of a long run: one line on stderr that the readers and
// writers update in place ("qeltviz: FILE: meshing 42%") while they work.
//
// It is shown only when stderr is a terminal, --quiet is not given and the
// input is at least kProgressMinInputBytes: small files read in well under a
// second, and a log or a pipe should not get carriage returns. The line lives
// in the child process that reads and runs the command; whatever prints a
// line of its own on stderr there (a failure, a warning) ends the progress
// line first, so that line starts in the first column.

#include <cstdio>
#include <string>
#include <utility>

#include "QELTProgress.h"

namespace qeltviz {

struct Invocation;

constexpr unsigned long long kProgressMinInputBytes = 4ull * 1024 * 1024;

// Whether a run shows progress.
bool WantsProgress(bool stderrIsTerminal, bool quiet, unsigned long long inputBytes);
// The same for this process's stderr and the invocation's input (false when
// the input cannot be opened: the read reports that).
bool WantsProgress(const Invocation& invocation);

class ProgressLine {
 public:
  // Shows nothing when `out` is null.
  ProgressLine() = default;
  ProgressLine(std::FILE* out, std::string file) : m_out(out), m_file(std::move(file)) {}

  // The callback to put in reader and writer options; calls Show.
  QELTProgress Callback();

  // Rewrites the line when the stage or the whole percentage changed.
  // `fraction` < 0: the stage cannot tell how far it is.
  void Show(const char* stage, double fraction);

  // Ends a shown line with a newline; does nothing when no line is open.
  void End();

 private:
  std::FILE* m_out = nullptr;
  std::string m_file;
  std::string m_shown;  // the text of the open line, empty when none is open
};

// The line of this process, showing nothing until StartProgress.
ProgressLine& CurrentProgress();
// Makes CurrentProgress show on stderr when WantsProgress(invocation).
void StartProgress(const Invocation& invocation);

}  // namespace qeltviz

#endif  // QELTVIZ_PROGRESS_H
