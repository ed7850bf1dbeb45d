// Bytes of a redirected standard input as keys. One byte is read at a time,
// so that nothing after the bytes used is taken from a shared input.
#include "platform/stdin_keys.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <utility>

namespace dbfpeek::platform {

StdinKeys::StdinKeys(int fd, std::function<bool()> interrupted,
                     std::function<bool(int)> wait_readable)
    : fd_(fd), interrupted_(std::move(interrupted)), wait_readable_(std::move(wait_readable)) {
  if (!interrupted_) interrupted_ = [] { return false; };
}

std::optional<Key> StdinKeys::take_key() {
  for (;;) {
    if (interrupted_()) return Key{Key::Kind::ctrl_break, 0};
    if (at_end_) return std::nullopt;
    if (wait_readable_ && !wait_readable_(fd_)) continue;
    uint8_t byte = 0;
    const ssize_t n = ::read(fd_, &byte, 1);
    if (n == 1) return Key{Key::Kind::character, byte};
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      // A non-blocking descriptor: sleep until it has a byte.
      pollfd readable{fd_, POLLIN, 0};
      ::poll(&readable, 1, -1);
      continue;
    }
    // The end, or a read error, which ends the input as well.
    at_end_ = true;
    return std::nullopt;
  }
}

}  // namespace dbfpeek::platform
