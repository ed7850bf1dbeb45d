// How the host's failures (errno values) become error codes, and the one
// retry rule: a call interrupted by a signal is made again.
#pragma once

#include <cerrno>

#include "services/files/viewer_error.h"

namespace dbfpeek {

// The two opens differ in the codes of their catch-all refusals.
enum class OpenPurpose { check, byte_access };

// A refused open, directory lookup or status query. ENOENT gives
// file_not_found here; the caller tells a missing directory (path_not_found)
// apart, as only it knows the path.
ErrorCode open_failure_code(int error, OpenPurpose purpose);

// A failed read or close.
ErrorCode read_failure_code(int error);

// Calls `call` until it returns anything but -EINTR.
template <class Call>
auto retry_interrupted(Call call) {
  for (;;) {
    auto result = call();
    if (result != -EINTR) return result;
  }
}

}  // namespace dbfpeek
