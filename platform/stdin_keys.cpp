// Bytes of a redirected standard input as keys. A regular file is read ahead
// a block at a time with positioned reads, which leave the file's offset
// alone; the offset is set just after the last key taken at the end (here,
// and by the signal handlers through the restore record). Any other input is
// read one byte at a time, so that nothing after the bytes used is taken from
// a shared input.
#include "platform/stdin_keys.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "platform/process.h"
#include "platform/restore_record.h"
#include "platform/signals.h"

namespace dbfpeek::platform {

StdinKeys::StdinKeys(int fd, std::function<bool()> interrupted,
                     std::function<bool(int)> wait_readable, std::function<void()> signal_step)
    : fd_(fd),
      interrupted_(std::move(interrupted)),
      wait_readable_(std::move(wait_readable)),
      signal_step_(std::move(signal_step)) {
  if (!interrupted_) interrupted_ = [] { return false; };
  // Not open for reading (a terminal opened only for writing): no keys at
  // all, as from an empty input. A wait for it would never end.
  if (!readable(fd_)) {
    at_end_ = true;
    return;
  }
  struct stat st;
  if (::fstat(fd_, &st) == 0 && S_ISREG(st.st_mode)) {
    const off_t at = ::lseek(fd_, 0, SEEK_CUR);
    if (at >= 0) {
      read_ahead_ = true;
      held_.next = held_.end = block_.data();
      held_.offset = at;
      held_.taken = &arm_input_give_back(fd_, held_.offset);
    }
  }
}

StdinKeys::~StdinKeys() {
  if (!read_ahead_) return;
  ::lseek(fd_, static_cast<off_t>(held_.offset), SEEK_SET);
  disarm_input_give_back(fd_);
}

bool StdinKeys::key_ready() {
  if (at_end_ || read_ahead_ || known_waiting_ > 0) return true;
  int waiting = 0;
  if (::ioctl(fd_, FIONREAD, &waiting) == 0 && waiting > 0) {
    known_waiting_ = waiting;
    return true;
  }
  return false;
}

std::optional<Key> StdinKeys::take_from_file() {
  for (;;) {
    if (held_.next != held_.end) return Key{Key::Kind::character, held_.take_held()};
    if (signal_step_) signal_step_();
    const ssize_t n = ::pread(fd_, block_.data(), block_.size(), static_cast<off_t>(held_.offset));
    if (n > 0) {
      held_.next = block_.data();
      held_.end = block_.data() + n;
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    // The end, or a read error, which ends the input as well.
    at_end_ = true;
    return std::nullopt;
  }
}

std::optional<Key> StdinKeys::take_key() {
  for (;;) {
    if (interrupted_()) return Key{Key::Kind::ctrl_break, 0};
    if (at_end_) return std::nullopt;
    if (read_ahead_) return take_from_file();
    if (known_waiting_ > 0) {
      if (signal_step_) signal_step_();
    } else if (wait_readable_ && !wait_readable_(fd_)) {
      continue;
    }
    uint8_t byte = 0;
    const ssize_t n = ::read(fd_, &byte, 1);
    if (n == 1) {
      if (known_waiting_ > 0) --known_waiting_;
      return Key{Key::Kind::character, byte};
    }
    if (!read_goes_on(n)) return std::nullopt;
  }
}

bool StdinKeys::read_goes_on(ssize_t n) {
  known_waiting_ = 0;
  if (n < 0 && errno == EINTR) return true;
  if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
    // A non-blocking descriptor: sleep until it has a byte.
    pollfd readable{fd_, POLLIN, 0};
    ::poll(&readable, 1, -1);
    return true;
  }
  // The end, or a read error, which ends the input as well.
  at_end_ = true;
  return false;
}

int StdinKeys::take_waiting_byte() {
  if (known_waiting_ <= 0 || interrupt_waiting() || signals_waiting()) return none_waiting;
  uint8_t byte = 0;
  const ssize_t n = ::read(fd_, &byte, 1);
  if (n == 1) {
    --known_waiting_;
    return byte;
  }
  return read_goes_on(n) ? read_failed : input_ended;
}

}  // namespace dbfpeek::platform
