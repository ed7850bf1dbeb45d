// The restore record: what it takes to give the terminal back from a signal
// handler (async-signal-safe calls only): the descriptors, the terminal
// settings from the start, and the ready-made bytes that undo what the
// display has set up, composed by the display at every update. Filled by the
// terminal session alone; read by the signal handlers (platform/signals.h)
// and by the session's own end.
#pragma once

#include <atomic>
#include <cstdint>
#include <string_view>

#include <termios.h>

namespace dbfpeek::platform {

// The terminal whose settings a restore puts back.
struct RestoreSettings {
  int out_fd = -1;  // where the restore bytes go; -1: nothing is written
  int in_fd = -1;   // whose settings are put back
  bool have_settings = false;
  termios start_settings{};
};

// The terminal a restore gives back; forget_restore() drops it.
void arm_restore(const RestoreSettings& settings);
void forget_restore();
// The bytes that undo what the terminal shows once the display's last output
// is out (empty: nothing to undo). Main thread only; the previous bytes stay
// in force for a handler until these are complete.
void publish_restore_bytes(std::string_view bytes);

// Writes the published restore bytes, once, and puts back the start
// settings, both only while this process's group is the terminal's
// foreground group (terminal_in_front); moves a standard input read ahead back to just after the
// last key taken. Every signal waits meanwhile, so that one arriving in the middle finds the
// terminal given back, not half-way. Async-signal-safe; safe to repeat.
void restore_terminal_now();
// The same, for a run that ends: output that flow control has stopped
// (Ctrl+S, or tcflow) is started again first, so that the bytes, and the
// end, do not wait for Ctrl+Q; a terminal that takes no output is waited for
// a bounded time, then the rest of the bytes is dropped and the settings are
// put back at once (TCSANOW). Async-signal-safe.
void restore_terminal_for_end();

// Whether this process may change the terminal on `fd`: its group is the
// terminal's foreground group, or the terminal is not its controlling
// terminal. Async-signal-safe.
bool terminal_in_front(int fd);

// A standard input read ahead in blocks (a regular file): the offset just
// after the last key taken, to which restore_terminal_now moves the file, so
// that a program reading the same input after this one, even after a signal
// ended this one, gets the keys not taken. Set by the key source alone; it
// is part of the restore record only because a handler must reach it. Arming
// gives the offset itself, which the source sets after every key it takes
// (a relaxed store: the handlers run on the main thread).
std::atomic<int64_t>& arm_input_give_back(int fd, int64_t offset);
void disarm_input_give_back(int fd);
// Moves the input back now (what restore_terminal_now does for it).
// Async-signal-safe.
void give_back_input_now();

}  // namespace dbfpeek::platform
