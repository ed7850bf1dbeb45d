// Signal calls that reach every signal number. The C library keeps the
// first two real-time signals of the kernel (32 and 33 on Linux, for thread
// cancellation and set-id calls) for itself: its sigaction refuses them and
// its masks leave them out, yet their default action ends a process. These
// calls go to the kernel directly for them.
#pragma once

#include <cstdint>

namespace dbfpeek::platform {

// Whether the C library refuses to set the signal's action.
bool library_reserved(int sig);

// A signal's action as the kernel holds it.
struct KernelAction {
  void (*handler)(int) = nullptr;
  unsigned long flags = 0;
  void (*restorer)() = nullptr;
  std::uint64_t mask = 0;
};

// Reads the action of any signal; false when the kernel refuses.
bool read_kernel_action(int sig, KernelAction& action);
// Sets the action of any signal as it was read.
bool write_kernel_action(int sig, const KernelAction& action);
// Gives a reserved signal `handler`, every signal blocked while it runs, with
// the flags and the return path of the handler the C library set for
// `model` (a signal this process gave a handler through sigaction), so that
// the handler may return as any other does.
bool set_handler_like(int sig, void (*handler)(int), int model);
// The default action, for any signal. Async-signal-safe.
void set_default_action(int sig);
// Sends the signal to the calling thread and unblocks it there: with the
// default action of a signal that ends the process, the process ends here.
// Async-signal-safe.
void deliver_to_self(int sig);

// Signal masks of any numbers, through the kernel (the library's own calls
// would drop its two signals from them).
std::uint64_t signal_bit(int sig);
// Blocks the signals of `set`; gives the mask before.
std::uint64_t block_signals(std::uint64_t set);
void set_signal_mask(std::uint64_t mask);

}  // namespace dbfpeek::platform
