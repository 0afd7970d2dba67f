#include "QELTOutputFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "TemporaryGuard.h"

namespace qelt_io {

namespace {

std::atomic<bool> g_forceNamed{false};

std::string Reason(int code) { return std::strerror(code); }

std::string CannotWrite(const std::string& path, const std::string& reason) {
  return "cannot write " + path + ": " + reason;
}

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) {
    return ".";
  }
  return slash == 0 ? "/" : path.substr(0, slash);
}

// A hidden name in `folder` that this process has not used: the pid keeps
// processes apart, the counter files of one process. A name a dead process
// left is skipped by the exclusive create.
std::string NextHiddenName(const std::string& folder) {
  static std::atomic<unsigned> counter{0};
  return folder + "/.qelt-" + std::to_string(getpid()) + "-" + std::to_string(counter++) + ".tmp";
}

bool IsFolder(const std::string& path) {
  struct stat status {};
  return stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

// Errors with which a folder's file system says it has no unnamed files.
bool LacksUnnamedFiles(int code) { return code == EOPNOTSUPP || code == EISDIR || code == EINVAL; }

bool WriteAll(int fd, const char* data, std::size_t size) {
  std::size_t done = 0;
  while (done < size) {
    const ssize_t written = write(fd, data + done, size - done);
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<std::size_t>(written);
  }
  return true;
}

// Links the open unnamed file `fd` under a fresh hidden name in `folder`.
bool LinkUnder(int fd, const std::string& folder, std::string& name, int& guard) {
  const std::string procPath = "/proc/self/fd/" + std::to_string(fd);
  for (int attempt = 0; attempt < 100; ++attempt) {
    name = NextHiddenName(folder);
    guard = output_detail::GuardTemporary(name);
    if (linkat(AT_FDCWD, procPath.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0 ||
        (errno == ENOENT && linkat(fd, "", AT_FDCWD, name.c_str(), AT_EMPTY_PATH) == 0)) {
      return true;  // the second form: /proc is not mounted
    }
    const int code = errno;
    output_detail::ReleaseTemporary(guard);
    guard = -1;
    if (code != EEXIST) {
      errno = code;
      return false;
    }
  }
  errno = EEXIST;
  return false;
}

}  // namespace

PendingFile::~PendingFile() { Discard(); }

PendingFile::PendingFile(PendingFile&& other) noexcept { *this = std::move(other); }

PendingFile& PendingFile::operator=(PendingFile&& other) noexcept {
  if (this != &other) {
    Discard();
    m_fd = other.m_fd;
    m_path = std::move(other.m_path);
    m_temporary = std::move(other.m_temporary);
    m_guard = other.m_guard;
    other.m_fd = -1;
    other.m_temporary.clear();
    other.m_guard = -1;
  }
  return *this;
}

bool PendingFile::Open(const std::string& path, std::string& error) {
  Discard();
  m_path = path;
  if (path.empty()) {
    error = "cannot write an empty path";
    return false;
  }
  if (IsFolder(path)) {
    error = CannotWrite(path, "it is a folder");
    return false;
  }
  const std::string folder = FolderOf(path);
  if (!g_forceNamed.load()) {
    m_fd = open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    if (m_fd >= 0) {
      return true;
    }
    if (!LacksUnnamedFiles(errno)) {
      error = CannotWrite(path, Reason(errno));
      return false;
    }
  }
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string name = NextHiddenName(folder);
    // Guarded before it exists, so no signal finds it unguarded.
    m_guard = output_detail::GuardTemporary(name);
    m_fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (m_fd >= 0) {
      m_temporary = name;
      return true;
    }
    const int code = errno;
    output_detail::ReleaseTemporary(m_guard);
    m_guard = -1;
    if (code != EEXIST) {
      error = CannotWrite(path, Reason(code));
      return false;
    }
  }
  error = CannotWrite(path, "no free temporary name in its folder");
  return false;
}

bool PendingFile::Write(const void* data, std::size_t size, std::string& error) {
  if (m_fd < 0) {
    error = CannotWrite(m_path, "the file is not open");
    return false;
  }
  if (!WriteAll(m_fd, static_cast<const char*>(data), size)) {
    error = CannotWrite(m_path, Reason(errno));
    return false;
  }
  return true;
}

// An unnamed file gets a hidden name first (linkat cannot replace a file),
// which the rename then moves over the path.
bool PendingFile::PlaceUnnamed(std::string& error) {
  std::string name;
  int guard = -1;
  if (!LinkUnder(m_fd, FolderOf(m_path), name, guard)) {
    error = CannotWrite(m_path, Reason(errno));
    return false;
  }
  const bool placed = rename(name.c_str(), m_path.c_str()) == 0;
  const int code = errno;
  if (!placed) {
    unlink(name.c_str());
    error = CannotWrite(m_path, Reason(code));
  }
  output_detail::ReleaseTemporary(guard);
  return placed;
}

