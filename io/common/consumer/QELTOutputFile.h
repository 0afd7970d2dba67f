#ifndef QELT_OUTPUT_FILE_H
#define QELT_OUTPUT_FILE_H

// Output that appears whole or not at all, whatever stops the run.
//
// A PendingFile is an output nobody sees until it is committed: the file at
// its path keeps its old content (or stays missing) until Commit puts the
// whole new one there in one rename.
//
// Where the folder's file system has them (O_TMPFILE: ext4, xfs, btrfs,
// tmpfs), the bytes go to an unnamed file in the target's folder, which the
// kernel removes however the process ends, kill -9 included. Elsewhere they go
// to a hidden name ".qelt-<pid>-<n>.tmp" in that folder, which the process
// removes when the object goes, when a write or the commit fails, and when
// SIGINT, SIGTERM or SIGHUP ends the process; only a signal that cannot be
// caught (kill -9) leaves it. A program's own handler for those signals still
// runs instead: the process is not ending, so the file stays pending. Either
// way the temporary's name does not grow with the final one, so every name the
// file system takes can be written, 255 bytes included.

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "QELTIoExport.h"

namespace qelt_io {

class QELT_IO_API PendingFile {
 public:
  PendingFile() = default;
  // Discards the file unless it was committed.
  ~PendingFile();
  PendingFile(PendingFile&& other) noexcept;
  PendingFile& operator=(PendingFile&& other) noexcept;
  PendingFile(const PendingFile&) = delete;
  PendingFile& operator=(const PendingFile&) = delete;

  // Starts the file for `path` (a pending one is discarded first), with the
  // permissions a plain open gives (0666 less the umask). False with `error`
  // ("cannot write PATH: REASON") when path is empty or a folder, or its folder
  // is missing or not writable.
  bool Open(const std::string& path, std::string& error);
  bool IsOpen() const { return m_fd >= 0; }
  const std::string& Path() const { return m_path; }
  // True when the bytes go to a hidden name rather than an unnamed file.
  bool IsNamed() const { return !m_temporary.empty(); }

  // Appends `size` bytes (null only with size 0). False with `error` when
  // they cannot be written (disk full, not open).
  bool Write(const void* data, std::size_t size, std::string& error);
  bool Write(const std::string& bytes, std::string& error) { return Write(bytes.data(), bytes.size(), error); }

  // Puts the file at Path(), replacing what is there. False with `error` when
  // it cannot be placed (the path became a folder, the folder went away); the
  // file is then discarded and the path keeps its old content. Either way the
  // object is closed after it.
  bool Commit(std::string& error);

  // Drops the pending file; the path keeps its old content. Harmless when
  // nothing is pending.
  void Discard();

 private:
  friend bool CommitTogether(std::vector<PendingFile>& files, std::string& error);
  bool PlaceUnnamed(std::string& error);
  void Close();

  int m_fd = -1;
  std::string m_path;
  std::string m_temporary;  // empty for an unnamed file
  int m_guard = -1;         // its entry in the list the signal handler removes
};

// Commits `files` as one output, in the order given (a .gltf's buffer before
// the .gltf). When one cannot be placed, the ones placed before it are rolled
// back (the old file put back, or the new one removed where there was none),
// the rest are discarded, and `error` names the failure. Every file is closed
// afterwards. Between two renames the old content of a replaced file is kept
// under a hidden name, so kill -9 at that instant can leave it there.
QELT_IO_API bool CommitTogether(std::vector<PendingFile>& files, std::string& error);

// Writes every (path, bytes) pair whole or not at all: each is opened and
// written pending, then all are committed together in the order given.
QELT_IO_API bool WriteFilesWhole(const std::vector<std::pair<std::string, std::string>>& files, std::string& error);

namespace output_testing {
// true: Open takes the hidden-name road even where unnamed files work, so
// tests can reach it on any file system; false: back to the normal choice.
QELT_IO_API void ForceNamedTemporaries(bool force);
}  // namespace output_testing

}  // namespace qelt_io

#endif  // QELT_OUTPUT_FILE_H
