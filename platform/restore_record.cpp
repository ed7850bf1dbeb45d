// The one restore record of the program and the restore it allows.
#include "platform/restore_record.h"

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstring>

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

}  // namespace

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
  const AllSignalsWait held;
  give_back_input_now();
  if (!record.settings_known.load()) return;
  const RestoreSettings& s = record.settings;
  const int live = record.live.load();
  if (s.out_fd >= 0 && live >= 0) {
    const RestoreBytes& bytes = record.restore[live];
    write_all(s.out_fd, bytes.bytes, bytes.size);
  }
  // Done only once the bytes are out.
  record.live.store(-1);
  if (s.in_fd >= 0 && s.have_settings) tcsetattr(s.in_fd, TCSADRAIN, &s.start_settings);
}

void restore_terminal_for_end() {
  const AllSignalsWait held;
  const int out_fd = record.settings_known.load() ? record.settings.out_fd : -1;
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
  restore_terminal_now();
  if (flow_keys_off) {
    termios now{};
    if (tcgetattr(out_fd, &now) == 0) {
      now.c_iflag |= IXON;
      tcsetattr(out_fd, TCSANOW, &now);
    }
  }
}

}  // namespace dbfpeek::platform
