#include "Progress.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cmath>

#include "Command.h"

namespace qeltviz {

bool WantsProgress(bool stderrIsTerminal, bool quiet, unsigned long long inputBytes) {
  return stderrIsTerminal && !quiet && inputBytes >= kProgressMinInputBytes;
}

bool WantsProgress(const Invocation& invocation) {
  struct stat status {};
  if (stat(invocation.input.c_str(), &status) != 0) {
    return false;
  }
  return WantsProgress(isatty(STDERR_FILENO) == 1, invocation.quiet, static_cast<unsigned long long>(status.st_size));
}

QELTProgress ProgressLine::Callback() {
  QELTProgress progress;
  if (m_out != nullptr) {
    progress.report = [](void* line, const char* stage, double fraction) {
      static_cast<ProgressLine*>(line)->Show(stage, fraction);
    };
    progress.context = this;
  }
  return progress;
}

void ProgressLine::Show(const char* stage, double fraction) {
  if (m_out == nullptr || stage == nullptr) {
    return;
  }
  std::string text = "qeltviz: " + m_file + ": " + stage;
  if (fraction >= 0 && std::isfinite(fraction)) {
    text += " " + std::to_string(static_cast<int>(std::floor(std::fmin(fraction, 1.0) * 100))) + "%";
  }
  if (text == m_shown) {
    return;
  }
  // Spaces cover what is left of a longer previous text.
  const size_t cover = m_shown.size() > text.size() ? m_shown.size() - text.size() : 0;
  std::fprintf(m_out, "\r%s%*s", text.c_str(), static_cast<int>(cover), "");
  std::fflush(m_out);
  m_shown = text;
}

void ProgressLine::End() {
  if (m_out != nullptr && !m_shown.empty()) {
    std::fputc('\n', m_out);
    std::fflush(m_out);
    m_shown.clear();
  }
}

ProgressLine& CurrentProgress() {
  static ProgressLine line;
  return line;
}

void StartProgress(const Invocation& invocation) {
  CurrentProgress() = WantsProgress(invocation) ? ProgressLine(stderr, invocation.input) : ProgressLine();
}

}  // namespace qeltviz
