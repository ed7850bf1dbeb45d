// The keys' side of the terminal: the raw input queue that key decoding reads
// from, and the wait for more.
#pragma once

#include <string>

namespace dbfpeek::platform {

class Terminal {
 public:
  virtual ~Terminal() = default;

  // Input. Bytes read from the terminal and not yet taken, oldest first. The
  // start-up cursor-position query leaves any keys it read here, in order.
  virtual std::string& pending() = 0;
  // Appends whatever the terminal holds now to pending(), without waiting;
  // returns true when pending() is not empty afterwards.
  virtual bool read_available() = 0;
  // Sleeps until input is readable, a signal arrives, or timeout_ms passes
  // (-1: no limit). True when input is readable or pending.
  virtual bool wait_input(int timeout_ms) = 0;
  // Drops pending() and the terminal's own input queue.
  virtual void discard_input() = 0;
};

}  // namespace dbfpeek::platform
