// PtySession: runs a program under a pseudo-terminal of a given size and reads
// back what a real terminal would show, through the libvterm emulator.
//
//   dbfpeek::testing::PtyOptions options;
//   options.argv = {DBFPEEK_BINARY, "SALES"};
//   options.rows = 25; options.columns = 80;
//   dbfpeek::testing::PtySession run(options);
//   ASSERT_TRUE(run.wait_for_text(texts::list_records_prompt));
//   run.send("n");
//   ASSERT_TRUE(run.wait_exit());
//   EXPECT_EQ(run.exit_code(), 0);
//
// Everything is deterministic: the wait_* calls read the program's output and
// feed it to the emulator until their condition holds or a generous timeout
// passes (then they return false); nothing sleeps. Lines and columns count
// from 1 as on the screen. The emulator answers the cursor position query
// (CSI 6n) through the pty as a terminal does, unless told not to.
#pragma once

#include <sys/resource.h>
#include <sys/types.h>
#include <termios.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct VTerm;
struct VTermScreen;

namespace dbfpeek::testing {

struct PtyOptions {
  std::vector<std::string> argv;  // argv[0] is the program's path
  // The child's environment is the test's own, with these NAME=value entries
  // put over it; an entry "NAME" without '=' removes the variable. TERM is
  // xterm-256color and LANG C.UTF-8 unless given here.
  std::vector<std::string> env;
  int rows = 25;
  int columns = 80;
  // Standard input or output from or to a file instead of the pty (the other
  // stays on the pty). Empty: the pty.
  std::string stdin_path;
  std::string stdout_path;
  // Bytes fed to the emulator before the program starts, e.g. "\x1b[5;1H" so
  // that the program's start position is line 5.
  std::string before_start;
  // Bytes typed on the keyboard before the program starts: the pty's own
  // line rules (canonical mode, CR to NL) take them until the program sets
  // its modes.
  std::string typed_before_start;
  bool answer_cursor_query = true;
  int default_timeout_ms = 10000;
  // The size the pty tells the program, when it is not the emulator's (0:
  // rows and columns): a claim no emulator could stand for.
  int claimed_rows = 0;
  int claimed_columns = 0;
  // false: the program runs in a session of its own without a controlling
  // terminal, so that no SIGHUP reaches it when the pty hangs up.
  bool controlling_terminal = true;
};

class PtySession {
 public:
  explicit PtySession(const PtyOptions& options);
  ~PtySession();  // kills the program if it still runs
  PtySession(const PtySession&) = delete;
  PtySession& operator=(const PtySession&) = delete;

  pid_t pid() const { return pid_; }

  // Input, as typed on the terminal's keyboard. While the pty has no room,
  // the program's output is read; once the program's side is closed the rest
  // is dropped.
  void send(std::string_view bytes);
  void signal(int sig);
  // The terminal's other side goes away: the pty is closed, and the
  // program's side of it hangs up. Nothing more is read or sent.
  void hang_up();
  // Changes the pty's size (the program gets SIGWINCH) and the emulator's.
  void resize(int rows, int columns);

  // Reads whatever output is there within timeout_ms (0: only what is there
  // now) into the emulator. False once the program's side is closed.
  bool pump(int timeout_ms = 0);
  // Waits until pred() holds, pumping output. timeout -1: the default.
  bool wait_for(const std::function<bool()>& pred, int timeout_ms = -1);
  // Some line of the screen contains the text (UTF-8).
  bool wait_for_text(std::string_view text, int timeout_ms = -1);
  // The raw output has grown to hold `count` occurrences of `bytes`.
  bool wait_for_output(std::string_view bytes, int count = 1, int timeout_ms = -1);
  // The bytes the program has read so far (rchar of /proc/PID/io, every
  // read it made), or -1 when that cannot be read: with it a test knows that
  // a key it sent has been taken before it sends the next.
  long long bytes_read() const;
  // Waits until the program has read more than `since` bytes.
  bool wait_for_read(long long since, int timeout_ms = -1);
  // Waits for the program to end (reading its output to the last byte).
  bool wait_exit(int timeout_ms = -1);
  bool exited() const { return exited_; }
  // The exit status, or -1 when the program ended by a signal.
  int exit_code() const;
  // The signal that ended the program, or 0.
  int exit_signal() const;
  // Once it has ended: the processor time it used (user and system), and the
  // most memory it held resident.
  double processor_seconds() const;
  long max_resident_kib() const { return usage_.ru_maxrss; }

