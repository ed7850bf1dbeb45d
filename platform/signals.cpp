// The signal table and its handlers.
#include "platform/signals.h"

#include <atomic>
#include <cerrno>
#include <csignal>

#include <unistd.h>

#include "platform/restore_record.h"
#include "platform/signal_calls.h"
#include "platform/wake_pipe.h"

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

// The row of every real-time signal, SIGRTMIN to SIGRTMAX (numbers the C
// library fixes only at run time).
constexpr int real_time_signals = -1;
// The row of the kernel's real-time signals below SIGRTMIN, which the C
// library keeps for itself (32 and 33): set through the kernel's own call.
constexpr int library_signals = -2;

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
    {real_time_signals, Action::restore_and_die},
    {library_signals, Action::restore_and_die},
    {SIGSEGV, Action::restore_and_crash},
    {SIGBUS, Action::restore_and_crash},
    {SIGFPE, Action::restore_and_crash},
    {SIGILL, Action::restore_and_crash},
    {SIGABRT, Action::restore_and_crash},
    {SIGSYS, Action::restore_and_crash},
    {SIGTRAP, Action::restore_and_crash},
    {SIGINT, Action::interrupt},
    {SIGTSTP, Action::stop},
    {SIGCONT, Action::resume},
    {SIGWINCH, Action::resize},
    // A write past the file size limit then fails (EFBIG) like any other
    // failed write, and printing goes on. An ignored row stands for a signal
    // whose default action would end the process.
    {SIGXFSZ, Action::ignore},
    {SIGPIPE, Action::ignore},
};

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

// The actions that take the place of one that ends or stops the process:
// such a signal found ignored at start stays ignored, as the shell or nohup
// that ignored it relies on.
constexpr bool takes_over_an_end(Action action) {
  return action == Action::restore_and_die || action == Action::interrupt || action == Action::stop;
}

// The state of the handlers; the main line writes it before the handlers
// are installed, and the handlers read it.
struct SignalState {
  std::atomic<bool> sigint_is_break{true};
  std::atomic<bool> interrupted{false};
  std::atomic<unsigned> arrived{0};
  bool installed = false;
  bool set[NSIG] = {};
  struct sigaction previous[NSIG];
  KernelAction kernel_previous[NSIG];  // of the library's signals
};

static_assert(std::atomic<unsigned>::is_always_lock_free);
static_assert(std::atomic<bool>::is_always_lock_free);

SignalState state;

// The handlers run here, so that one still runs when the main stack has
// overflowed (and the terminal is raw).
alignas(16) char handler_stack[64 * 1024];

// Whether the signal has a row, and its action.
bool action_of(int sig, Action& action) {
  for (const Handled& row : handled_signals) {
    const bool matches = row.signal == real_time_signals ? sig >= SIGRTMIN && sig <= SIGRTMAX
                         : row.signal == library_signals ? library_reserved(sig)
                                                         : row.signal == sig;
    if (matches) {
      action = row.action;
      return true;
    }
  }
  return false;
}

void set_action(int sig, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  // Every other signal waits while a handler runs: a second ending signal
  // must not cut a restore short.
  sigfillset(&action.sa_mask);
  action.sa_flags = SA_RESTART | SA_ONSTACK;
  sigaction(sig, &action, nullptr);
}

// SIGCONT interrupts the call it arrives in: a read of the terminal that a
// stop cut short (SIGTTIN) must not start again on a terminal that the shell
// has meanwhile set back to its line rules, where it would wait for a line.
void set_resume_action(int sig, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigfillset(&action.sa_mask);
  action.sa_flags = SA_ONSTACK;
  sigaction(sig, &action, nullptr);
}

// Any signal can use it, those of the library too (its sigaction refuses
// them, and its raise would leave one blocked here).
[[noreturn]] void die_by(int sig) {
  set_default_action(sig);
  deliver_to_self(sig);
  _exit(128 + sig);  // only when the signal could not end it
}

void on_fatal(int sig) {
  restore_terminal_for_end();
  die_by(sig);
}

