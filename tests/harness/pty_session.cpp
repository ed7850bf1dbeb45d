// The pty, the child process and the libvterm emulator behind PtySession.
#include "tests/harness/pty_session.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fstream>
#include <map>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vterm.h>

#include <gtest/gtest.h>

#include "tests/harness/code_page_lookups.h"

// Starts a program on a pseudo-terminal in a forked child and keeps a libvterm emulator in step
// with what it writes. Output is pulled in a single place, pump, which stores the raw bytes and
// feeds them to the emulator; the wait calls repeat pump until their condition holds, and the
// screen readers look at the emulator's state as of the last pump. Replies the emulator makes go
// back through send, which may itself pump when the pty is full. There is no thread, so nothing on
// the screen moves unless one of these calls runs.
extern char** environ;

namespace dbfpeek::testing {

// libvterm is a C library, so its callbacks are static functions that get the session back through
// the user pointer. They run inside vterm calls, such as the write in feed, and change the
// session's private fields as its friend. A result of 1 tells libvterm that the event was handled.
struct PtyCallbacks {
  static int settermprop(VTermProp prop, VTermValue* val, void* user) {
    auto* s = static_cast<PtySession*>(user);
    switch (prop) {
      case VTERM_PROP_CURSORVISIBLE:
        s->cursor_visible_ = val->boolean;
        break;
      case VTERM_PROP_CURSORBLINK:
        s->cursor_blink_ = val->boolean;
        break;
      case VTERM_PROP_CURSORSHAPE:
        s->cursor_shape_ = val->number;
        s->shape_set_ = true;
        break;
      case VTERM_PROP_ALTSCREEN:
        s->alt_screen_ = val->boolean;
        break;
      case VTERM_PROP_REVERSE:
        s->reverse_ = val->boolean;
        break;
      case VTERM_PROP_MOUSE:
        s->mouse_ = val->number;
        break;
      // Window title and icon name share one field, so whichever the program set last is the one
      // kept.
      case VTERM_PROP_TITLE:
      case VTERM_PROP_ICONNAME:
        s->title_ = val->string ? val->string : "";
        break;
      default:
        break;
    }
    return 1;
  }
  static int bell(void* user) {
    ++static_cast<PtySession*>(user)->bells_;
    return 1;
  }
  // The cells of the line are not kept; only the number of lines lost off the top is of interest.
  static int pushline(int, const VTermScreenCell*, void* user) {
    ++static_cast<PtySession*>(user)->scrollback_;
    return 1;
  }
  static void output(const char* s, size_t len, void* user) {
    static_cast<PtySession*>(user)->replies_.append(s, len);
  }
};

namespace {

// The entries are matched by position, so each must stay in the slot libvterm gives that event; a
// null slot means the event is not reported.
VTermScreenCallbacks screen_callbacks = {nullptr,
                                         nullptr,
                                         nullptr,
                                         PtyCallbacks::settermprop,
                                         PtyCallbacks::bell,
                                         nullptr,
                                         PtyCallbacks::pushline,
                                         nullptr};

using clock = std::chrono::steady_clock;

// Rounds down to whole milliseconds and stops at 0, so a passed deadline never becomes a negative
// number, which poll would take as waiting for ever. With 0.6 ms left the answer is already 0 and
// the callers give up.
int remaining_ms(clock::time_point deadline) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - clock::now());
  return left.count() < 0 ? 0 : static_cast<int>(left.count());
}

}  // namespace

