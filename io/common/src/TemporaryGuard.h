#ifndef QELT_IO_TEMPORARY_GUARD_H
#define QELT_IO_TEMPORARY_GUARD_H

// The hidden temporaries of this process that SIGINT, SIGTERM or SIGHUP must
// not leave behind. While at least one is guarded, a handler for those
// signals is installed: when the disposition it replaced would have ended the
// process, it removes every guarded temporary and ends the process the same
// way (the shell sees the signal); when the program had its own handler, that
// handler runs instead and the temporaries stay with their owners. The
// previous dispositions come back when the last one is released.

#include <string>

namespace qelt_io {
namespace output_detail {

// Guards `path`; returns the entry to release, or -1 when the path does not fit
// an entry or every entry is taken (then only its owner removes it).
int GuardTemporary(const std::string& path);

// Forgets an entry GuardTemporary gave (-1 is ignored).
void ReleaseTemporary(int entry);

}  // namespace output_detail
}  // namespace qelt_io

#endif  // QELT_IO_TEMPORARY_GUARD_H
