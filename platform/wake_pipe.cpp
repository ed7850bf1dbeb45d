// The wake pipe of the signal handlers.
#include "platform/wake_pipe.h"

#include <fcntl.h>
#include <unistd.h>

namespace dbfpeek::platform {
namespace {
int wake_read = -1;
int wake_write = -1;
}  // namespace

void open_wake_pipe() {
  if (wake_read >= 0) return;
  int fds[2];
  if (pipe2(fds, O_NONBLOCK | O_CLOEXEC) != 0) return;
  // A descriptor must be left for the table under the process's limit.
  const int spare = fcntl(fds[1], F_DUPFD_CLOEXEC, 0);
  if (spare < 0) {
    ::close(fds[0]);
    ::close(fds[1]);
    return;
  }
  ::close(spare);
  wake_read = fds[0];
  wake_write = fds[1];
}

void wake() {
  if (wake_write >= 0) {
    char byte = 1;
    ssize_t ignored = ::write(wake_write, &byte, 1);
    (void)ignored;
  }
}

int wake_fd() {
  return wake_read;
}

void drain_wake() {
  if (wake_read < 0) return;
  char buffer[64];
  while (::read(wake_read, buffer, sizeof buffer) > 0) {
  }
}

}  // namespace dbfpeek::platform
