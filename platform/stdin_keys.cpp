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

StdinBytes::StdinBytes(int fd, std::function<bool(int)> wait_readable,
                       std::function<void()> signal_step)
    : fd_(fd), wait_readable_(std::move(wait_readable)), signal_step_(std::move(signal_step)) {
  // Not open for reading (a terminal opened only for writing): no bytes at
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
      next_ = end_ = block_.data();
      offset_ = at;
      taken_ = &arm_input_give_back(fd_, offset_);
    }
  }
}

StdinBytes::~StdinBytes() {
  if (!read_ahead_) return;
  ::lseek(fd_, static_cast<off_t>(offset_), SEEK_SET);
  disarm_input_give_back(fd_);
}

bool StdinBytes::ready() {
  if (at_end_ || read_ahead_ || known_waiting_ > 0) return true;
  int waiting = 0;
  if (::ioctl(fd_, FIONREAD, &waiting) == 0 && waiting > 0) {
    known_waiting_ = waiting;
    return true;
  }
  return false;
}

std::optional<uint8_t> StdinBytes::take_from_file() {
  for (;;) {
    if (next_ != end_) return take_held();
    if (signal_step_) signal_step_();
    const ssize_t n = ::pread(fd_, block_.data(), block_.size(), static_cast<off_t>(offset_));
    if (n > 0) {
      next_ = block_.data();
      end_ = block_.data() + n;
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    // The end, or a read error, which ends the input as well.
    at_end_ = true;
    return std::nullopt;
  }
}

std::optional<uint8_t> StdinBytes::take() {
  if (at_end_) return std::nullopt;
  if (read_ahead_) return take_from_file();
  if (known_waiting_ > 0) {
    if (signal_step_) signal_step_();
  } else if (wait_readable_ && !wait_readable_(fd_)) {
    return std::nullopt;
  }
  return read_one();
}

// The read take would make, for a byte FIONREAD counted, while no SIGINT
// (interrupt_waiting) and no other signal (signals_waiting) waits: then
// take_key would have nothing to answer before it.
bool StdinBytes::take_counted(uint8_t& byte) {
  if (known_waiting_ <= 0 || interrupt_waiting() || signals_waiting()) return false;
  const std::optional<uint8_t> read = read_one();
  if (read) byte = *read;
  return read.has_value();
}

std::optional<uint8_t> StdinBytes::read_one() {
  uint8_t byte = 0;
  const ssize_t n = ::read(fd_, &byte, 1);
  if (n == 1) {
    if (known_waiting_ > 0) --known_waiting_;
    return byte;
  }
  after_failed_read(n);
  return std::nullopt;
}

void StdinBytes::after_failed_read(ssize_t n) {
  known_waiting_ = 0;
  if (n < 0 && errno == EINTR) return;
  if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
    // A non-blocking descriptor: sleep until it has a byte.
    pollfd readable{fd_, POLLIN, 0};
    ::poll(&readable, 1, -1);
    return;
  }
  // The end, or a read error, which ends the input as well.
  at_end_ = true;
}

StdinKeys::StdinKeys(int fd, std::function<bool()> interrupted,
                     std::function<bool(int)> wait_readable, std::function<void()> signal_step)
    : interrupted_(std::move(interrupted)),
      bytes_(fd, std::move(wait_readable), std::move(signal_step)) {
  if (!interrupted_) interrupted_ = [] { return false; };
}

std::optional<Key> StdinKeys::take_key() {
  for (;;) {
    if (interrupted_()) return Key{Key::Kind::ctrl_break, 0};
    if (const std::optional<uint8_t> byte = bytes_.take()) return Key{Key::Kind::character, *byte};
    if (bytes_.at_end()) return std::nullopt;
  }
}

}  // namespace dbfpeek::platform