bool PendingFile::Commit(std::string& error) {
  if (m_fd < 0) {
    error = CannotWrite(m_path, "the file is not open");
    return false;
  }
  if (!IsNamed()) {
    const bool placed = PlaceUnnamed(error);
    Close();
    return placed;
  }
  if (close(m_fd) != 0) {
    m_fd = -1;
    error = CannotWrite(m_path, Reason(errno));
    Discard();
    return false;
  }
  m_fd = -1;
  if (rename(m_temporary.c_str(), m_path.c_str()) != 0) {
    error = CannotWrite(m_path, Reason(errno));
    Discard();
    return false;
  }
  m_temporary.clear();
  output_detail::ReleaseTemporary(m_guard);
  m_guard = -1;
  return true;
}

void PendingFile::Close() {
  if (m_fd >= 0) {
    close(m_fd);
    m_fd = -1;
  }
}

void PendingFile::Discard() {
  Close();
  if (!m_temporary.empty()) {
    unlink(m_temporary.c_str());
    m_temporary.clear();
  }
  output_detail::ReleaseTemporary(m_guard);
  m_guard = -1;
}

namespace {

// What a commit is about to replace, kept until the whole output is in place.
struct Kept {
  std::string path;
  std::string backup;  // empty when nothing was there
  bool moved = false;  // the old file itself went to backup, not a second link
  int guard = -1;
};

// Keeps the file at `path`, if any, under a hidden name beside it: a second
// link where the file system allows it, else the file itself moved there.
bool KeepOld(const std::string& path, Kept& kept, std::string& error) {
  kept.path = path;
  struct stat status {};
  if (lstat(path.c_str(), &status) != 0 || S_ISDIR(status.st_mode)) {
    return true;  // nothing to keep; a folder makes the commit fail instead
  }
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string name = NextHiddenName(FolderOf(path));
    const int guard = output_detail::GuardTemporary(name);
    const bool linked = link(path.c_str(), name.c_str()) == 0;
    const int linkError = errno;
    if (linked || (linkError != EEXIST && rename(path.c_str(), name.c_str()) == 0)) {
      kept.backup = name;
      kept.moved = !linked;
      kept.guard = guard;
      return true;
    }
    const int code = linkError == EEXIST ? EEXIST : errno;
    output_detail::ReleaseTemporary(guard);
    if (code != EEXIST) {
      error = CannotWrite(path, "cannot keep the old file while replacing it: " + Reason(code));
      return false;
    }
  }
  error = CannotWrite(path, "no free temporary name in its folder");
  return false;
}

// The path holds the new file: the old one goes.
void DropKept(Kept& kept) {
  if (!kept.backup.empty()) unlink(kept.backup.c_str());
  output_detail::ReleaseTemporary(kept.guard);
}

// The path was replaced, and the output as a whole failed: the old file comes
// back, or the new one goes where there was none.
void RollBack(Kept& kept) {
  if (kept.backup.empty()) {
    unlink(kept.path.c_str());
  } else {
    rename(kept.backup.c_str(), kept.path.c_str());
  }
  output_detail::ReleaseTemporary(kept.guard);
}

// The path was not replaced after all: a moved old file goes back.
void Unkeep(Kept& kept) {
  if (kept.moved) {
    rename(kept.backup.c_str(), kept.path.c_str());
    output_detail::ReleaseTemporary(kept.guard);
  } else {
    DropKept(kept);
  }
}

}  // namespace

bool CommitTogether(std::vector<PendingFile>& files, std::string& error) {
  std::vector<Kept> replaced;
  bool ok = true;
  for (std::size_t i = 0; ok && i < files.size(); ++i) {
    Kept kept;
    // The last file needs no keeping: when it fails, its path is untouched.
    const bool last = i + 1 == files.size();
    if (!last && !KeepOld(files[i].Path(), kept, error)) {
      ok = false;
    } else if (!files[i].Commit(error)) {
      Unkeep(kept);
      ok = false;
    } else {
      replaced.push_back(std::move(kept));
    }
  }
  for (std::size_t i = replaced.size(); i-- > 0;) {
    if (ok) {
      DropKept(replaced[i]);
    } else {
      RollBack(replaced[i]);
    }
  }
  for (PendingFile& file : files) {
    file.Discard();
  }
  return ok;
}

bool WriteFilesWhole(const std::vector<std::pair<std::string, std::string>>& files, std::string& error) {
  std::vector<PendingFile> pending(files.size());
  for (std::size_t i = 0; i < files.size(); ++i) {
    if (!pending[i].Open(files[i].first, error) || !pending[i].Write(files[i].second, error)) {
      return false;
    }
  }
  return CommitTogether(pending, error);
}

namespace output_testing {
void ForceNamedTemporaries(bool force) { g_forceNamed.store(force); }
}  // namespace output_testing

}  // namespace qelt_io
