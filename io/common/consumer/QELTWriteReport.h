#ifndef QELT_WRITE_REPORT_H
#define QELT_WRITE_REPORT_H

// What a writer tells its caller besides its result code, the same for every
// writer: why it failed, or what it skipped on the way to a success.

#include <string>
#include <vector>

struct QELTWriteReport {
  // Why the write failed, naming the file or the node; empty after a success.
  std::string error;
  // What was skipped or left out, one entry each in the order met, each naming
  // the node or body it concerns. Kept after a failure too.
  std::vector<std::string> warnings;

  void Clear() {
    error.clear();
    warnings.clear();
  }
};

#endif  // QELT_WRITE_REPORT_H
