#ifndef QELT_STEP_TEXT_H
#define QELT_STEP_TEXT_H

// The text of a STEP file read whole for the decoders: one allocation of the
// file's size, filled block by block, and only once its first block has shown
// that it is a STEP exchange structure, so that a large file that is not one
// costs one small read. Also the memory limit the process runs under, which
// a reader checks a file's size against before reading it at all.

#include <atomic>
#include <cstddef>
#include <string>

namespace qelt_step {

// Whether `bytes`, the first of a file, may begin an exchange structure:
// "ISO-10303-21;" after any white space, comments and a UTF-8 byte-order mark.
// True as well when they end before anything else shows (a file of white
// space, a comment longer than what was read): the parser decides those.
bool BeginsAsStep(const char* bytes, std::size_t size);

// BeginsAsStep on the first 4 KiB of the file at `path`; true when they cannot
// be read, which the reader reports in its own words.
bool FileBeginsAsStep(const std::string& path);

enum class TextRead {
  kRead,     // `text` holds the whole file
  kNotStep,  // its first bytes are not those of a STEP file; nothing more was read
  kFailed,   // it cannot be opened or read; `message` says why
  kStopped,  // `stop` turned true between two blocks; `text` is empty
};

// Reads the file at `path` into `text`. `stop` is looked at before each block
// of 16 MiB, so that a read another thread gave up on ends within one block.
TextRead ReadStepText(const std::string& path, const std::atomic<bool>& stop, std::string& text,
                      std::string& message);

// The most memory this process may hold: the smaller of its RLIMIT_RSS (which
// Linux does not enforce, and which a supervisor such as qeltviz sets to tell
// its child the limit it watches) and its RLIMIT_AS; 0 when neither is set.
unsigned long long ProcessMemoryLimit();

}  // namespace qelt_step

#endif  // QELT_STEP_TEXT_H
