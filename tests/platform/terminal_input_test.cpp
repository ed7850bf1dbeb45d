// The terminal's input side over a real pseudo-terminal: raw mode, the input
// queue, waiting, discarding, the cursor position query that keeps typed keys
// in order, and SIGINT as a flag that wakes the waiting.
#include <gtest/gtest.h>

#include <csignal>
#include <string>

#include <pty.h>
#include <unistd.h>

#include "platform/signals.h"
#include "platform/terminal_tty.h"

namespace dbfpeek::platform {
namespace {

struct Pty {
  int master = -1;
  int slave = -1;
  Pty() { EXPECT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0); }
  ~Pty() {
    if (master >= 0) close(master);
    close(slave);
  }
  // The terminal's other side goes away: the slave is hung up.
  void hang_up() {
    close(master);
    master = -1;
  }
  void type(const std::string& bytes) const {
    ASSERT_EQ(write(master, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
};

// Reads until pending() holds `size` bytes or the terminal stays silent.
std::string collect(TtyTerminal& terminal, size_t size) {
  while (terminal.pending().size() < size) {
    if (!terminal.wait_input(10000)) break;
    terminal.read_available();
  }
  return terminal.pending();
}

TEST(TerminalInput, RawModeAndBack) {
  Pty pty;
  termios before{};
  ASSERT_EQ(tcgetattr(pty.slave, &before), 0);
  {
    TtyTerminal terminal(pty.slave, pty.slave);
    ASSERT_TRUE(terminal.enter_raw());
    termios raw{};
    ASSERT_EQ(tcgetattr(pty.slave, &raw), 0);
    EXPECT_EQ(raw.c_lflag & (ECHO | ICANON | ISIG | IEXTEN), 0u);
    EXPECT_EQ(raw.c_iflag & (IXON | ICRNL), 0u);
    EXPECT_EQ(raw.c_oflag & OPOST, 0u);
    EXPECT_EQ(raw.c_cc[VMIN], 0);
    EXPECT_EQ(raw.c_cc[VTIME], 0);
  }
  termios after{};
  ASSERT_EQ(tcgetattr(pty.slave, &after), 0);
  EXPECT_EQ(after.c_lflag, before.c_lflag);
  EXPECT_EQ(after.c_iflag, before.c_iflag);
  EXPECT_EQ(after.c_oflag, before.c_oflag);
}

TEST(TerminalInput, BytesArriveInOrderUntranslated) {
  Pty pty;
  TtyTerminal terminal(pty.slave, pty.slave);
  ASSERT_TRUE(terminal.enter_raw());
  EXPECT_FALSE(terminal.read_available());
  const std::string typed = std::string("a\r\x03\x13\x1a\x1b[A\x7f", 9);
  pty.type(typed);
  EXPECT_EQ(collect(terminal, typed.size()), typed);
  terminal.pending().erase(0, 3);
  EXPECT_EQ(terminal.pending(), typed.substr(3));
}

TEST(TerminalInput, WaitTimesOutWithNothingAndDiscardEmptiesEverything) {
  Pty pty;
  TtyTerminal terminal(pty.slave, pty.slave);
  ASSERT_TRUE(terminal.enter_raw());
  EXPECT_FALSE(terminal.wait_input(0));
  pty.type("xyz");
  EXPECT_EQ(collect(terminal, 3), "xyz");
  EXPECT_TRUE(terminal.wait_input(0));  // pending counts as input
  pty.type("more");
  ASSERT_TRUE(terminal.wait_input(10000));
  terminal.discard_input();
  EXPECT_TRUE(terminal.pending().empty());
  EXPECT_FALSE(terminal.read_available());
}

TEST(TerminalInput, HangUpIsSeenOnlyOnceTheOtherSideIsGone) {
  Pty pty;
  TtyTerminal terminal(pty.slave, pty.slave);
  ASSERT_TRUE(terminal.enter_raw());
  // A live terminal with nothing typed reads nothing and is not hung up.
  EXPECT_FALSE(terminal.read_available());
  EXPECT_FALSE(terminal.hung_up());
  pty.type("ab");
  EXPECT_EQ(collect(terminal, 2), "ab");
  EXPECT_FALSE(terminal.hung_up());
  pty.hang_up();
  // The wait returns at once rather than sleeping for ever, and the read
  // that follows sees the end.
  EXPECT_TRUE(terminal.wait_input(-1));
  terminal.read_available();
  EXPECT_TRUE(terminal.hung_up());
  EXPECT_EQ(terminal.pending(), "ab");
}

TEST(TerminalInput, CursorQueryKeepsTheKeysAroundTheAnswer) {
  Pty pty;
  TtyTerminal terminal(pty.slave, pty.slave);
  ASSERT_TRUE(terminal.enter_raw());
  pty.type("ab\x1b[7;9Rc");
  int line = 0;
  int column = 0;
  ASSERT_TRUE(terminal.query_cursor(line, column, 10000));
  EXPECT_EQ(line, 7);
  EXPECT_EQ(column, 9);
  // What followed the answer in the same read stays too; later bytes follow.
  pty.type("d");
  EXPECT_EQ(collect(terminal, 4), "abcd");
  char asked[8] = {};
  ASSERT_EQ(read(pty.master, asked, 4), 4);
  EXPECT_EQ(std::string(asked, 4), "\x1b[6n");
}

TEST(TerminalInput, CursorQueryWithoutAnswerGivesUp) {
  Pty pty;
  TtyTerminal terminal(pty.slave, pty.slave);
  ASSERT_TRUE(terminal.enter_raw());
  pty.type("k");
  int line = 0;
  int column = 0;
  EXPECT_FALSE(terminal.query_cursor(line, column, 30));
  EXPECT_EQ(collect(terminal, 1), "k");
}

TEST(TerminalInput, CursorReports) {
  struct Case {
    std::string bytes;
    bool found;
    int line, column;
    std::string rest;
  } cases[] = {
      {"\x1b[12;40R", true, 12, 40, ""},         {"q\x1b[1;1Rw", true, 1, 1, "qw"},
      {"\x1b[A\x1b[3;4R", true, 3, 4, "\x1b[A"}, {"\x1b[1;5D", false, 0, 0, "\x1b[1;5D"},
      {"\x1b[12;R", false, 0, 0, "\x1b[12;R"},   {"\x1b[12;40", false, 0, 0, "\x1b[12;40"},
  };
  for (Case c : cases) {
    int line = 0;
    int column = 0;
    std::string bytes = c.bytes;
    EXPECT_EQ(take_cursor_report(bytes, line, column), c.found) << c.bytes;
    EXPECT_EQ(bytes, c.rest);
    if (c.found) {
      EXPECT_EQ(line, c.line);
      EXPECT_EQ(column, c.column);
    }
  }
}

TEST(TerminalInput, SigintIsAFlagThatWakesTheWait) {
  Pty pty;
  TtyTerminal terminal(pty.slave, pty.slave);
  ASSERT_TRUE(terminal.enter_raw());
  install_signal_handlers(true);
  EXPECT_FALSE(take_interrupt());
  raise(SIGINT);
  EXPECT_FALSE(terminal.wait_input(-1));  // returns at once: the flag is up
  EXPECT_TRUE(take_interrupt());
  EXPECT_FALSE(take_interrupt());
  // Bytes that wait behind an interrupt are read only once it was taken.
  pty.type("late");
  ASSERT_TRUE(terminal.wait_input(10000));
  raise(SIGINT);
  EXPECT_FALSE(terminal.read_available());
  EXPECT_TRUE(take_interrupt());
  EXPECT_EQ(collect(terminal, 4), "late");
  terminal.pending().clear();
  // A signal that arrives while waiting wakes the wait through the pipe.
  raise(SIGWINCH);
  EXPECT_FALSE(terminal.wait_input(-1));
  remove_signal_handlers();
}

}  // namespace
}  // namespace dbfpeek::platform