void on_crash(int sig) {
  restore_terminal_for_end();
  // Raised again with the action found at install time: the default (a core
  // dump) unless a sanitizer or a debugger had put its own there.
  struct sigaction next {};
  next.sa_handler = SIG_DFL;
  if (sig > 0 && sig < NSIG && state.set[sig]) {
    const struct sigaction& found = state.previous[sig];
    if ((found.sa_flags & SA_SIGINFO) || found.sa_handler != SIG_IGN) next = found;
  }
  sigaction(sig, &next, nullptr);
  // Pending until the handler returns, and taken before a fault comes back.
  raise(sig);
}

void on_interrupt(int sig) {
  if (!state.sigint_is_break.load()) {
    on_fatal(sig);
    return;
  }
  int saved = errno;
  state.interrupted.store(true);
  wake();
  errno = saved;
}

void on_flag(int sig) {
  int saved = errno;
  Action action = Action::ignore;
  action_of(sig, action);
  state.arrived.fetch_or(flag_of(action));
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

void use_handler_stack() {
  stack_t stack{};
  stack.ss_sp = handler_stack;
  stack.ss_size = sizeof handler_stack;
  sigaltstack(&stack, nullptr);
}

// A signal of the library's own: its handler is set the way the library set
// the one of SIGSEGV, which is always handled, so that it runs on the same
// stack with the same return path.
void install_library_signal(int sig, Action action) {
  KernelAction& found = state.kernel_previous[sig];
  if (!read_kernel_action(sig, found)) return;
  if (found.handler == SIG_IGN && takes_over_an_end(action)) return;
  state.set[sig] = set_handler_like(sig, handler_of(action), SIGSEGV);
}

}  // namespace

bool ends_by_default(int sig) {
  Action action;
  return sig > 0 && sig < NSIG && action_of(sig, action) && flag_of(action) == 0;
}

void install_signal_handlers(bool sigint_is_break, bool terminal) {
  state.sigint_is_break.store(sigint_is_break);
  if (state.installed) return;
  open_wake_pipe();
  use_handler_stack();
  for (int sig = 1; sig < NSIG; ++sig) {
    Action action;
    state.set[sig] = false;
    if (!action_of(sig, action) || (!terminal && needs_terminal(action))) continue;
    if (library_reserved(sig)) {
      install_library_signal(sig, action);
      continue;
    }
    if (sigaction(sig, nullptr, &state.previous[sig]) != 0) continue;
    const bool ignored =
        !(state.previous[sig].sa_flags & SA_SIGINFO) && state.previous[sig].sa_handler == SIG_IGN;
    if (ignored && takes_over_an_end(action)) continue;
    state.set[sig] = true;
    if (action == Action::resume) {
      set_resume_action(sig, handler_of(action));
    } else {
      set_action(sig, handler_of(action));
    }
  }
  state.installed = true;
}

void remove_signal_handlers() {
  if (state.installed) {
    for (int sig = 1; sig < NSIG; ++sig) {
      if (state.set[sig] && library_reserved(sig)) {
        write_kernel_action(sig, state.kernel_previous[sig]);
      } else if (state.set[sig]) {
        sigaction(sig, &state.previous[sig], nullptr);
      }
      state.set[sig] = false;
    }
    state.installed = false;
  }
  forget_restore();
  state.interrupted.store(false);
  state.arrived.store(0);
}

void stop_process() {
  set_action(SIGTSTP, SIG_DFL);
  raise(SIGTSTP);
  // Stopped until SIGCONT; then on from here.
  set_action(SIGTSTP, on_flag);
}

void end_by_signal(int sig) {
  restore_terminal_for_end();
  die_by(sig);
}

bool interrupt_waiting() {
  return state.interrupted.load();
}

bool signals_waiting() {
  return state.arrived.load() != 0;
}

bool take_interrupt() {
  return state.interrupted.exchange(false);
}

SignalsArrived take_signals() {
  const unsigned flags = state.arrived.exchange(0);
  return SignalsArrived{(flags & flag_of(Action::stop)) != 0,
                        (flags & flag_of(Action::resume)) != 0,
                        (flags & flag_of(Action::resize)) != 0};
}

}  // namespace dbfpeek::platform
