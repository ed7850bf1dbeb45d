// The keys of a redirected standard input: its bytes, one at a time, with no
// decoding at all.
#pragma once

#include <functional>
#include <optional>

#include "platform/key_source.h"

namespace dbfpeek::platform {

class StdinKeys : public KeySource {
 public:
  // `fd` is standard input; `interrupted` tells of SIGINT, which arrives as
  // Ctrl+Break (none: never). `wait_readable(fd)`, when given, sleeps until
  // fd has a byte or a signal arrived (then false), so that the signals are
  // applied while the input is waited for; without it the read itself waits.
  explicit StdinKeys(int fd = 0, std::function<bool()> interrupted = {},
                     std::function<bool(int)> wait_readable = {});

  // The next byte as a character key, reading it when none is held (this
  // blocks until a byte or the end arrives); nothing at the end.
  std::optional<Key> take_key() override;
  // take_key does its own waiting.
  void wait() override {}
  // Bytes not yet read are the rest of the input, not keys typed ahead.
  void discard() override {}
  bool redirected() const override { return true; }
  bool at_end() const override { return at_end_; }

 private:
  int fd_;
  std::function<bool()> interrupted_;
  std::function<bool(int)> wait_readable_;
  bool at_end_ = false;
};

}  // namespace dbfpeek::platform
