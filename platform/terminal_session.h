// The terminal session: everything the program does to the terminal, and its
// undo. Its start opens the terminal, makes the display that sets the screen
// modes (and composes their undo), fills the restore record the signal
// handlers use and installs them, and then sets raw mode; the start position
// is asked for afterwards, when it is needed. It gives the terminal back at
// the end.
//
// It is the only code that writes the restore record or takes the signals'
// flags. The handlers only restore-and-die or set flags; apply_signals() is
// the one main-line step that acts on them, and every key wait takes it:
// wait_input() for keys from the terminal, wait_readable() for the bytes of
// a redirected standard input.
#pragma once

#include <functional>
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

  // How the start goes.
  struct Start {
    int stdin_fd = 0;
    bool stdin_tty = false;
    int stdout_fd = 1;
    bool stdout_tty = false;
    // The grid's size for the terminal's lines and columns; width and
    // height as given when the terminal does not tell.
    std::function<void(int lines, int columns, int& width, int& height)> fit_grid;
    int width = 0;
    int height = 0;
    // Whether a display draws the grid on the terminal, in which glyphs.
    bool draw = true;
    TerminalCharset charset;
    bool linux_console = false;
    bool install_handlers = true;
    bool sigint_is_break = true;  // SIGINT is the break key rather than an end
  };
  // What the start found.
  struct Started {
    int width = 0;
    int height = 0;
  };

  // The whole start, in the one order that leaves no moment in which a
  // signal finds the terminal changed and cannot give it back: the terminal
  // (standard input and output where they are terminals open the right way,
  // the controlling terminal for a side that is not; nothing when neither is
  // a terminal), its size and the display; then the restore record and the
  // handlers; only then raw mode, the first change to the terminal. Called
  // once.
  Started start(const Start& how);
  // Where the terminal's cursor stands (CSI 6n), waited for up to
  // `timeout_ms`; false when there is no display or no answer came. Only
  // after start(), so that a signal while it waits finds the record filled.
  bool ask_start_position(int& line, int& column, int timeout_ms);

  // Whether the keys come from the terminal and it can be read. A keyboard
  // terminal open only for writing, with no controlling terminal to read
  // instead, is not one: its keys are an empty input.
  bool has_keyboard() const;
  TerminalDisplay* display() { return display_.get(); }

  // The main-line step: applies the stop, the resume and the resize the
  // handlers flagged since the last step. A stop gives the terminal back,
  // stops, and on continuing sets raw mode again and repaints; a resume sets
  // raw mode again and repaints; a resize repaints at the new size.
  void apply_signals();
  // The same step, only when a signal asks for it: for a key taken without
  // waiting. Costs no system call otherwise.
  void apply_signals_if_any();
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
  void open_terminal(int stdin_fd, bool stdin_tty, int stdout_fd, bool stdout_tty);
  void make_display(int width, int height, TerminalCharset charset, bool linux_console);
  void fill_restore_record();
  void install_handlers(bool sigint_is_break);

  bool started_ = false;
  bool keys_from_terminal_ = false;
  bool handlers_installed_ = false;
  bool ended_ = false;
  std::unique_ptr<TtyTerminal> tty_;
  std::unique_ptr<TerminalDisplay> display_;
};

}  // namespace dbfpeek::platform