PtySession::PtySession(const PtyOptions& options)
    : rows_(options.rows),
      columns_(options.columns),
      default_timeout_ms_(options.default_timeout_ms),
      answer_query_(options.answer_cursor_query) {
  vt_ = vterm_new(rows_, columns_);
  vterm_set_utf8(vt_, 1);
  vterm_output_set_callback(vt_, PtyCallbacks::output, this);
  screen_ = vterm_obtain_screen(vt_);
  vterm_screen_set_callbacks(screen_, &screen_callbacks, this);
  vterm_screen_enable_altscreen(screen_, 1);
  vterm_screen_reset(screen_, 1);
  if (!options.before_start.empty()) feed(options.before_start.data(), options.before_start.size());
  // The pty is not open yet, and a reply to the bytes fed before the start must not reach the
  // program as if it had been typed.
  replies_.clear();

  // A map keeps one value for each name, so an entry of the options replaces the inherited one
  // instead of standing beside it.
  std::map<std::string, std::string> env;
  for (char** e = environ; *e; ++e) {
    std::string entry = *e;
    auto eq = entry.find('=');
    if (eq != std::string::npos) env[entry.substr(0, eq)] = entry.substr(eq + 1);
  }
  env["TERM"] = "xterm-256color";
  env["LANG"] = "C.UTF-8";
  // Both outrank LANG, so a value inherited from the test's surroundings would defeat the locale
  // set above. The options are applied afterwards and may set them again.
  env.erase("LC_ALL");
  env.erase("LC_CTYPE");
  for (const std::string& entry : options.env) {
    auto eq = entry.find('=');
    if (eq == std::string::npos) {
      env.erase(entry);
    } else {
      env[entry.substr(0, eq)] = entry.substr(eq + 1);
    }
  }
  std::vector<std::string> env_strings;
  for (auto& [name, value] : env) env_strings.push_back(name + "=" + value);
  std::vector<char*> envp;
  // The pointers are taken only once env_strings is complete, because growing the vector moves its
  // strings and would leave earlier pointers dangling.
  for (auto& entry : env_strings) envp.push_back(entry.data());
  envp.push_back(nullptr);
  std::vector<std::string> args = options.argv;
  std::vector<char*> argv;
  for (auto& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);

  winsize ws{};
  ws.ws_row = static_cast<unsigned short>(options.claimed_rows > 0 ? options.claimed_rows : rows_);
  ws.ws_col =
      static_cast<unsigned short>(options.claimed_columns > 0 ? options.claimed_columns : columns_);
  // The size goes in when the pty is opened, so the program finds it from its first query on.
  int slave = -1;
  if (openpty(&master_, &slave, nullptr, nullptr, &ws) != 0) {
    ADD_FAILURE() << "openpty: " << std::strerror(errno);
    return;
  }
  if (!options.typed_before_start.empty() &&
      ::write(master_, options.typed_before_start.data(), options.typed_before_start.size()) !=
          static_cast<ssize_t>(options.typed_before_start.size())) {
    ADD_FAILURE() << "typing before the start: " << std::strerror(errno);
  }
  pid_ = fork();
  if (pid_ == 0) {
    // As a shell's job: a session of its own, the pty its controlling
    // terminal (unless told otherwise) and its standard descriptors.
    ::close(master_);
    // Only a session leader without a terminal can take a controlling terminal, so the new session
    // must come before TIOCSCTTY.
    setsid();
    // A failed step ends the child with _exit, which runs none of the test's exit handlers and
    // does not flush its copied stdio buffers. Status 126 stands for a failed setup here, 127
    // below for a program that could not be executed.
    if (options.controlling_terminal && ioctl(slave, TIOCSCTTY, 0) != 0) _exit(126);
    for (int fd = 0; fd <= 2; ++fd) {
      if (dup2(slave, fd) < 0) _exit(126);
    }
    if (slave > 2) ::close(slave);
    // The redirections come after the pty is on descriptors 0 to 2, so each replaces just its own
    // descriptor and the others stay on the pty.
    if (!options.stdin_path.empty()) {
      int fd = ::open(options.stdin_path.c_str(), O_RDONLY);
      if (fd < 0 || dup2(fd, 0) < 0) _exit(126);
      if (fd != 0) ::close(fd);
    }
    if (!options.stdout_path.empty()) {
      int fd = ::open(options.stdout_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (fd < 0 || dup2(fd, 1) < 0) _exit(126);
      if (fd != 1) ::close(fd);
    }
    // Nothing the test runner holds open (make's job server, ctest's pipes)
    // reaches the program: its descriptors are its own, as from a shell.
    close_range(3, ~0U, 0);
    // The test's own signal settings are not the program's.
    for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE, SIGTSTP, SIGCONT, SIGWINCH}) {
      ::signal(sig, SIG_DFL);
    }
    // A blocked signal stays blocked across execve, so the mask is emptied too; otherwise the
    // program might never receive what signal() sends.
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
  }
  ::close(slave);
  // Non-blocking, so that pump can read until EAGAIN and send can notice a full pty. The slave was
  // closed just before: while this process held it, the end of the program's side would not show
  // on the master.
  if (master_ >= 0) fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
}