  // The screen as the emulator shows it.
  int rows() const { return rows_; }
  int columns() const { return columns_; }
  // A blank for an empty cell; wide_continuation for the second cell of a
  // wide character.
  char32_t cell_char(int line, int column) const;
  static constexpr char32_t wide_continuation = 0xFFFFFFFF;
  // The cells the character there takes: 1, 2 for a wide one, 0 for the
  // second cell of a wide one.
  int cell_width(int line, int column) const;
  // The cell mapped back to the byte of code page 437 whose glyph it shows
  // (-1 when none does; 32 for a blank).
  int cell_byte(int line, int column) const;
  // UTF-8, trailing blanks kept, a wide character once for its two cells.
  std::string row_text(int line) const;
  std::string row_bytes(int line) const;  // code page 437 bytes ('?' for none)
  std::string screen_text() const;        // all rows, '\n' after each
  // True when some cell has a colour or attribute other than the default.
  bool any_attributes() const;
  int cursor_line() const;
  int cursor_column() const;
  bool cursor_visible() const { return cursor_visible_; }
  bool cursor_blink() const { return cursor_blink_; }
  int cursor_shape() const { return cursor_shape_; }  // VTERM_PROP_CURSORSHAPE_*
  bool shape_set() const { return shape_set_; }       // a shape was ever set
  bool alt_screen() const { return alt_screen_; }
  bool reverse_video() const { return reverse_; }
  int mouse_mode() const { return mouse_; }
  const std::string& title() const { return title_; }
  int bell_count() const { return bells_; }
  // Lines pushed off the top of the whole screen into the scrollback.
  int scrollback_lines() const { return scrollback_; }

  // The pty's terminal settings as they stand now (also after the program
  // ended): what a shell would find. False when they cannot be read.
  bool terminal_settings(termios& settings) const;

  // Everything the program wrote to the pty, as it came.
  const std::string& raw_output() const { return raw_; }
  // The emulator itself, for checks this class does not offer.
  VTerm* emulator() { return vt_; }

 private:
  void feed(const char* data, size_t size);
  void reap(bool block);

  int rows_;
  int columns_;
  int default_timeout_ms_;
  bool answer_query_;
  int master_ = -1;
  pid_t pid_ = -1;
  bool exited_ = false;
  bool closed_ = false;
  int status_ = 0;
  rusage usage_{};
  VTerm* vt_ = nullptr;
  VTermScreen* screen_ = nullptr;
  std::string raw_;
  bool cursor_visible_ = true;
  bool cursor_blink_ = true;
  int cursor_shape_ = 1;
  bool shape_set_ = false;
  bool alt_screen_ = false;
  bool reverse_ = false;
  int mouse_ = 0;
  std::string title_;
  int bells_ = 0;
  int scrollback_ = 0;
  std::string replies_;

  friend struct PtyCallbacks;
};

// Counts the escape sequences in `bytes` that are not among the ones the
// program may send: CUP, EL, ED, DECSTBM, DECTCEM, SGR 0, DECSCUSR, the Linux
// console's cursor shape, the cursor position query; also any control byte
// other than BEL, CR and LF. Returns a description of the first one, or the
// empty string when all are allowed.
std::string first_unexpected_sequence(std::string_view bytes);

// Waits until the program has set the pty's raw mode (no canonical input,
// no echo): keys sent from then on reach it as typed.
bool wait_for_raw_mode(PtySession& run);

// Expects the pty's own settings back, as a shell needs them: echo, line
// editing, signal keys and output processing. `what` names the case.
void expect_settings_restored(const PtySession& run, const std::string& what = "");

}  // namespace dbfpeek::testing
