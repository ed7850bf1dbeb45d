// The signal handlers. They only restore-and-die or set flags; everything
// else is done on the main line by the terminal session
// (platform/terminal_session.h), which is the only code that takes the
// flags. What each signal does is one row of the table `handled_signals` in
// signals.cpp; docs/console.md tells it for the user. A signal whose default
// action ends or stops the process and that was ignored when the program
// started stays ignored.
#pragma once

namespace dbfpeek::platform {

// What the flag-setting handlers asked of the main line since the last call.
struct SignalsArrived {
  bool stop = false;    // SIGTSTP
  bool resume = false;  // SIGCONT: the terminal may have been changed meanwhile
  bool resize = false;  // SIGWINCH
};

// Whether the signal's default action ends the process: every row of the
// table but stop, resume and resize. dbfpeek-open passes these on.
bool ends_by_default(int sig);

// Installs the handlers (and opens the wake pipe). `sigint_is_break`: SIGINT
// is the break key rather than an end. `terminal`: there is a terminal to
// give back; without one the flag-setting handlers of stop, resume and
// resize are not installed, so that a program without a terminal stops at
// once, wherever it is. Calling it again replaces the settings.
void install_signal_handlers(bool sigint_is_break, bool terminal = true);
// Puts back the actions found at install time and forgets the terminal.
void remove_signal_handlers();

// The default action of SIGTSTP, taken on the main line: the process stops
// here until SIGCONT (unless its process group is orphaned).
void stop_process();

// The default action of a signal that ends the process, taken on the main
// line: the terminal given back, then the process dies by `sig` at once.
[[noreturn]] void end_by_signal(int sig);

// SIGINT arrived and take_interrupt has not yet taken it.
bool interrupt_waiting();
// A stop, resume or resize arrived that take_signals has not yet taken.
bool signals_waiting();
// SIGINT from outside since the last call.
bool take_interrupt();
// The flags of stop, resume and resize since the last call.
SignalsArrived take_signals();

}  // namespace dbfpeek::platform
