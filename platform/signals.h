// Signals and the one restore record their handlers need. The record holds
// what it takes to give the terminal back in a usable state from a signal
// handler (async-signal-safe writes only): the descriptors, the terminal
// settings from the start and of raw mode, and where the console's cursor
// stood at the last flush.
//
// SIGTERM, SIGHUP and SIGQUIT restore the terminal and end the process by the
// same signal. SIGINT counts as the break key when the keyboard is the
// terminal (it only raises a flag and wakes the waiting); otherwise it ends
// the process like SIGTERM. SIGTSTP restores before stopping; SIGCONT sets raw
// mode again and asks for a redraw; SIGWINCH asks for a redraw. Redraws happen
// on the main thread (take_redraw). SIGPIPE is ignored so that a closed
// standard output only makes writes fail.
#pragma once

#include <termios.h>

namespace dbfpeek::platform {

struct TerminalRecord {
  int out_fd = -1;  // where restore sequences go
  int in_fd = -1;   // whose settings are restored
  bool have_settings = false;
  termios start_settings{};
  bool raw = false;
  termios raw_settings{};
  bool linux_console = false;  // cursor shape by the Linux console's own sequence
};

// Installs the handlers and the wake pipe; `sigint_is_break` as described
// above. Calling it again replaces the settings.
void install_signal_handlers(bool sigint_is_break);
// Puts back the actions found at install time and forgets the terminal.
void remove_signal_handlers();

// The terminal whose settings the handlers restore (none: out_fd < 0).
void record_terminal(const TerminalRecord& record);
// What the screen has done to the terminal: `set_up` once the scroll region
// and the hidden cursor are in force; `shape_changed` once a cursor shape was
// set; the line and column (of the terminal) the cursor goes to at the end;
// the line to blank (0: none).
void record_screen(bool set_up, bool shape_changed, int rest_line, int rest_column, int blank_line);

// Writes the restore sequence for the recorded screen, when it was set up,
// and puts back the start settings. Async-signal-safe; safe to repeat.
void restore_terminal_now();
// The start settings back without touching the screen (for a stop).
void restore_settings_now();
// Raw mode again after a stop.
void reapply_raw_now();

// The descriptor that becomes readable when a signal arrived; drained by
// drain_wake().
int wake_fd();
void drain_wake();
// SIGINT arrived and take_interrupt has not yet taken it.
bool interrupt_waiting();
// A redraw was asked for (size change or continue) since the last call.
bool take_redraw();
// The terminal came back from a stop: set it up again before the redraw.
bool take_continued();

}  // namespace dbfpeek::platform
