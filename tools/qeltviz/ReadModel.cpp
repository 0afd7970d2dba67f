#include "ReadModel.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sstream>

#include "Progress.h"
#include "QELTImportedModel.h"
#include "QELTIoText.h"
#include "Strings.h"

namespace qeltviz {

namespace {

using qelt_io::Format;

QELTReaderRegistry MakeRegistry(bool loadLibraries) {
  QELTReaderRegistry registry;
  for (ReaderEntry entry : ReaderEntries()) {
    registry.Add(entry(loadLibraries));
  }
  return registry;
}

bool ListsExtension(const char* extensions, const std::string& extension) {
  std::istringstream words(extensions);
  std::string word;
  while (words >> word) {
    if (word == extension) {
      return true;
    }
  }
  return false;
}

// The reader's own options out of the command line's.
QELTReadRequest RequestFor(const QELTReaderDescription& reader, const Invocation& invocation) {
  QELTReadRequest request;
  request.progress = invocation.progress;
  for (const QELTReaderOption& option : reader.options) {
    if (invocation.Has(option.name)) {
      request.options[option.name] = invocation.Get(option.name);
    }
  }
  return request;
}

}  // namespace

const QELTReaderRegistry& Readers() {
  static const QELTReaderRegistry registry = MakeRegistry(false);
  return registry;
}

QELTReaderRegistry ReadersWithLibraries() { return MakeRegistry(true); }

std::string NoReaderMessage(const std::string& path) {
  const std::string extension = LowerExtension(path);
  for (const MissingReader& missing : MissingReaders()) {
    if (!extension.empty() && ListsExtension(missing.extensions, extension)) {
      return "no reader for ." + extension + ": this qeltviz was built without the " + missing.name +
             " reader (install " + missing.packages + " and build again)";
    }
  }
  std::string message =
      extension.empty() ? std::string("no reader for a file without an extension") : "no reader for ." + extension;
  const size_t known = Readers().Extensions().size();
  message += known == 0 ? std::string("; this qeltviz was built without readers")
                        : Format("; qeltviz formats lists the %zu extensions this qeltviz reads", known);
  for (const MissingReader& missing : MissingReaders()) {
    message += std::string("; the ") + missing.name + " reader was left out (install " + missing.packages + ")";
  }
  return message;
}

// A damaged file can raise a warning per entity: the first few say what is
// wrong, the rest is a count.
void PrintWarnings(const std::string& path, const std::vector<std::string>& warnings) {
  constexpr size_t kShown = 20;
  CurrentProgress().End();
  const std::string file = TerminalText(path);
  for (size_t i = 0; i < warnings.size() && i < kShown; ++i) {
    std::fprintf(stderr, "qeltviz: %s: warning: %s\n", file.c_str(), TerminalText(warnings[i]).c_str());
  }
  if (warnings.size() > kShown) {
    std::fprintf(stderr, "qeltviz: %s: warning: %zu more warnings\n", file.c_str(), warnings.size() - kShown);
  }
}

int ReadModel(const std::string& path, const Invocation& invocation, QELTImportedModel& model) {
  struct stat status {};
  if (stat(path.c_str(), &status) != 0) {
    PrintFailure(path, "open", std::strerror(errno));
    return kExitBadInput;
  }
  if (!S_ISREG(status.st_mode)) {
    PrintFailure(path, "open", "not a regular file");
    return kExitBadInput;
  }
  const QELTReaderDescription* reader = Readers().Find(LowerExtension(path));
  if (reader == nullptr) {
    PrintFailure(path, "read", NoReaderMessage(path));
    return kExitBadInput;
  }
  std::string message;
  const bool read = reader->read(path.c_str(), RequestFor(*reader, invocation), model, message).IsSuccess();
  CurrentProgress().End();
  if (!invocation.quiet) {
    PrintWarnings(path, model.GetWarnings());
  }
  if (!read) {
    PrintFailure(path, "read (" + reader->name + " reader)",
                 message.empty() ? "the reader failed without a message" : message);
    return kExitBadInput;
  }
  return kExitDone;
}

}  // namespace qeltviz
