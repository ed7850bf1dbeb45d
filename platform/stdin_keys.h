// The keys of a redirected standard input: its bytes, with no decoding at
// all. A regular file is read ahead in blocks, and every end of the run moves
// its offset back to just after the last key taken; from a pipe, a socket or
// a device only the bytes taken are read, one at a time, so that a reader
// after this program loses nothing.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>

#include <sys/types.h>

#include "platform/key_source.h"

namespace dbfpeek::platform {

class StdinKeys : public KeySource {
 public:
  // `fd` is standard input; `interrupted` takes a SIGINT that arrived, which
  // arrives as Ctrl+Break (none: never); the keys held from a file are taken
  // through held_keys() without asking it while no SIGINT waits
  // (interrupt_waiting). `wait_readable(fd)`, when given, sleeps until
  // fd has a byte or a signal arrived (then false), so that the signals are
  // applied while the input is waited for; without it the read itself waits.
  // `signal_step`, when given, applies the signals that arrived where a byte
  // is taken without waiting. A descriptor not open for reading is an empty
  // input.
  explicit StdinKeys(int fd = 0, std::function<bool()> interrupted = {},
                     std::function<bool(int)> wait_readable = {},
                     std::function<void()> signal_step = {});
  // Moves a file read ahead back to just after the last key taken.
  ~StdinKeys() override;
  StdinKeys(const StdinKeys&) = delete;
  StdinKeys& operator=(const StdinKeys&) = delete;

  // The next byte as a character key, reading when none is held (this
  // blocks until a byte or the end arrives); nothing at the end.
  std::optional<Key> take_key() override;
  // take_key does its own waiting.
  void wait() override {}
  // A byte is held, the input is a file (whose reads never wait) or has
  // ended, or the bytes waiting in a pipe or socket are known.
  bool key_ready() override;
  // Bytes not yet read are the rest of the input, not keys typed ahead.
  void discard() override {}
  bool redirected() const override { return true; }
  bool at_end() const override { return at_end_; }
  // A file's block read ahead; nothing is held from anything else.
  HeldKeys* held_keys() override { return read_ahead_ ? &held_ : nullptr; }
  // A byte FIONREAD counted, while no SIGINT (interrupt_waiting) and no
  // other signal (signals_waiting) waits: neither `interrupted` nor
  // `signal_step` has anything to answer then.
  int take_waiting_byte() override;

 private:
  std::optional<Key> take_from_file();
  // After a read that gave no byte: true when take_key goes on (after an
  // interruption, or once a non-blocking descriptor has a byte); false at
  // the end of the input, which a read error is too.
  bool read_goes_on(ssize_t n);

  int fd_;
  std::function<bool()> interrupted_;
  std::function<bool(int)> wait_readable_;
  std::function<void()> signal_step_;
  bool at_end_ = false;
  // A regular file: read ahead with positioned reads into block_; held_
  // holds the bytes of the block not yet taken, its offset is the file's
  // offset just after the last key taken.
  bool read_ahead_ = false;
  std::array<uint8_t, 16 * 1024> block_{};
  HeldKeys held_;
  // Anything else: bytes known to be waiting (FIONREAD), not yet read.
  int known_waiting_ = 0;
};

}  // namespace dbfpeek::platform
