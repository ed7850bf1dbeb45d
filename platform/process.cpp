// The start-up questions about the process, answered by the host.
#include "platform/process.h"

#include <cstdlib>

#include <fcntl.h>
#include <unistd.h>

namespace dbfpeek::platform {

bool is_terminal(int fd) {
  return isatty(fd) == 1;
}

bool readable(int fd) {
  int flags = fcntl(fd, F_GETFL);
  return flags >= 0 && (flags & O_ACCMODE) != O_WRONLY;
}

bool writable(int fd) {
  int flags = fcntl(fd, F_GETFL);
  return flags >= 0 && (flags & O_ACCMODE) != O_RDONLY;
}

int open_controlling_terminal() {
  return ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
}

std::string terminal_type() {
  const char* term = std::getenv("TERM");
  return term ? term : "";
}

}  // namespace dbfpeek::platform
