// The wake pipe: a signal handler writes a byte into it, so that a sleep in
// poll that started just before the signal arrived still wakes.
#pragma once

namespace dbfpeek::platform {

// Opens the pipe, once. It is kept only while a descriptor is left beside it
// under the process's limit, so that the table can still be opened; without
// it a signal still interrupts a sleep, only one that begins right after the
// signal is not woken.
void open_wake_pipe();
// Async-signal-safe; does nothing without the pipe.
void wake();
// The descriptor that becomes readable when a signal arrived (-1 without
// the pipe, which poll passes over); drained by drain_wake().
int wake_fd();
void drain_wake();

}  // namespace dbfpeek::platform