PtySession::~PtySession() {
  // A child that was already reaped must not be killed, since its number may belong to another
  // process by now. The blocking reap after SIGKILL leaves no zombie behind.
  if (pid_ > 0 && !exited_) {
    ::kill(pid_, SIGKILL);
    reap(true);
  }
  if (master_ >= 0) ::close(master_);
  if (vt_) vterm_free(vt_);
}

void PtySession::feed(const char* data, size_t size) {
  vterm_input_write(vt_, data, size);
  if (!replies_.empty()) {
    if (answer_query_ && master_ >= 0) send(replies_);
    replies_.clear();
  }
}

void PtySession::send(std::string_view bytes) {
  while (!bytes.empty() && master_ >= 0) {
    ssize_t n = ::write(master_, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN) {
        // The program's output is read meanwhile, so that a program that
        // writes while keys are sent goes on; once its side of the pty is
        // closed nothing more can be sent.
        pollfd p{master_, POLLOUT | POLLIN, 0};
        ::poll(&p, 1, 1000);
        // pump returns true while the pty is open, even if nothing was read, and the write is then
        // tried again.
        if ((p.revents & (POLLIN | POLLHUP | POLLERR)) && !pump(0)) return;
        continue;
      }
      return;
    }
    // The pty may take only part of the bytes; the loop goes on with the rest.
    bytes.remove_prefix(static_cast<size_t>(n));
  }
}

void PtySession::signal(int sig) {
  // The check on pid_ matters: kill with -1, the value before a child exists, would signal every
  // process the test may reach. The signal goes to the program alone, not to its process group.
  if (pid_ > 0 && !exited_) ::kill(pid_, sig);
}

void PtySession::hang_up() {
  // The -1 keeps send and the destructor off a closed descriptor, and closed_ makes pump answer
  // false at once. The child is not reaped here, so wait_exit can still follow.
  if (master_ >= 0) ::close(master_);
  master_ = -1;
  closed_ = true;
}

void PtySession::resize(int rows, int columns) {
  // The screen readers loop over these two, so they must change together with the emulator's size.
  // Claimed sizes from the options do not apply here: the pty is told the new real size.
  rows_ = rows;
  columns_ = columns;
  vterm_set_size(vt_, rows, columns);
  winsize ws{};
  ws.ws_row = static_cast<unsigned short>(rows);
  ws.ws_col = static_cast<unsigned short>(columns);
  ioctl(master_, TIOCSWINSZ, &ws);
}

