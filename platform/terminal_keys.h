// The keys of the terminal: the bytes of Terminal's input queue decoded into
// PC keys, with SIGINT from outside as Ctrl+Break, and the wait for a lone ESC
// to show whether a sequence follows.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>

#include "platform/key_decoder.h"
#include "platform/key_source.h"
#include "platform/terminal.h"

namespace dbfpeek::platform {

class TerminalKeys : public KeySource {
 public:
  struct Options {
    // How long the start of a sequence (a lone ESC above all) may wait for
    // the rest before it is decoded as it stands: a sequence whose bytes a
    // slow link brings up to this far apart is still one key.
    int sequence_wait_ms = 150;
    // SIGINT since the last call (none: never).
    std::function<bool()> interrupted;
    // A monotonic clock in milliseconds; the system's by default.
    std::function<int64_t()> now_ms;
    // The terminal sends typed characters in UTF-8.
    bool utf8 = false;
    // How far apart an ESC and the key after it may come and still be one
    // Alt key: a terminal sends both in one write, a person's Esc and next
    // key are keystrokes apart.
    int alt_window_ms = 10;
  };

  TerminalKeys(Terminal& terminal, Options options);

  std::optional<Key> take_key() override;
  // Sleeps until the terminal has input or a signal arrives; while the start
  // of a sequence is held, no longer than its wait.
  void wait() override;
  // Never sure: taking a terminal's key never sleeps, and what is shown is
  // written out before wait() sleeps.
  bool key_ready() override { return false; }
  void discard() override;
  // The cursor position was asked for: its answers are no keys.
  void expect_position_reports() { decoder_.expect_position_reports(); }
  bool redirected() const override { return false; }
  bool at_end() const override { return false; }

 private:
  void collect();
  int sequence_wait_left() const;

  Terminal& terminal_;
  Options options_;
  KeyDecoder decoder_;
  std::deque<Key> keys_;
  int64_t last_arrival_ms_ = 0;
};

}  // namespace dbfpeek::platform
