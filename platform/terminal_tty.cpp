// The terminal's descriptors: raw mode, size, the cursor position query and
// the raw input queue.
#include "platform/terminal_tty.h"

#include <cerrno>
#include <chrono>

#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include "platform/output_stream.h"
#include "platform/restore_record.h"
#include "platform/signals.h"
#include "platform/wake_pipe.h"

namespace dbfpeek::platform {
namespace {
// What poll reports for a terminal whose other side is gone.
constexpr short hang_up_events = POLLHUP | POLLERR | POLLNVAL;
// Bytes read from the terminal and not yet taken are held up to this many;
// beyond it the rest stays in the terminal, which then holds back the sender.
constexpr size_t pending_limit = 4096;

// Sets the terminal's settings, again when a signal cut the call short (a
// stop for SIGTTOU and the SIGCONT after it, whose handler interrupts calls).
// A process in the background sets nothing: the terminal is the settings of
// the group in front.
bool set_settings(int fd, int when, const termios& settings) {
  if (!terminal_in_front(fd)) return false;
  for (;;) {
    if (tcsetattr(fd, when, &settings) == 0) return true;
    if (errno != EINTR) return false;
  }
}
}  // namespace

TtyTerminal::TtyTerminal(int in_fd, int out_fd, int owned_a, int owned_b)
    : in_fd_(in_fd), out_fd_(out_fd), owned_{owned_a, owned_b} {}

TtyTerminal::~TtyTerminal() {
  leave_raw();
  for (int fd : owned_) {
    if (fd >= 0) ::close(fd);
  }
}

bool TtyTerminal::read_start_settings() {
  if (!have_start_ && in_fd_ >= 0) have_start_ = tcgetattr(in_fd_, &start_) == 0;
  return have_start_;
}

bool TtyTerminal::enter_raw() {
  if (in_fd_ < 0 || raw_) return raw_;
  if (!read_start_settings()) return false;
  raw_settings_ = start_;
  raw_settings_.c_iflag &= ~(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
  raw_settings_.c_oflag &= ~OPOST;
  raw_settings_.c_lflag &= ~(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  raw_settings_.c_cflag &= ~(CSIZE | PARENB);
  raw_settings_.c_cflag |= CS8;
  raw_settings_.c_cc[VMIN] = 0;
  raw_settings_.c_cc[VTIME] = 0;
  // In the background raw mode waits for the resume that brings the program
  // to the front.
  if (!set_settings(in_fd_, TCSADRAIN, raw_settings_) && terminal_in_front(in_fd_)) return false;
  raw_ = true;
  take_cooked_type_ahead();
  return true;
}

// Keys typed before raw mode went through the terminal's own line rules,
// which made Enter a line feed where they turn CR into NL: such a byte
// waiting now is the Enter the user pressed.
void TtyTerminal::take_cooked_type_ahead() {
  if ((start_.c_iflag & ICRNL) == 0 || (start_.c_iflag & IGNCR) != 0) return;
  read_now();
  for (char& byte : pending_) {
    if (byte == '\n') byte = '\r';
  }
}

void TtyTerminal::leave_raw() {
  // An answer to the position query that came twice, or too late, is not
  // left for the shell.
  if (asked_ && in_fd_ >= 0) tcflush(in_fd_, TCIFLUSH);
  asked_ = false;
  if (quiet_) {
    quiet_ = false;
    tcsetattr(in_fd_, TCSANOW, &quiet_saved_);
  }
  if (!raw_) return;
  set_settings(in_fd_, TCSADRAIN, start_);
  raw_ = false;
}

void TtyTerminal::reapply_raw() {
  if (raw_) set_settings(in_fd_, TCSADRAIN, raw_settings_);
}

bool TtyTerminal::size(int& lines, int& columns) const {
  winsize ws{};
  for (int fd : {out_fd_, in_fd_}) {
    if (fd >= 0 && ioctl(fd, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0) {
      lines = ws.ws_row;
      columns = ws.ws_col;
      return true;
    }
  }
  return false;
}

namespace {
// The cursor position query (DSR 6) and the start of its answer, which is
// CSI line ; column R.
constexpr std::string_view cursor_position_query = "\x1b[6n";
constexpr std::string_view control_sequence_introducer = "\x1b[";
}  // namespace

bool take_cursor_report(std::string& bytes, int& line, int& column) {
  for (size_t start = bytes.find(control_sequence_introducer); start != std::string::npos;
       start = bytes.find(control_sequence_introducer, start + 1)) {
    size_t at = start + control_sequence_introducer.size();
    int numbers[2] = {0, 0};
    bool ok = true;
    for (int k = 0; k < 2 && ok; ++k) {
      size_t digits = 0;
      while (at < bytes.size() && bytes[at] >= '0' && bytes[at] <= '9' && digits < 6) {
        numbers[k] = numbers[k] * 10 + (bytes[at] - '0');
        ++at;
        ++digits;
      }
      ok = digits > 0 && at < bytes.size() && bytes[at] == (k == 0 ? ';' : 'R');
      ++at;
    }
    if (ok) {
      bytes.erase(start, at - start);
      line = numbers[0];
      column = numbers[1];
      return true;
    }
  }
  return false;
}

bool TtyTerminal::query_cursor(int& line, int& column, int timeout_ms) {
  if (in_fd_ < 0 || out_fd_ < 0) return false;
  termios saved{};
  bool changed = false;
  if (!raw_ && tcgetattr(in_fd_, &saved) == 0) {
    termios quiet = saved;
    quiet.c_lflag &= ~(ECHO | ICANON);
    quiet.c_cc[VMIN] = 0;
    quiet.c_cc[VTIME] = 0;
    changed = tcsetattr(in_fd_, TCSANOW, &quiet) == 0;
  }
  write(cursor_position_query);
  asked_ = true;
  // Keys typed before the question stay ahead of what follows it.
  std::string arrived;
  bool found = false;
  using clock = std::chrono::steady_clock;
  const auto deadline = clock::now() + std::chrono::milliseconds(timeout_ms);
  while (!found) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - clock::now()).count();
    if (left <= 0) break;
    pollfd p{in_fd_, POLLIN, 0};
    int r = ::poll(&p, 1, static_cast<int>(left));
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) break;
    char buffer[256];
    ssize_t n = ::read(in_fd_, buffer, sizeof buffer);
    if (n <= 0) break;
    arrived.append(buffer, static_cast<size_t>(n));
    found = take_cursor_report(arrived, line, column);
    // Typed ahead beyond what is held: the rest waits in the terminal, and
    // the answer, if it comes, is decoded and dropped there.
    if (arrived.size() >= pending_limit) break;
  }
  if (changed) {
    if (found) {
      tcsetattr(in_fd_, TCSANOW, &saved);
    } else {
      // The answer may still be on its way: the echo stays off until the
      // end, which drops it unread.
      quiet_ = true;
      quiet_saved_ = saved;
    }
  }
  if (raw_) pending_ += arrived;
  return found;
}

void TtyTerminal::write(std::string_view bytes) {
  if (out_fd_ >= 0 && !bytes.empty()) write_all(out_fd_, bytes.data(), bytes.size());
}

void TtyTerminal::read_now() {
  if (in_fd_ < 0) return;
  while (pending_.size() < pending_limit) {
    pollfd p{in_fd_, POLLIN, 0};
    if (ready_events_ != 0) {
      // The wait has just seen the terminal readable: no need to ask again.
      p.revents = ready_events_;
      ready_events_ = 0;
    } else {
      int r = ::poll(&p, 1, 0);
      if (r < 0 && errno == EINTR) continue;
      if (r <= 0 || !(p.revents & (POLLIN | hang_up_events))) return;
    }
    // A SIGINT that arrived while the queue was looked at may be older than
    // the bytes now waiting: they stay until the interrupt has been taken,
    // so that it is seen before them.
    if (interrupt_waiting()) return;
    char buffer[pending_limit];
    const size_t room = pending_limit - pending_.size();
    ssize_t n = ::read(in_fd_, buffer, room);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // Nothing to read although the terminal said so: the end, when it has
      // hung up (in raw mode a live terminal reads 0 bytes only when someone
      // else took them first).
      if ((n < 0 && errno == EIO) || (n <= 0 && (p.revents & hang_up_events))) hung_up_ = true;
      return;
    }
    pending_.append(buffer, static_cast<size_t>(n));
    // Fewer bytes than asked for: the queue is empty now, and what arrives
    // later is read at the next look.
    if (static_cast<size_t>(n) < room) return;
  }
}

bool TtyTerminal::read_available() {
  read_now();
  return !pending_.empty();
}

bool TtyTerminal::wait_input(int timeout_ms) {
  woken_ = false;
  if (!pending_.empty()) return true;
  if (interrupt_waiting()) return false;
  pollfd fds[2] = {{in_fd_, POLLIN, 0}, {wake_fd(), POLLIN, 0}};
  int r = ::poll(fds, 2, timeout_ms);
  if (r < 0) return false;
  ready_events_ = static_cast<short>(fds[0].revents & (POLLIN | hang_up_events));
  woken_ = fds[1].revents != 0;
  return (fds[0].revents & (POLLIN | POLLHUP)) != 0 || !pending_.empty();
}

void TtyTerminal::discard_input() {
  pending_.clear();
  ready_events_ = 0;
  if (in_fd_ >= 0) tcflush(in_fd_, TCIFLUSH);
}

}  // namespace dbfpeek::platform
