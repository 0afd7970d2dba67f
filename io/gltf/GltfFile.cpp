#include "GltfFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "QELTIoText.h"

namespace qelt_gltf {

namespace {

std::string Reason(int code) { return std::strerror(code); }

std::string Folder(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) {
    return ".";
  }
  return slash == 0 ? "/" : path.substr(0, slash);
}

// A hidden name beside `path` that no one else uses; the file is created
// with the usual permissions (0666 less the umask), as a direct open would.
int CreateTemporary(const std::string& path, std::string& temporary, std::string& error) {
  static std::atomic<unsigned> counter{0};
  for (int attempt = 0; attempt < 100; ++attempt) {
    temporary = Folder(path) + "/." + qelt_io::FileName(path) + ".tmp-" + std::to_string(getpid()) + "-" +
                std::to_string(counter++);
    const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
      return fd;
    }
    if (errno != EEXIST) {
      error = "cannot write " + path + ": " + Reason(errno);
      return -1;
    }
  }
  error = "cannot write " + path + ": no free temporary name beside it";
  return -1;
}

bool WriteAll(int fd, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t written = write(fd, bytes.data() + done, bytes.size() - done);
    if (written < 0) {
      if (errno == EINTR) {
        continue;
      }
      return false;
    }
    done += static_cast<std::size_t>(written);
  }
  return true;
}

void RemoveAll(const std::vector<std::string>& temporaries) {
  for (const std::string& name : temporaries) {
    unlink(name.c_str());
  }
}

}  // namespace

bool WriteFilesWhole(const std::vector<std::pair<std::string, std::string>>& files, std::string& error) {
  for (const auto& file : files) {
    struct stat status {};
    if (stat(file.first.c_str(), &status) == 0 && S_ISDIR(status.st_mode)) {
      error = "cannot write " + file.first + ": it is a folder";
      return false;
    }
  }
  std::vector<std::string> temporaries;
  for (const auto& file : files) {
    std::string temporary;
    const int fd = CreateTemporary(file.first, temporary, error);
    if (fd < 0) {
      RemoveAll(temporaries);
      return false;
    }
    temporaries.push_back(temporary);
    const bool written = WriteAll(fd, file.second);
    const int writeError = errno;
    if (close(fd) != 0 || !written) {
      error = "cannot write " + file.first + ": " + Reason(written ? errno : writeError);
      RemoveAll(temporaries);
      return false;
    }
  }
  for (std::size_t i = 0; i < files.size(); ++i) {
    if (rename(temporaries[i].c_str(), files[i].first.c_str()) != 0) {
      error = "cannot write " + files[i].first + ": " + Reason(errno);
      RemoveAll({temporaries.begin() + static_cast<std::ptrdiff_t>(i), temporaries.end()});
      return false;
    }
  }
  return true;
}

}  // namespace qelt_gltf
