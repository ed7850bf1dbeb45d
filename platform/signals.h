// Signals and the one restore record their handlers need. The handlers only
// restore-and-die or set flags; everything else is done on the main line by
// the terminal session (platform/terminal_session.h), which is the only code
// that fills the record or takes the flags.
//
// The record holds what it takes to give the terminal back from a signal
// handler (async-signal-safe writes only): the descriptors, the terminal
// settings from the start, and the ready-made bytes that undo what the
// display has set up, composed by the display at every update.
//
// What each signal does is one row of a table in signals.cpp:
// - SIGTERM, SIGHUP, SIGQUIT and every other signal whose default action
//   ends the process (SIGXCPU, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF,
//   SIGPOLL, SIGPWR, SIGSTKFLT): restore the terminal, then die by the same
//   signal.
// - SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGSYS: restore the terminal,
//   then the same signal again with the action found at install time (the
//   default one, or a sanitizer's report).
// - SIGINT: when the keyboard is the terminal, the break key (a flag that
//   wakes the waiting); otherwise as SIGTERM.
// - SIGTSTP (stop), SIGCONT (resume), SIGWINCH (resize): a flag that wakes the
//   waiting; the session stops, sets raw mode again and repaints on the main
//   line. Installed only when there is a terminal to give back, so that a
//   program without one stops at once, wherever it is.
// - SIGPIPE and SIGXFSZ: ignored, so that a closed standard output or one past
//   the file size limit only makes writes fail.
#pragma once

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

// What the flag-setting handlers asked of the main line since the last call.
struct SignalsArrived {
  bool stop = false;    // SIGTSTP
  bool resume = false;  // SIGCONT: the terminal may have been changed meanwhile
  bool resize = false;  // SIGWINCH
};

// Installs the handlers and the wake pipe; `sigint_is_break` and `terminal`
// (whether there is a terminal to give back) as described above. Calling it
// again replaces the settings.
void install_signal_handlers(bool sigint_is_break, bool terminal = true);
// Puts back the actions found at install time and forgets the terminal.
void remove_signal_handlers();

// The terminal a restore gives back; forget_restore() drops it.
void arm_restore(const RestoreSettings& settings);
void forget_restore();
// The bytes that undo what the terminal shows once the display's last output
// is out (empty: nothing to undo). Main thread only; the previous bytes stay
// in force for a handler until these are complete.
void publish_restore_bytes(std::string_view bytes);

// Writes the published restore bytes, once, and puts back the start
// settings. Async-signal-safe; safe to repeat.
void restore_terminal_now();

// The default action of SIGTSTP, taken on the main line: the process stops
// here until SIGCONT (unless its process group is orphaned).
void stop_process();

// The default action of a signal that ends the process, taken on the main
// line: the terminal given back, then the process dies by `sig` at once.
[[noreturn]] void end_by_signal(int sig);

// The descriptor that becomes readable when a signal arrived; drained by
// drain_wake().
int wake_fd();
void drain_wake();
// SIGINT arrived and take_interrupt has not yet taken it.
bool interrupt_waiting();
// SIGINT from outside since the last call.
bool take_interrupt();
// The flags of stop, resume and resize since the last call.
SignalsArrived take_signals();

}  // namespace dbfpeek::platform
