// The terminal session's steps at start, its main-line signal step, and the
// end that gives the terminal back.
#include "platform/terminal_session.h"

#include <cerrno>
#include <csignal>
#include <utility>

#include <poll.h>

#include "platform/process.h"
#include "platform/restore_record.h"
#include "platform/signals.h"
#include "platform/terminal_tty.h"
#include "platform/wake_pipe.h"

namespace dbfpeek::platform {

TerminalSession::TerminalSession() = default;

TerminalSession::~TerminalSession() {
  end();
}

void TerminalSession::open_terminal(int stdin_fd, bool stdin_tty, int stdout_fd, bool stdout_tty) {
  if (!stdin_tty && !stdout_tty) return;
  keys_from_terminal_ = stdin_tty;
  int in_fd = stdin_tty && readable(stdin_fd) ? stdin_fd : -1;
  int out_fd = stdout_tty && writable(stdout_fd) ? stdout_fd : -1;
  int opened = -1;
  if (in_fd < 0 || out_fd < 0) {
    opened = open_controlling_terminal();
    if (in_fd < 0) in_fd = opened;
    if (out_fd < 0) {
      out_fd = opened >= 0 ? opened : (stdin_tty && writable(stdin_fd) ? stdin_fd : -1);
    }
  }
  tty_ = std::make_unique<TtyTerminal>(in_fd, out_fd, opened);
}

TerminalSession::Started TerminalSession::start(const Start& how) {
  Started started;
  started.width = how.width;
  started.height = how.height;
  if (started_) return started;
  started_ = true;
  open_terminal(how.stdin_fd, how.stdin_tty, how.stdout_fd, how.stdout_tty);
  int lines = 0;
  int columns = 0;
  if (tty_ && tty_->size(lines, columns) && how.fit_grid) {
    how.fit_grid(lines, columns, started.width, started.height);
  }
  if (tty_ && how.draw) make_display(started.width, started.height, how.charset, how.linux_console);
  fill_restore_record();
  if (how.install_handlers) install_handlers(how.sigint_is_break);
  if (tty_ && keys_from_terminal_) tty_->enter_raw();
  return started;
}

bool TerminalSession::ask_start_position(int& line, int& column, int timeout_ms) {
  return started_ && display_ && tty_->query_cursor(line, column, timeout_ms);
}

void TerminalSession::make_display(int width, int height, TerminalCharset charset,
                                   bool linux_console) {
  display_ = std::make_unique<TerminalDisplay>(
      *tty_, width, height, std::move(charset), linux_console,
      [](std::string_view bytes) { publish_restore_bytes(bytes); });
}

// The settings are those of the start, read before anything changes them:
// raw mode for the keys, or the quiet settings of the position question.
void TerminalSession::fill_restore_record() {
  if (!tty_) return;
  RestoreSettings settings;
  settings.out_fd = display_ ? tty_->out_fd() : -1;
  settings.have_settings = tty_->read_start_settings();
  settings.in_fd = settings.have_settings ? tty_->in_fd() : -1;
  settings.start_settings = tty_->start_settings();
  arm_restore(settings);
}

void TerminalSession::install_handlers(bool sigint_is_break) {
  install_signal_handlers(sigint_is_break, tty_ != nullptr);
  handlers_installed_ = true;
}

bool TerminalSession::has_keyboard() const {
  return tty_ && keys_from_terminal_ && tty_->in_fd() >= 0;
}

void TerminalSession::apply_signals() {
  drain_wake();
  SignalsArrived arrived = take_signals();
  if (arrived.stop) {
    restore_terminal_now();
    stop_process();
    // Continued: the terminal is set up again below, as after any resume.
    drain_wake();
    arrived.resize = take_signals().resize || arrived.resize;
    arrived.resume = true;
  }
  if (!tty_) return;
  if (arrived.resume) tty_->reapply_raw();
  if (display_ && (arrived.resume || arrived.resize)) display_->repaint(arrived.resume);
}

void TerminalSession::apply_signals_if_any() {
  if (signals_waiting()) apply_signals();
}

bool TerminalSession::take_interrupt() {
  return platform::take_interrupt();
}

bool TerminalSession::wait_readable(int fd) {
  pollfd fds[2] = {{fd, POLLIN, 0}, {wake_fd(), POLLIN, 0}};
  const int r = ::poll(fds, 2, -1);
  const int error = errno;
  // The wake pipe is drained only when it woke the wait.
  if (fds[1].revents != 0 || signals_waiting()) apply_signals();
  if (r < 0) return error != EINTR;
  return fds[0].revents != 0;
}

std::string& TerminalSession::pending() {
  return tty_->pending();
}

bool TerminalSession::read_available() {
  const bool any = tty_->read_available();
  // A keyboard terminal that has hung up gives no more keys, and no SIGHUP
  // may come (it was not the controlling terminal, or a multiplexer dropped
  // it): the run ends as on SIGHUP.
  if (tty_->hung_up()) end_by_signal(SIGHUP);
  return any;
}

bool TerminalSession::wait_input(int timeout_ms) {
  const bool ready = tty_->wait_input(timeout_ms);
  if (tty_->woken() || signals_waiting()) apply_signals();
  return ready;
}

void TerminalSession::discard_input() {
  tty_->discard_input();
}

void TerminalSession::end() {
  if (ended_) return;
  ended_ = true;
  restore_terminal_now();
  if (display_) display_->end();
  if (tty_) tty_->leave_raw();
  forget_restore();
  if (handlers_installed_) remove_signal_handlers();
}

}  // namespace dbfpeek::platform
