// The keys of a redirected standard input: its bytes, with no decoding at
// all. A regular file is read ahead in blocks, and every end of the run moves
// its offset back to just after the last key taken; from a pipe, a socket or
// a device only the bytes taken are read, one at a time, so that a reader
// after this program loses nothing.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>

#include <sys/types.h>

#include "platform/key_source.h"
#include "platform/signals.h"

namespace dbfpeek::platform {

// The one source of a redirected input's bytes. The key poll takes the next
// byte with take_ready, a plain call that costs a test and a store while a
// file's block holds bytes; everything else (the block's read, the wait, the
// signals, the end) is take's, which StdinKeys::take_key goes through.
class StdinBytes {
 public:
  // `wait_readable` and `signal_step` as for StdinKeys.
  StdinBytes(int fd, std::function<bool(int)> wait_readable, std::function<void()> signal_step);
  // Moves a file read ahead back to just after the last byte taken.
  ~StdinBytes();
  StdinBytes(const StdinBytes&) = delete;
  StdinBytes& operator=(const StdinBytes&) = delete;

  // Takes the next byte into `byte` when it is there to take at once and
  // nothing comes before it: held from a file's block while no SIGINT
  // waits, or counted waiting in a pipe (FIONREAD) while no signal waits.
  // False otherwise (also when that read found the end or gave nothing):
  // take_key answers then.
  bool take_ready(uint8_t& byte) {
    if (next_ != end_ && !interrupt_waiting()) {
      byte = take_held();
      return true;
    }
    return take_counted(byte);
  }
  // The next byte, reading when none is held (this may sleep); nothing at
  // the end (at_end), or when a signal arrived while it waited or the read
  // must be made again, for the caller to answer first.
  std::optional<uint8_t> take();
  // A byte is held, the input is a file (whose reads never wait) or has
  // ended, or the bytes waiting in a pipe or socket are known.
  bool ready();
  bool at_end() const { return at_end_; }

 private:
  // The next byte of the block; one is held. The offset to give back moves
  // with it, where a signal handler finds it.
  uint8_t take_held() {
    const uint8_t byte = *next_++;
    taken_->store(++offset_, std::memory_order_relaxed);
    return byte;
  }
  bool take_counted(uint8_t& byte);
  std::optional<uint8_t> take_from_file();
  // One byte read from a pipe, a socket or a device.
  std::optional<uint8_t> read_one();
  // After a read that gave no byte: the end of the input, which a read
  // error is too, or a read to make again (after an interruption, or once a
  // non-blocking descriptor has a byte).
  void after_failed_read(ssize_t n);

  int fd_;
  std::function<bool(int)> wait_readable_;
  std::function<void()> signal_step_;
  bool at_end_ = false;
  // A regular file: read ahead with positioned reads into block_; next_ to
  // end_ are the bytes not yet taken, offset_ the file's offset just after
  // the last byte taken, also published in taken_ (the restore record's).
  bool read_ahead_ = false;
  std::array<uint8_t, 16 * 1024> block_{};
  const uint8_t* next_ = nullptr;
  const uint8_t* end_ = nullptr;
  int64_t offset_ = 0;
  std::atomic<int64_t>* taken_ = nullptr;
  // Anything else: bytes known to be waiting (FIONREAD), not yet read.
  int known_waiting_ = 0;
};

class StdinKeys final : public KeySource {
 public:
  // `fd` is standard input; `interrupted` takes a SIGINT that arrived, which
  // arrives as Ctrl+Break (none: never). `wait_readable(fd)`, when given,
  // sleeps until fd has a byte or a signal arrived (then false), so that the
  // signals are applied while the input is waited for; without it the read
  // itself waits. `signal_step`, when given, applies the signals that
  // arrived where a byte is taken without waiting. A descriptor not open for
  // reading is an empty input.
  explicit StdinKeys(int fd = 0, std::function<bool()> interrupted = {},
                     std::function<bool(int)> wait_readable = {},
                     std::function<void()> signal_step = {});

  // The next byte as a character key, reading when none is held (this
  // blocks until a byte or the end arrives); nothing at the end.
  std::optional<Key> take_key() override;
  // take_key does its own waiting.
  void wait() override {}
  bool key_ready() override { return bytes_.ready(); }
  // Bytes not yet read are the rest of the input, not keys typed ahead.
  void discard() override {}
  bool redirected() const override { return true; }
  bool at_end() const override { return bytes_.at_end(); }
  StdinBytes* stdin_bytes() override { return &bytes_; }

 private:
  std::function<bool()> interrupted_;
  StdinBytes bytes_;
};

}  // namespace dbfpeek::platform
