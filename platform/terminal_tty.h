// The real terminal: its descriptors, raw mode, its size, the cursor
// position query, output, and the input queue the keys are decoded from.
#pragma once

#include <string>
#include <string_view>

#include <termios.h>

#include "platform/terminal.h"

namespace dbfpeek::platform {

class TtyTerminal : public Terminal {
 public:
  // `in_fd` is read for keys and answers, `out_fd` written; either may be -1.
  // `owned_a` and `owned_b` (-1: none) are descriptors the terminal opened
  // for itself, which the destructor closes.
  TtyTerminal(int in_fd, int out_fd, int owned_a = -1, int owned_b = -1);
  ~TtyTerminal() override;
  TtyTerminal(const TtyTerminal&) = delete;
  TtyTerminal& operator=(const TtyTerminal&) = delete;

  int in_fd() const { return in_fd_; }
  int out_fd() const { return out_fd_; }

  // Reads the settings of the start, which leave_raw and a restore put back;
  // false when there are none to read. Done once, before anything changes
  // them (enter_raw reads them itself when this was not called).
  bool read_start_settings();
  const termios& start_settings() const { return start_; }
  // No echo, no line buffering, no signal keys, no flow control, no CR to NL
  // translation, no output processing (the display writes CR LF itself),
  // reads that return at once. False when the settings cannot be changed.
  bool enter_raw();
  bool raw() const { return raw_; }
  // Back to the settings of the start.
  void leave_raw();
  // Raw mode again, after the terminal was given back for a stop.
  void reapply_raw();

  // Lines and columns, or false when the terminal does not tell.
  bool size(int& lines, int& columns) const;

  // Asks where the cursor stands (CSI 6n) and waits at most timeout_ms for
  // the answer. Bytes that arrive meanwhile and are not the answer stay in
  // pending(), in order. Outside raw mode the echo and line buffering are
  // switched off for the time of the question, and until leave_raw when no
  // answer came in time.
  bool query_cursor(int& line, int& column, int timeout_ms);

  void write(std::string_view bytes);

  // pending() holds at most a few thousand bytes; reads stop there, so that
  // the terminal holds back a flood of input instead of the program's memory.
  std::string& pending() override { return pending_; }
  // Reads nothing while a SIGINT waits to be taken (take_interrupt): the
  // interrupt goes before the bytes that arrive after it.
  bool read_available() override;
  // Also woken by any signal (the wake pipe, which is left for the terminal
  // session to drain).
  bool wait_input(int timeout_ms) override;
  // Whether the last wait_input was woken by the wake pipe, which then needs
  // draining.
  bool woken() const { return woken_; }
  void discard_input() override;

  // The terminal has hung up: its other side is gone (a read at the end of
  // file, or POLLHUP, with nothing to read) or reading it fails with EIO. No
  // key will come from it again.
  bool hung_up() const { return hung_up_; }

 private:
  // Reads what is there now into pending(), up to its limit; notes a hang-up.
  void read_now();
  void take_cooked_type_ahead();

  int in_fd_;
  int out_fd_;
  int owned_[2];
  bool raw_ = false;
  bool have_start_ = false;
  bool hung_up_ = false;
  // Echo off outside raw mode while a position answer may still come.
  bool quiet_ = false;
  bool asked_ = false;  // the position was asked for
  termios quiet_saved_{};
  // The input events the last wait saw and no read has taken yet.
  short ready_events_ = 0;
  bool woken_ = false;
  termios start_{};
  termios raw_settings_{};
  std::string pending_;
};

// Finds a cursor position report (ESC [ line ; column R) in `bytes`, takes it
// out and gives its numbers. False when there is none.
bool take_cursor_report(std::string& bytes, int& line, int& column);

}  // namespace dbfpeek::platform
