// The kernel's own signal calls, for the numbers the C library keeps.
#include "platform/signal_calls.h"

#include <csignal>

#include <sys/syscall.h>
#include <unistd.h>

namespace dbfpeek::platform {
namespace {

// The kernel's signal set is 64 bits on every Linux architecture this
// builds for.
constexpr unsigned long kernel_set_size = sizeof(std::uint64_t);

}  // namespace

std::uint64_t signal_bit(int sig) {
  // Signals count from 1, so signal 1 is bit 0 and signal 33 is bit 32, which needs the 64-bit
  // one; `sig` must be 1 to 64.
  return std::uint64_t{1} << (sig - 1);
}

std::uint64_t block_signals(std::uint64_t set) {
  std::uint64_t before = 0;
  ::syscall(SYS_rt_sigprocmask, SIG_BLOCK, &set, &before, kernel_set_size);
  return before;
}

void set_signal_mask(std::uint64_t mask) {
  ::syscall(SYS_rt_sigprocmask, SIG_SETMASK, &mask, nullptr, kernel_set_size);
}

bool library_reserved(int sig) {
  // SIGRTMIN is read at run time: when it is 34, signals 32 and 33 pass and 34 does not.
  return sig >= __SIGRTMIN && sig < SIGRTMIN;
}

bool read_kernel_action(int sig, KernelAction& action) {
  return ::syscall(SYS_rt_sigaction, sig, nullptr, &action, kernel_set_size) == 0;
}

bool write_kernel_action(int sig, const KernelAction& action) {
  return ::syscall(SYS_rt_sigaction, sig, &action, nullptr, kernel_set_size) == 0;
}

bool set_handler_like(int sig, void (*handler)(int), int model) {
  KernelAction action;
  // A model without a handler of its own has no return path to borrow; `sig` then keeps its
  // action.
  if (!read_kernel_action(model, action) || action.handler == SIG_DFL ||
      action.handler == SIG_IGN) {
    return false;
  }
  action.handler = handler;
  // The copied flags may ask for the three-argument form, but `handler` takes only the number.
  action.flags &= ~static_cast<unsigned long>(SA_SIGINFO);
  action.mask = ~std::uint64_t{0};
  return write_kernel_action(sig, action);
}

void set_default_action(int sig) {
  KernelAction action;
  action.handler = SIG_DFL;
  write_kernel_action(sig, action);
}

void deliver_to_self(int sig) {
  ::syscall(SYS_tgkill, ::getpid(), ::syscall(SYS_gettid), sig);
  // A signal blocked here, as in its own handler, is only pending after the send; unblocking it
  // delivers it before the call returns.
  const std::uint64_t only = signal_bit(sig);
  ::syscall(SYS_rt_sigprocmask, SIG_UNBLOCK, &only, nullptr, kernel_set_size);
}

}  // namespace dbfpeek::platform
