// The restore record, the signal handlers and the wake pipe.
#include "platform/signals.h"

#include <atomic>
#include <cerrno>
#include <csignal>

#include <fcntl.h>
#include <unistd.h>

#include "platform/output_stream.h"
#include "platform/terminal.h"

namespace dbfpeek::platform {
namespace {

constexpr int handled_signals[] = {SIGTERM, SIGHUP,  SIGQUIT,  SIGINT,
                                   SIGTSTP, SIGCONT, SIGWINCH, SIGPIPE};
constexpr int signal_count = sizeof(handled_signals) / sizeof(handled_signals[0]);

// The one mutable global of the program: signal handlers can reach nothing
// else. Everything in it is written by the main thread before the handlers
// are installed, or is atomic.
struct RestoreRecord {
  TerminalRecord terminal;
  std::atomic<bool> terminal_known{false};
  std::atomic<bool> screen_set_up{false};
  std::atomic<bool> shape_changed{false};
  std::atomic<int> rest_line{1};
  std::atomic<int> rest_column{1};
  std::atomic<int> blank_line{0};
  std::atomic<bool> sigint_is_break{true};
  std::atomic<bool> interrupted{false};
  std::atomic<bool> redraw{false};
  std::atomic<bool> continued{false};
  int wake_read = -1;
  int wake_write = -1;
  bool installed = false;
  struct sigaction previous[signal_count];
};

RestoreRecord record;

void wake() {
  if (record.wake_write >= 0) {
    char byte = 1;
    ssize_t ignored = ::write(record.wake_write, &byte, 1);
    (void)ignored;
  }
}

// Appends decimal digits by hand: the library's formatting is not
// async-signal-safe.
char* put_number(char* at, int value) {
  char digits[12];
  int n = 0;
  if (value < 1) value = 1;
  while (value > 0 && n < 11) {
    digits[n++] = static_cast<char>('0' + value % 10);
    value /= 10;
  }
  while (n > 0) *at++ = digits[--n];
  return at;
}

char* put_text(char* at, const char* text) {
  while (*text) *at++ = *text++;
  return at;
}

char* put_cup(char* at, int line, int column) {
  at = put_text(at, "\x1b[");
  at = put_number(at, line);
  *at++ = ';';
  at = put_number(at, column);
  *at++ = 'H';
  return at;
}

void set_action(int sig, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(sig, &action, nullptr);
}

void on_fatal(int sig) {
  restore_terminal_now();
  set_action(sig, SIG_DFL);
  // Delivered with the default action as soon as the handler returns.
  raise(sig);
}

void on_interrupt(int sig) {
  if (!record.sigint_is_break.load()) {
    on_fatal(sig);
    return;
  }
  int saved = errno;
  record.interrupted.store(true);
  wake();
  errno = saved;
}

void on_continue(int) {
  int saved = errno;
  reapply_raw_now();
  record.continued.store(true);
  record.redraw.store(true);
  wake();
  errno = saved;
}

void on_stop(int sig) {
  int saved = errno;
  restore_terminal_now();
  set_action(sig, SIG_DFL);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, sig);
  raise(sig);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  // Stopped until SIGCONT; then on from here.
  set_action(sig, on_stop);
  on_continue(SIGCONT);
  errno = saved;
}

void on_resize(int) {
  int saved = errno;
  record.redraw.store(true);
  wake();
  errno = saved;
}

}  // namespace

void install_signal_handlers(bool sigint_is_break) {
  record.sigint_is_break.store(sigint_is_break);
  if (record.installed) return;
  if (record.wake_read < 0) {
    int fds[2];
    if (pipe2(fds, O_NONBLOCK | O_CLOEXEC) == 0) {
      record.wake_read = fds[0];
      record.wake_write = fds[1];
    }
  }
  for (int i = 0; i < signal_count; ++i)
    sigaction(handled_signals[i], nullptr, &record.previous[i]);
  set_action(SIGTERM, on_fatal);
  set_action(SIGHUP, on_fatal);
  set_action(SIGQUIT, on_fatal);
  set_action(SIGINT, on_interrupt);
  set_action(SIGTSTP, on_stop);
  set_action(SIGCONT, on_continue);
  set_action(SIGWINCH, on_resize);
  set_action(SIGPIPE, SIG_IGN);
  record.installed = true;
}

void remove_signal_handlers() {
  if (record.installed) {
    for (int i = 0; i < signal_count; ++i)
      sigaction(handled_signals[i], &record.previous[i], nullptr);
    record.installed = false;
  }
  record.terminal_known.store(false);
  record.screen_set_up.store(false);
  record.shape_changed.store(false);
  record.interrupted.store(false);
  record.redraw.store(false);
  record.continued.store(false);
}

void record_terminal(const TerminalRecord& terminal) {
  record.terminal_known.store(false);
  record.terminal = terminal;
  record.terminal_known.store(terminal.out_fd >= 0 || terminal.in_fd >= 0);
}

void record_screen(bool set_up, bool shape_changed, int rest_line, int rest_column,
                   int blank_line) {
  record.rest_line.store(rest_line);
  record.rest_column.store(rest_column);
  record.blank_line.store(blank_line);
  record.shape_changed.store(shape_changed);
  record.screen_set_up.store(set_up);
}

void restore_terminal_now() {
  if (!record.terminal_known.load()) return;
  const TerminalRecord& t = record.terminal;
  if (t.out_fd >= 0 && record.screen_set_up.load()) {
    char buffer[128];
    char* at = buffer;
    at = put_text(at, "\x1b[r");
    if (record.blank_line.load() > 0) {
      at = put_cup(at, record.blank_line.load(), 1);
      at = put_text(at, "\x1b[2K");
    }
    at = put_cup(at, record.rest_line.load(), record.rest_column.load());
    if (record.shape_changed.load()) at = put_text(at, t.linux_console ? "\x1b[?0c" : "\x1b[0 q");
    at = put_text(at, "\x1b[?25h");
    write_all(t.out_fd, buffer, static_cast<size_t>(at - buffer));
  }
  record.screen_set_up.store(false);
  restore_settings_now();
}

void restore_settings_now() {
  if (!record.terminal_known.load()) return;
  const TerminalRecord& t = record.terminal;
  if (t.in_fd >= 0 && t.have_settings) tcsetattr(t.in_fd, TCSADRAIN, &t.start_settings);
}

void reapply_raw_now() {
  if (!record.terminal_known.load()) return;
  const TerminalRecord& t = record.terminal;
  if (t.in_fd >= 0 && t.raw) tcsetattr(t.in_fd, TCSADRAIN, &t.raw_settings);
}

int wake_fd() {
  return record.wake_read;
}

void drain_wake() {
  if (record.wake_read < 0) return;
  char buffer[64];
  while (::read(record.wake_read, buffer, sizeof buffer) > 0) {
  }
}

bool take_redraw() {
  return record.redraw.exchange(false);
}
bool take_continued() {
  return record.continued.exchange(false);
}
bool interrupt_waiting() {
  return record.interrupted.load();
}
bool take_interrupt() {
  return record.interrupted.exchange(false);
}

}  // namespace dbfpeek::platform
