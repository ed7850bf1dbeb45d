// The one restore record of the program and the restore it allows.
#include "platform/restore_record.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>

#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include "platform/output_stream.h"

namespace dbfpeek::platform {
namespace {

// The longest restore sequence is well under this: a reset scroll region, two
// cursor moves, an erase, a cursor shape and the cursor shown.
constexpr size_t restore_capacity = 128;

struct RestoreBytes {
  char bytes[restore_capacity];
  size_t size = 0;
};

// Signal handlers can reach nothing else. The settings are written by the
// main thread before they are marked known; the restore bytes are written
// into the buffer no handler reads and then made the live one; everything
// else is atomic.
struct RestoreRecord {
  RestoreSettings settings;
  std::atomic<bool> settings_known{false};
  RestoreBytes restore[2];
  std::atomic<int> live{-1};      // index of the bytes in force; -1: none
  std::atomic<int> input_fd{-1};  // standard input read ahead; -1: none
  std::atomic<int64_t> input_offset{0};
};

static_assert(std::atomic<int>::is_always_lock_free);
static_assert(std::atomic<bool>::is_always_lock_free);
static_assert(std::atomic<int64_t>::is_always_lock_free);

RestoreRecord record;

// Holds every signal off for its lifetime.
class AllSignalsWait {
 public:
  AllSignalsWait() {
    sigset_t all;
    sigfillset(&all);
    sigprocmask(SIG_BLOCK, &all, &saved_);
  }
  ~AllSignalsWait() { sigprocmask(SIG_SETMASK, &saved_, nullptr); }
  AllSignalsWait(const AllSignalsWait&) = delete;
  AllSignalsWait& operator=(const AllSignalsWait&) = delete;

 private:
  sigset_t saved_;
};

// How long an ending restore waits for a terminal that takes no output (a
// frozen emulator, a stalled link) before it drops what is left of its bytes
// and puts the settings back without waiting for the output to drain.
constexpr long end_wait_ms = 1000;
constexpr long nanoseconds_per_ms = 1000000;
constexpr long nanoseconds_per_second = 1000000000;
// The pause between two looks at a terminal's output queue.
constexpr long drain_look_ns = nanoseconds_per_ms;

// A moment on the monotonic clock, and the whole milliseconds until it.
timespec deadline_after(long ms) {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  now.tv_sec += ms / 1000;
  now.tv_nsec += (ms % 1000) * nanoseconds_per_ms;
  if (now.tv_nsec >= nanoseconds_per_second) {
    now.tv_sec += 1;
    now.tv_nsec -= nanoseconds_per_second;
  }
  return now;
}

long ms_until(const timespec& deadline) {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  const long ms =
      (deadline.tv_sec - now.tv_sec) * 1000 + (deadline.tv_nsec - now.tv_nsec) / nanoseconds_per_ms;
  return ms > 0 ? ms : 0;
}

// Writes until the deadline: a byte at a time, each once the terminal has
// room for one, so that no write waits for a reader that has stopped. False
// when the rest is dropped.
bool write_until(int fd, const char* data, size_t size, const timespec& deadline) {
  while (size > 0) {
    pollfd room{fd, POLLOUT, 0};
    const int ready = ::poll(&room, 1, static_cast<int>(ms_until(deadline)));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0 || (room.revents & POLLOUT) == 0) return false;
    const ssize_t n = ::write(fd, data, 1);
    if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) continue;
    if (n <= 0) return false;
    ++data;
    --size;
  }
  return true;
}

// Waits, until the deadline, for the terminal to have sent its output.
void drain_until(int fd, const timespec& deadline) {
  int queued = 0;
  while (::ioctl(fd, TIOCOUTQ, &queued) == 0 && queued > 0 && ms_until(deadline) > 0) {
    const timespec pause{0, drain_look_ns};
    nanosleep(&pause, nullptr);
  }
}

// Whether this process may change the terminal: its group is the terminal's
// foreground group, or the terminal is not its controlling terminal and so
// knows no groups. A group in the background leaves the terminal to the one
// in front (a shell that took it back when the job was stopped, or after the
// program that started this one ended): no restore bytes over its screen, no
// settings under its line editor.
bool in_front(int fd) {
  const pid_t front = tcgetpgrp(fd);
  return front < 0 || front == getpgrp();
}

// The restore; `ending`: for a run that ends, which waits for the terminal
// only a bounded time.
void restore(bool ending) {
  const AllSignalsWait held;
  give_back_input_now();
  if (!record.settings_known.load()) return;
  const RestoreSettings& s = record.settings;
  const int live = record.live.load();
  const timespec deadline = deadline_after(end_wait_ms);
  if (s.out_fd >= 0 && live >= 0 && in_front(s.out_fd)) {
    const RestoreBytes& bytes = record.restore[live];
    if (ending) {
      write_until(s.out_fd, bytes.bytes, bytes.size, deadline);
    } else {
      write_all(s.out_fd, bytes.bytes, bytes.size);
    }
  }
  // Done only once the bytes are out.
  record.live.store(-1);
  if (s.in_fd < 0 || !s.have_settings || !in_front(s.in_fd)) return;
  if (ending) {
    drain_until(s.in_fd, deadline);
    tcsetattr(s.in_fd, TCSANOW, &s.start_settings);
  } else {
    tcsetattr(s.in_fd, TCSADRAIN, &s.start_settings);
  }
}

}  // namespace

bool terminal_in_front(int fd) {
  return in_front(fd);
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

std::atomic<int64_t>& arm_input_give_back(int fd, int64_t offset) {
  record.input_offset.store(offset);
  record.input_fd.store(fd);
  return record.input_offset;
}

void disarm_input_give_back(int fd) {
  int armed = fd;
  record.input_fd.compare_exchange_strong(armed, -1);
}

void give_back_input_now() {
  const int fd = record.input_fd.load();
  if (fd >= 0) ::lseek(fd, static_cast<off_t>(record.input_offset.load()), SEEK_SET);
}

void restore_terminal_now() {
  restore(false);
}

void restore_terminal_for_end() {
  const AllSignalsWait held;
  const int known_fd = record.settings_known.load() ? record.settings.out_fd : -1;
  const int out_fd = known_fd >= 0 && in_front(known_fd) ? known_fd : -1;
  // While the bytes that give the terminal back go out, a Ctrl+S must not
  // stop them: the start-stop keys are off from here until they are out,
  // then on again as they were.
  termios flow{};
  const bool flow_keys_off = out_fd >= 0 && tcgetattr(out_fd, &flow) == 0 &&
                             (flow.c_iflag & IXON) != 0 && [&flow, out_fd] {
                               termios off = flow;
                               off.c_iflag &= ~static_cast<tcflag_t>(IXON);
                               return tcsetattr(out_fd, TCSANOW, &off) == 0;
                             }();
  // Stopping and starting again is what also starts output held by an
  // earlier Ctrl+S: a start alone undoes only a stop made by tcflow.
  if (out_fd >= 0) {
    tcflow(out_fd, TCOOFF);
    tcflow(out_fd, TCOON);
  }
  restore(true);
  if (flow_keys_off) {
    termios now{};
    if (tcgetattr(out_fd, &now) == 0) {
      now.c_iflag |= IXON;
      tcsetattr(out_fd, TCSANOW, &now);
    }
  }
}

}  // namespace dbfpeek::platform