bool PtySession::pump(int timeout_ms) {
  if (closed_) return false;
  pollfd p{master_, POLLIN, 0};
  int r = ::poll(&p, 1, timeout_ms);
  // No output in time, or a poll cut short by a signal, still means an open pty.
  if (r <= 0) return true;
  char buffer[8192];
  // Reads until the pty is empty, so one call may take in many buffers of output.
  for (;;) {
    ssize_t n = ::read(master_, buffer, sizeof buffer);
    if (n > 0) {
      raw_.append(buffer, static_cast<size_t>(n));
      feed(buffer, static_cast<size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN) return true;
    // EIO: every slave descriptor is closed.
    closed_ = true;
    return false;
  }
}

bool PtySession::wait_for(const std::function<bool()>& pred, int timeout_ms) {
  const auto deadline =
      clock::now() + std::chrono::milliseconds(timeout_ms < 0 ? default_timeout_ms_ : timeout_ms);
  for (;;) {
    // The condition is tested before the time, so it is checked at least once even with a timeout
    // of 0.
    if (pred()) return true;
    int left = remaining_ms(deadline);
    if (left == 0) return false;
    // At most 50 ms pass between two checks, because a condition may depend on something other
    // than output, as wait_for_read does.
    if (!pump(std::min(left, 50))) {
      // The last output may have met the condition just as the pty closed, so it is tested once
      // more. No further output can come, so the rest of the time is not waited out.
      return pred();
    }
  }
}

bool PtySession::wait_for_text(std::string_view text, int timeout_ms) {
  return wait_for(
      [&] {
        // Each row is searched by itself, so a text that wraps onto the next line is not found.
        for (int line = 1; line <= rows_; ++line) {
          if (row_text(line).find(text) != std::string::npos) return true;
        }
        return false;
      },
      timeout_ms);
}

bool PtySession::wait_for_output(std::string_view bytes, int count, int timeout_ms) {
  return wait_for(
      [&] {
        int found = 0;
        // Counts from the start of the whole run, not from the call, and lets matches overlap:
        // "aa" is found twice in "aaa".
        for (size_t at = raw_.find(bytes); at != std::string::npos; at = raw_.find(bytes, at + 1)) {
          if (++found >= count) return true;
        }
        return false;
      },
      timeout_ms);
}

void PtySession::reap(bool block) {
  if (exited_ || pid_ <= 0) return;
  int status = 0;
  // wait4 also fills usage_, which stays zero until the child is reaped. Without blocking it
  // returns 0 for a child still running, and exited_ stays false.
  pid_t r = wait4(pid_, &status, block ? 0 : WNOHANG, &usage_);
  if (r == pid_) {
    exited_ = true;
    status_ = status;
  }
}

bool PtySession::wait_exit(int timeout_ms) {
  const auto deadline =
      clock::now() + std::chrono::milliseconds(timeout_ms < 0 ? default_timeout_ms_ : timeout_ms);
  for (;;) {
    reap(false);
    // The output is read to its end before the exit counts.
    if (exited_) {
      // Output can remain in the pty after the program has ended. The loop stops when the pty
      // closes, when nothing is ready, which happens if a descendant still holds the slave open,
      // or at the deadline.
      while (pump(0) && remaining_ms(deadline) > 0) {
        pollfd p{master_, POLLIN, 0};
        if (::poll(&p, 1, 0) <= 0) break;
      }
      return true;
    }
    int left = remaining_ms(deadline);
    if (left == 0) return false;
    // With the pty gone there is nothing to read: only the time passes.
    if (closed_) {
      ::poll(nullptr, 0, std::min(left, 20));
    } else {
      pump(std::min(left, 20));
    }
  }
}

bool PtySession::terminal_settings(termios& settings) const {
  // A pty's master and slave share one set of settings.
  return master_ >= 0 && tcgetattr(master_, &settings) == 0;
}

int PtySession::exit_code() const {
  // Also -1 while the exit has not been seen yet, so wait_exit must come first.
  if (!exited_ || !WIFEXITED(status_)) return -1;
  return WEXITSTATUS(status_);
}

int PtySession::exit_signal() const {
  if (!exited_ || !WIFSIGNALED(status_)) return 0;
  return WTERMSIG(status_);
}

double PtySession::processor_seconds() const {
  auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
  return seconds(usage_.ru_utime) + seconds(usage_.ru_stime);
}

long long PtySession::bytes_read() const {
  // The file holds pairs of a name with its colon and a number, read one pair at a time until the
  // wanted name turns up.
  std::ifstream io("/proc/" + std::to_string(pid_) + "/io");
  for (std::string key; io >> key;) {
    long long value = 0;
    if (!(io >> value)) break;
    if (key == "rchar:") return value;
  }
  return -1;
}

bool PtySession::wait_for_read(long long since, int timeout_ms) {
  return wait_for([&] { return bytes_read() > since; }, timeout_ms);
}

char32_t PtySession::cell_char(int line, int column) const {
  // Lines and columns from 1 become libvterm's positions from 0. A position off the screen reads
  // as a blank, and only the first code point of a cell is returned, without combining marks.
  VTermScreenCell cell{};
  VTermPos pos{line - 1, column - 1};
  if (!vterm_screen_get_cell(screen_, pos, &cell)) return U' ';
  if (cell.chars[0] == 0) return U' ';
  // libvterm marks the second cell of a wide character so.
  if (cell.chars[0] == static_cast<uint32_t>(-1)) return wide_continuation;
  return static_cast<char32_t>(cell.chars[0]);
}

int PtySession::cell_width(int line, int column) const {
  VTermScreenCell cell{};
  if (!vterm_screen_get_cell(screen_, VTermPos{line - 1, column - 1}, &cell)) return 1;
  return cell.chars[0] == static_cast<uint32_t>(-1) ? 0 : cell.width;
}

int PtySession::cell_byte(int line, int column) const {
  return cp437_byte_of(cell_char(line, column));
}

std::string PtySession::row_text(int line) const {
  std::string text;
  // A character may take several bytes of UTF-8, so an offset in this text is not a column;
  // row_bytes has exactly one byte for each cell.
  for (int column = 1; column <= columns_; ++column) {
    const char32_t c = cell_char(line, column);
    if (c != wide_continuation) platform::append_utf8(text, c);
  }
  return text;
}

std::string PtySession::row_bytes(int line) const {
  std::string text;
  for (int column = 1; column <= columns_; ++column) {
    int b = cell_byte(line, column);
    text += b < 0 ? '?' : static_cast<char>(b);
  }
  return text;
}

std::string PtySession::screen_text() const {
  std::string text;
  for (int line = 1; line <= rows_; ++line) text += row_text(line) + "\n";
  return text;
}

bool PtySession::any_attributes() const {
  for (int line = 0; line < rows_; ++line) {
    for (int column = 0; column < columns_; ++column) {
      VTermScreenCell cell{};
      vterm_screen_get_cell(screen_, VTermPos{line, column}, &cell);
      const auto& a = cell.attrs;
      // The colour tests look at whether the cell is marked as default, so a colour set explicitly
      // counts even if it looks the same.
      if (a.bold || a.underline || a.italic || a.blink || a.reverse || a.strike || a.font ||
          !VTERM_COLOR_IS_DEFAULT_FG(&cell.fg) || !VTERM_COLOR_IS_DEFAULT_BG(&cell.bg)) {
        return true;
      }
    }
  }
  return false;
}

int PtySession::cursor_line() const {
  VTermPos pos{};
  vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
  return pos.row + 1;
}

int PtySession::cursor_column() const {
  VTermPos pos{};
  vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
  return pos.col + 1;
}

std::string first_unexpected_sequence(std::string_view bytes) {
  for (size_t i = 0; i < bytes.size(); ++i) {
    const auto b = static_cast<unsigned char>(bytes[i]);
    if (b == 0x1b) {
      if (i + 1 >= bytes.size() || bytes[i + 1] != '[') {
        return "ESC not followed by [ at " + std::to_string(i);
      }
      size_t j = i + 2;
      std::string params;
      // Collects the parameter bytes and also the space that precedes the q of a cursor shape. For
      // ESC [1 q, params is "1 " and the final byte q, which is allowed; for ESC [5;1H, params is
      // "5;1" with H, allowed as digits only.
      while (j < bytes.size() && ((bytes[j] >= 0x30 && bytes[j] <= 0x3f) || bytes[j] == ' ')) {
        params += bytes[j++];
      }
      if (j >= bytes.size()) return "unfinished CSI at " + std::to_string(i);
      const char final_byte = bytes[j];
      const std::string seq = params + final_byte;
      bool digits_only = params.find_first_not_of("0123456789;") == std::string::npos;
      bool ok = false;
      if (final_byte == 'H' || final_byte == 'r') ok = digits_only;
      if (final_byte == 'K' || final_byte == 'J') ok = params.empty() || params == "2";
      if (final_byte == 'm') ok = params.empty() || params == "0";
      if (seq == "?25h" || seq == "?25l" || seq == "6n") ok = true;
      if (final_byte == 'q') ok = params == "0 " || params == "1 " || params == "3 ";
      if (final_byte == 'c') ok = params == "?0" || params == "?2" || params == "?4";
      if (!ok) return "CSI " + seq + " at " + std::to_string(i);
      // Continues after the final byte, so the sequence's own bytes are not examined again as
      // text.
      i = j;
      continue;
    }
    if (b < 0x20 && b != '\a' && b != '\r' && b != '\n') {
      return "control byte " + std::to_string(b) + " at " + std::to_string(i);
    }
    if (b == 0x7f) return "DEL at " + std::to_string(i);
  }
  return "";
}

void expect_settings_restored(const PtySession& run, const std::string& what) {
  termios settings{};
  // A failed ASSERT leaves only this function; the calling test goes on.
  ASSERT_TRUE(run.terminal_settings(settings)) << what;
  EXPECT_TRUE(settings.c_lflag & ECHO) << what;
  EXPECT_TRUE(settings.c_lflag & ICANON) << what;
  EXPECT_TRUE(settings.c_lflag & ISIG) << what;
  EXPECT_TRUE(settings.c_oflag & OPOST) << what;
}

bool wait_for_raw_mode(PtySession& run) {
  return run.wait_for([&run] {
    termios settings{};
    // Both flags must be off, and a failed read of the settings counts as not yet raw.
    return run.terminal_settings(settings) && (settings.c_lflag & (ICANON | ECHO)) == 0;
  });
}

}  // namespace dbfpeek::testing
