// The restore record, the signal handlers and the wake pipe.
#include "platform/signals.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

#include "platform/output_stream.h"

namespace dbfpeek::platform {
namespace {

enum class Action {
  restore_and_die,
  // A fault of the program itself: restore, then on to the action found at
  // install time (a sanitizer's report) or the default one.
  restore_and_crash,
  interrupt,  // the break key, or restore-and-die when the keyboard is not the terminal
  stop,
  resume,
  resize,
  ignore,
};

struct Handled {
  int signal;
  Action action;
};

// What each signal does. Every signal whose default action ends the process
// gives the terminal back first. A signal that must repaint the screen is one
// more row with Action::resize.
constexpr Handled handled_signals[] = {
    {SIGTERM, Action::restore_and_die},
    {SIGHUP, Action::restore_and_die},
    {SIGQUIT, Action::restore_and_die},
    {SIGXCPU, Action::restore_and_die},
    {SIGUSR1, Action::restore_and_die},
    {SIGUSR2, Action::restore_and_die},
    {SIGALRM, Action::restore_and_die},
    {SIGVTALRM, Action::restore_and_die},
    {SIGPROF, Action::restore_and_die},
    {SIGPOLL, Action::restore_and_die},
    {SIGPWR, Action::restore_and_die},
    {SIGSTKFLT, Action::restore_and_die},
    {SIGSEGV, Action::restore_and_crash},
    {SIGBUS, Action::restore_and_crash},
    {SIGFPE, Action::restore_and_crash},
    {SIGILL, Action::restore_and_crash},
    {SIGABRT, Action::restore_and_crash},
    {SIGSYS, Action::restore_and_crash},
    {SIGINT, Action::interrupt},
    {SIGTSTP, Action::stop},
    {SIGCONT, Action::resume},
    {SIGWINCH, Action::resize},
    // A write past the file size limit then fails (EFBIG) like any other
    // failed write, and printing goes on.
    {SIGXFSZ, Action::ignore},
    {SIGPIPE, Action::ignore},
};
constexpr int signal_count = sizeof(handled_signals) / sizeof(handled_signals[0]);

// The flags of the actions the main line applies.
constexpr unsigned flag_of(Action action) {
  switch (action) {
    case Action::stop:
      return 1u;
    case Action::resume:
      return 2u;
    case Action::resize:
      return 4u;
    default:
      return 0u;
  }
}

// Only a terminal needs them: without one, stopping at once is all a stop
// has to do.
constexpr bool needs_terminal(Action action) {
  return flag_of(action) != 0;
}

// The longest restore sequence is well under this: a reset scroll region, two
// cursor moves, an erase, a cursor shape and the cursor shown.
constexpr size_t restore_capacity = 128;

struct RestoreBytes {
  char bytes[restore_capacity];
  size_t size = 0;
};

// The one mutable global of the program: signal handlers can reach nothing
// else. The settings are written by the main thread before they are marked
// known; the restore bytes are written into the buffer no handler reads and
// then made the live one; everything else is atomic.
struct RestoreRecord {
  RestoreSettings settings;
  std::atomic<bool> settings_known{false};
  RestoreBytes restore[2];
  std::atomic<int> live{-1};  // index of the bytes in force; -1: none
  std::atomic<bool> sigint_is_break{true};
  std::atomic<bool> interrupted{false};
  std::atomic<unsigned> arrived{0};
  int wake_read = -1;
  int wake_write = -1;
  bool installed = false;
  bool set[signal_count] = {};
  struct sigaction previous[signal_count];
};

static_assert(std::atomic<unsigned>::is_always_lock_free);
static_assert(std::atomic<int>::is_always_lock_free);
static_assert(std::atomic<bool>::is_always_lock_free);

RestoreRecord record;

void wake() {
  if (record.wake_write >= 0) {
    char byte = 1;
    ssize_t ignored = ::write(record.wake_write, &byte, 1);
    (void)ignored;
  }
}

int row_of(int sig) {
  for (int i = 0; i < signal_count; ++i) {
    if (handled_signals[i].signal == sig) return i;
  }
  return -1;
}

Action action_of(int sig) {
  const int row = row_of(sig);
  return row >= 0 ? handled_signals[row].action : Action::ignore;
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

void on_crash(int sig) {
  restore_terminal_now();
  // Raised again with the action found at install time: the default (a core
  // dump) unless a sanitizer or a debugger had put its own there.
  struct sigaction next {};
  next.sa_handler = SIG_DFL;
  const int row = row_of(sig);
  if (row >= 0 && record.set[row]) {
    const struct sigaction& found = record.previous[row];
    if ((found.sa_flags & SA_SIGINFO) || found.sa_handler != SIG_IGN) next = found;
  }
  sigaction(sig, &next, nullptr);
  // Pending until the handler returns, and taken before a fault comes back.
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

void on_flag(int sig) {
  int saved = errno;
  record.arrived.fetch_or(flag_of(action_of(sig)));
  wake();
  errno = saved;
}

void (*handler_of(Action action))(int) {
  switch (action) {
    case Action::restore_and_die:
      return on_fatal;
    case Action::restore_and_crash:
      return on_crash;
    case Action::interrupt:
      return on_interrupt;
    case Action::stop:
    case Action::resume:
    case Action::resize:
      return on_flag;
    case Action::ignore:
      break;
  }
  return SIG_IGN;
}

}  // namespace

void install_signal_handlers(bool sigint_is_break, bool terminal) {
  record.sigint_is_break.store(sigint_is_break);
  if (record.installed) return;
  if (record.wake_read < 0) {
    int fds[2];
    if (pipe2(fds, O_NONBLOCK | O_CLOEXEC) == 0) {
      record.wake_read = fds[0];
      record.wake_write = fds[1];
    }
  }
  for (int i = 0; i < signal_count; ++i) {
    const Handled& handled = handled_signals[i];
    record.set[i] = terminal || !needs_terminal(handled.action);
    if (!record.set[i]) continue;
    sigaction(handled.signal, nullptr, &record.previous[i]);
    set_action(handled.signal, handler_of(handled.action));
  }
  record.installed = true;
}

void remove_signal_handlers() {
  if (record.installed) {
    for (int i = 0; i < signal_count; ++i) {
      if (record.set[i]) sigaction(handled_signals[i].signal, &record.previous[i], nullptr);
      record.set[i] = false;
    }
    record.installed = false;
  }
  forget_restore();
  record.interrupted.store(false);
  record.arrived.store(0);
}

void arm_restore(const RestoreSettings& settings) {
  record.settings_known.store(false);
  record.settings = settings;
  record.settings_known.store(settings.out_fd >= 0 || settings.in_fd >= 0);
}

void forget_restore() {
  record.settings_known.store(false);
  record.live.store(-1);
}

void publish_restore_bytes(std::string_view bytes) {
  if (bytes.empty()) {
    record.live.store(-1);
    return;
  }
  const int next = record.live.load() == 0 ? 1 : 0;
  RestoreBytes& into = record.restore[next];
  into.size = std::min(bytes.size(), restore_capacity);
  std::memcpy(into.bytes, bytes.data(), into.size);
  record.live.store(next);
}

void restore_terminal_now() {
  if (!record.settings_known.load()) return;
  const RestoreSettings& s = record.settings;
  const int live = record.live.exchange(-1);
  if (s.out_fd >= 0 && live >= 0) {
    const RestoreBytes& bytes = record.restore[live];
    write_all(s.out_fd, bytes.bytes, bytes.size);
  }
  if (s.in_fd >= 0 && s.have_settings) tcsetattr(s.in_fd, TCSADRAIN, &s.start_settings);
}

void stop_process() {
  set_action(SIGTSTP, SIG_DFL);
  raise(SIGTSTP);
  // Stopped until SIGCONT; then on from here.
  set_action(SIGTSTP, on_flag);
}

void end_by_signal(int sig) {
  restore_terminal_now();
  set_action(sig, SIG_DFL);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, sig);
  sigprocmask(SIG_UNBLOCK, &only, nullptr);
  raise(sig);
  _exit(128 + sig);  // only when the signal could not end it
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

bool interrupt_waiting() {
  return record.interrupted.load();
}

bool take_interrupt() {
  return record.interrupted.exchange(false);
}

SignalsArrived take_signals() {
  const unsigned flags = record.arrived.exchange(0);
  return SignalsArrived{(flags & flag_of(Action::stop)) != 0,
                        (flags & flag_of(Action::resume)) != 0,
                        (flags & flag_of(Action::resize)) != 0};
}

}  // namespace dbfpeek::platform
