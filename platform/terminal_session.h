// The terminal session: everything the program does to the terminal, and its
// undo. It opens the terminal, sets raw mode (and takes it back), makes the
// display that sets the screen modes (and composes their undo), fills the
// restore record the signal handlers use and installs them, asks for the
// start position, and gives the terminal back at the end.
//
// It is the only code that writes the restore record or takes the signals'
// flags. The handlers only restore-and-die or set flags; apply_signals() is
// the one main-line step that acts on them, and every key wait takes it:
// wait_input() for keys from the terminal, wait_readable() for the bytes of
// a redirected standard input.
#pragma once

#include <memory>
#include <string>

#include "platform/terminal.h"
#include "platform/terminal_display.h"

namespace dbfpeek::platform {

class TtyTerminal;

class TerminalSession : public Terminal {
 public:
  TerminalSession();
  ~TerminalSession() override;  // end()
  TerminalSession(const TerminalSession&) = delete;
  TerminalSession& operator=(const TerminalSession&) = delete;

  // The start, step by step, in this order.
  //
  // The terminal: standard input and output where they are terminals open
  // the right way, the controlling terminal for a side that is not. Nothing
  // is opened when neither is a terminal.
  void open_terminal(int stdin_fd, bool stdin_tty, int stdout_fd, bool stdout_tty);
  // Raw mode, when the keys come from the terminal.
  void enter_raw_mode();
  // The terminal's lines and columns; false when there is none or it does
  // not tell.
  bool size(int& lines, int& columns) const;
  // The display that mirrors a grid of width x height onto the terminal.
  TerminalDisplay& make_display(int width, int height, TerminalCharset charset, bool linux_console);
  // What a signal handler needs to give the terminal back: the descriptors
  // and the start settings (the screen's undo follows with each update).
  void fill_restore_record();
  // `sigint_is_break`: SIGINT is the break key rather than an end.
  void install_handlers(bool sigint_is_break);
  // Where the cursor stands (CSI 6n), waited for at most timeout_ms; false
  // without an answer, or when nothing is drawn on the terminal.
  bool ask_start_position(int& line, int& column, int timeout_ms);

  // Whether a terminal is open.
  bool has_terminal() const { return tty_ != nullptr; }
  TerminalDisplay* display() { return display_.get(); }

  // The main-line step: applies the stop, the resume and the resize the
  // handlers flagged since the last step. A stop gives the terminal back,
  // stops, and on continuing sets raw mode again and repaints; a resume sets
  // raw mode again and repaints; a resize repaints at the new size.
  void apply_signals();
  // SIGINT since the last call: the break key, taken by the key sources in
  // its place among the typed bytes.
  bool take_interrupt();
  // Sleeps until `fd` is readable or a signal arrives, and takes the step;
  // true when fd is readable (or broken: a read then tells).
  bool wait_readable(int fd);

  // The keys' side, when the keys come from the terminal. wait_input takes
  // the step after every sleep. A terminal found hung up when it is read
  // ends the run as SIGHUP does (restored where it can be, then the process
  // dies by SIGHUP), so a wait never turns into a busy loop.
  std::string& pending() override;
  bool read_available() override;
  bool wait_input(int timeout_ms) override;
  void discard_input() override;

  // Gives the terminal back: the display's undo, the start settings; then
  // forgets the record and removes the handlers. Safe to call again. What the
  // display has gathered must have been written out before.
  void end();

 private:
  bool keys_from_terminal_ = false;
  bool handlers_installed_ = false;
  bool ended_ = false;
  std::unique_ptr<TtyTerminal> tty_;
  std::unique_ptr<TerminalDisplay> display_;
};

}  // namespace dbfpeek::platform
