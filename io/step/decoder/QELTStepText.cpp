#include "QELTStepText.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <new>

namespace qelt_step {

namespace {

constexpr std::size_t kBlockBytes = std::size_t{16} << 20;
// Enough for a byte-order mark, white space and the keyword.
constexpr std::size_t kHeaderBytes = 4096;

// Closes the descriptor on every way out.
class OpenFile {
 public:
  explicit OpenFile(const std::string& path) : m_fd(open(path.c_str(), O_RDONLY | O_CLOEXEC)) {}
  ~OpenFile() {
    if (m_fd >= 0) close(m_fd);
  }
  OpenFile(const OpenFile&) = delete;
  OpenFile& operator=(const OpenFile&) = delete;
  int Descriptor() const { return m_fd; }

 private:
  int m_fd;
};

// Reads up to `size` bytes at `offset`, retrying short reads; the count read
// (less at the end of the file), or -1.
long long ReadAt(int fd, char* into, std::size_t size, long long offset) {
  std::size_t done = 0;
  while (done < size) {
    const ssize_t got = pread(fd, into + done, size - done, static_cast<off_t>(offset + static_cast<long long>(done)));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return -1;
    if (got == 0) break;
    done += static_cast<std::size_t>(got);
  }
  return static_cast<long long>(done);
}

TextRead Failed(const std::string& why, std::string& message) {
  message = why + ": " + std::strerror(errno);
  return TextRead::kFailed;
}

}  // namespace

bool BeginsAsStep(const char* bytes, std::size_t size) {
  static const char kKeyword[] = "ISO-10303-21;";
  const std::size_t length = sizeof kKeyword - 1;
  std::size_t at = size >= 3 && std::memcmp(bytes, "\xEF\xBB\xBF", 3) == 0 ? 3 : 0;
  for (;;) {
    while (at < size && (bytes[at] == ' ' || bytes[at] == '\t' || bytes[at] == '\r' || bytes[at] == '\n')) ++at;
    if (at + 1 < size && bytes[at] == '/' && bytes[at + 1] == '*') {
      const char* close = static_cast<const char*>(memmem(bytes + at + 2, size - at - 2, "*/", 2));
      if (close == nullptr) return true;  // a comment longer than what was read: the parser decides
      at = static_cast<std::size_t>(close - bytes) + 2;
      continue;
    }
    break;
  }
  if (size - at < length) return at == size;  // only white space and comments so far: undecided
  return std::memcmp(bytes + at, kKeyword, length) == 0;
}

bool FileBeginsAsStep(const std::string& path) {
  const OpenFile file(path);
  if (file.Descriptor() < 0) return true;  // the reader reports what cannot be opened
  char header[kHeaderBytes];
  const long long got = ReadAt(file.Descriptor(), header, sizeof header, 0);
  return got < 0 || BeginsAsStep(header, static_cast<std::size_t>(got));
}

TextRead ReadStepText(const std::string& path, const std::atomic<bool>& stop, std::string& text,
                      std::string& message) {
  text.clear();
  const OpenFile file(path);
  if (file.Descriptor() < 0) return Failed("cannot open the file", message);
  struct stat status {};
  if (fstat(file.Descriptor(), &status) != 0) return Failed("cannot read the file's size", message);
  const auto size = static_cast<std::size_t>(status.st_size);
  char header[kHeaderBytes];
  const long long headerBytes = ReadAt(file.Descriptor(), header, sizeof header, 0);
  if (headerBytes < 0) return Failed("cannot read the file", message);
  if (!BeginsAsStep(header, static_cast<std::size_t>(headerBytes))) return TextRead::kNotStep;
  try {
    text.reserve(size);
  } catch (const std::bad_alloc&) {
    message = "no memory for the file's " + std::to_string(size) + " bytes";
    return TextRead::kFailed;
  }
  // One allocation; each block grows the string into it and is read in place.
  while (text.size() < size) {
    if (stop.load(std::memory_order_relaxed)) {
      std::string().swap(text);
      return TextRead::kStopped;
    }
    const std::size_t done = text.size();
    const std::size_t block = size - done < kBlockBytes ? size - done : kBlockBytes;
    text.resize(done + block);
    const long long got = ReadAt(file.Descriptor(), &text[done], block, static_cast<long long>(done));
    if (got < 0) return Failed("cannot read the file", message);
    if (static_cast<std::size_t>(got) < block) {
      text.resize(done + static_cast<std::size_t>(got));  // the file was cut while it was read
      break;
    }
  }
  return TextRead::kRead;
}

unsigned long long ProcessMemoryLimit() {
  unsigned long long limit = 0;
  for (int resource : {RLIMIT_RSS, RLIMIT_AS}) {
    rlimit value{};
    if (getrlimit(resource, &value) != 0 || value.rlim_cur == RLIM_INFINITY) continue;
    const auto bytes = static_cast<unsigned long long>(value.rlim_cur);
    if (limit == 0 || bytes < limit) limit = bytes;
  }
  return limit;
}

}  // namespace qelt_step
