// The real terminal agrees with the grid: the console driver runs random
// sequences of console operations under a pseudo-terminal, the harness's
// emulator shows what the terminal would show, and after every step its cells
// and cursor are compared with the same operations run on a screen in memory.
// Also: only the allowed sequences are sent, and the terminal is given back
// on every way of ending.
#include <gtest/gtest.h>

#include <termios.h>
#include <vterm.h>
#include <ostream>

#include <csignal>
#include <string>

#include "platform/cp437.h"
#include "services/console/console.h"
#include "services/console/screen.h"
#include "tests/console_driver/console_ops.h"
#include "tests/harness/pty_session.h"

namespace dbfpeek {
namespace {

using testing::expect_settings_restored;
using testing::PtyOptions;
using testing::PtySession;

std::string cup(int line, int column) {
  return "\x1b[" + std::to_string(line) + ";" + std::to_string(column) + "H";
}

// The first difference between the emulator and the grid, or "".
std::string difference(const PtySession& term, const Screen& screen) {
  for (int line = 1; line <= screen.height(); ++line) {
    for (int column = 1; column <= screen.width(); ++column) {
      const char32_t want = platform::cp437_code_point(screen.cell(line, column));
      const char32_t got = term.cell_char(line, column);
      if (want != got) {
        return "cell " + std::to_string(line) + "," + std::to_string(column) + ": want U+" +
               std::to_string(want) + " got U+" + std::to_string(got) + "\n" + term.screen_text();
      }
    }
  }
  if (screen.cursor_visible() != term.cursor_visible()) return "cursor visibility";
  if (screen.cursor_visible()) {
    if (term.cursor_line() != screen.cursor_mark_line() ||
        term.cursor_column() != screen.cursor_mark_column()) {
      return "cursor at " + std::to_string(term.cursor_line()) + "," +
             std::to_string(term.cursor_column());
    }
    const int shape = screen.cursor_shape() == CursorShape::block
                          ? VTERM_PROP_CURSORSHAPE_BLOCK
                          : VTERM_PROP_CURSORSHAPE_UNDERLINE;
    if (term.cursor_shape() != shape) return "cursor shape";
  }
  return "";
}

void expect_nothing_else_changed(const PtySession& term) {
  EXPECT_EQ(testing::first_unexpected_sequence(term.raw_output()), "");
  EXPECT_FALSE(term.alt_screen());
  EXPECT_FALSE(term.reverse_video());
  EXPECT_EQ(term.mouse_mode(), 0);
  EXPECT_EQ(term.title(), "");
  EXPECT_FALSE(term.any_attributes());
}

// Where the shell goes on: the console's cursor, or the next line's start
// after a filled line.
void expect_restored(PtySession& term, int rows, int columns, int line, int column) {
  expect_settings_restored(term);
  if (column > columns) {
    ++line;
    column = 1;
  }
  EXPECT_TRUE(term.cursor_visible());
  EXPECT_EQ(term.cursor_line(), line);
  EXPECT_EQ(term.cursor_column(), column);
  EXPECT_EQ(term.row_text(rows), std::string(static_cast<size_t>(columns), ' '));
  // With the scroll region gone a line feed on the last line scrolls the
  // whole screen into the scrollback.
  const int before = term.scrollback_lines();
  const std::string probe = cup(rows, 1) + "\n";
  vterm_input_write(term.emulator(), probe.data(), probe.size());
  EXPECT_EQ(term.scrollback_lines(), before + 1);
}

struct AgreementCase {
  uint32_t seed;
  int rows, columns;
  int start_line;
  const char* locale;
};
// Shown by the test runner in place of the case's bytes.
inline void PrintTo(const AgreementCase& c, std::ostream* os) {
  *os << "seed " << c.seed << ", " << c.rows << "x" << c.columns << ", line " << c.start_line
      << ", " << c.locale;
}

class TerminalAgreement : public ::testing::TestWithParam<AgreementCase> {};

TEST_P(TerminalAgreement, EveryStepShowsTheGrid) {
  const AgreementCase& c = GetParam();
  const int steps = 600;
  PtyOptions options;
  options.argv = {DBFPEEK_CONSOLE_DRIVER, "random", std::to_string(c.seed), std::to_string(steps),
                  "normal"};
  options.rows = c.rows;
  options.columns = c.columns;
  options.env = {std::string("LANG=") + c.locale};
  options.before_start = cup(c.start_line, 1);
  PtySession term(options);

  Screen screen(c.columns, c.rows);
  Console console(screen, nullptr, c.start_line, 1);
  const auto ops = testing::make_console_ops(c.seed, steps, c.columns, c.rows);
  // Keys typed before raw mode would be echoed by the pty itself.
  ASSERT_TRUE(term.wait_for_output("\x1b[6n"));
  for (int k = 0; k < steps; ++k) {
    term.send("g");
    // The start position query, then one query after each step.
    ASSERT_TRUE(term.wait_for_output("\x1b[6n", k + 2)) << "step " << k;
    testing::apply_console_op(console, ops[static_cast<size_t>(k)]);
    const std::string diff = difference(term, screen);
    ASSERT_EQ(diff, "") << "seed " << c.seed << " step " << k;
  }
  term.send("g");
  ASSERT_TRUE(term.wait_exit());
  EXPECT_EQ(term.exit_code(), 0);
  expect_nothing_else_changed(term);
  expect_restored(term, c.rows, c.columns, console.cursor_line(), console.cursor_column());
}

INSTANTIATE_TEST_SUITE_P(Seeds, TerminalAgreement,
                         ::testing::Values(AgreementCase{1, 25, 80, 5, "C.UTF-8"},
                                         AgreementCase{2, 25, 80, 1, "C.UTF-8"},
                                         AgreementCase{3, 25, 80, 25, "C.UTF-8"},
                                         AgreementCase{4, 25, 80, 12, "C.UTF-8"},
                                         AgreementCase{5, 12, 40, 3, "C.UTF-8"},
                                         AgreementCase{6, 30, 100, 30, "C.UTF-8"}));

TEST(TerminalGlyphs, EveryByteIsShownAsItsGlyphAndNeverActs) {
  // All 256 bytes through write_text on a terminal; the shown ones as cells.
  std::string all;
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  PtyOptions options;
  options.argv = {DBFPEEK_CONSOLE_DRIVER, "text", all.substr(1), "normal"};
  PtySession term(options);
  ASSERT_TRUE(term.wait_exit());
  Screen screen(80, 25);
  Console console(screen, nullptr, 1, 1);
  console.print_text(all.substr(1), PrintEnd::new_line);
  std::string cells;
  for (int line = 1; line <= 24; ++line) {
    for (int column = 1; column <= 80; ++column) {
      EXPECT_EQ(term.cell_char(line, column), platform::cp437_code_point(screen.cell(line, column)))
          << line << "," << column;
    }
  }
  EXPECT_EQ(term.bell_count(), 1);
  expect_nothing_else_changed(term);
}

TEST(TerminalGlyphs, AsciiLocaleGetsPrintableStandIns) {
  PtyOptions options;
  options.argv = {DBFPEEK_CONSOLE_DRIVER, "text", "\x01\xc9\xcd\xbb\x82\xe1", "normal"};
  options.env = {"LANG=C", "LC_ALL=C"};
  PtySession term(options);
  ASSERT_TRUE(term.wait_exit());
  EXPECT_EQ(term.row_text(1).substr(0, 6), "o+-+eB");
  expect_nothing_else_changed(term);
}

struct EndCase {
  const char* name;
  const char* end;
  int signal;  // sent once "ready" shows; 0: none
  int exit_code;
  int exit_signal;
};
// Shown by the test runner in place of the case's bytes.
inline void PrintTo(const EndCase& c, std::ostream* os) {
  *os << c.name;
}

class TerminalEnds : public ::testing::TestWithParam<EndCase> {};

TEST_P(TerminalEnds, GiveTheTerminalBack) {
  const EndCase& c = GetParam();
  PtyOptions options;
  options.argv = {DBFPEEK_CONSOLE_DRIVER, "line", c.end};
  options.before_start = "shell$ \r\n";
  PtySession term(options);
  ASSERT_TRUE(term.wait_for([&] { return term.cursor_visible() && term.shape_set(); }));
  ASSERT_TRUE(term.wait_for_text("ready"));
  EXPECT_EQ(term.cursor_shape(), VTERM_PROP_CURSORSHAPE_BLOCK);
  if (c.signal) term.signal(c.signal);
  ASSERT_TRUE(term.wait_exit());
  EXPECT_EQ(term.exit_code(), c.exit_code);
  EXPECT_EQ(term.exit_signal(), c.exit_signal);
  EXPECT_EQ(term.row_text(1).substr(0, 7), "shell$ ");
  EXPECT_EQ(term.row_text(2).substr(0, 5), "ready");
  expect_nothing_else_changed(term);
  expect_restored(term, 25, 80, 2, 6);
  // The shape of the start: the terminal's default.
  EXPECT_NE(term.raw_output().find("\x1b[0 q"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Ways, TerminalEnds,
                         ::testing::Values(EndCase{"Normal", "normal", 0, 0, 0},
                                         EndCase{"Unwinding", "unwind", 0, 3, 0},
                                         EndCase{"Sigterm", "wait", SIGTERM, -1, SIGTERM},
                                         EndCase{"Sighup", "wait", SIGHUP, -1, SIGHUP},
                                         EndCase{"Sigquit", "wait", SIGQUIT, -1, SIGQUIT}),
                         [](const ::testing::TestParamInfo<EndCase>& info) {
                           return std::string(info.param.name);
                         });

// A terminal that never answers the position query keeps the program waiting
// for the answer a while; a signal then still gives the settings back.
TEST(TerminalSignals, EndDuringThePositionQueryRestoresTheSettings) {
  for (int sig : {SIGTERM, SIGHUP, SIGQUIT}) {
    PtyOptions options;
    options.argv = {DBFPEEK_CONSOLE_DRIVER, "line", "wait"};
    options.answer_cursor_query = false;
    PtySession term(options);
    ASSERT_TRUE(term.wait_for_output("\x1b[6n"));
    term.signal(sig);
    ASSERT_TRUE(term.wait_exit());
    EXPECT_EQ(term.exit_signal(), sig);
    expect_settings_restored(term);
  }
}

TEST(TerminalSignals, SigintFromOutsideDoesNotEndTheProgram) {
  PtyOptions options;
  options.argv = {DBFPEEK_CONSOLE_DRIVER, "line", "wait"};
  PtySession term(options);
  ASSERT_TRUE(term.wait_for_text("ready"));
  term.signal(SIGINT);
  term.signal(SIGWINCH);
  // Still there: a SIGTERM is what ends it.
  term.signal(SIGTERM);
  ASSERT_TRUE(term.wait_exit());
  EXPECT_EQ(term.exit_signal(), SIGTERM);
}

TEST(TerminalSignals, ResizeRedrawsTheGrid) {
  PtyOptions options;
  options.argv = {DBFPEEK_CONSOLE_DRIVER, "line", "wait"};
  options.before_start = "old text\r\n";
  PtySession term(options);
  ASSERT_TRUE(term.wait_for_text("ready"));
  // The emulator's own resize scrambles nothing here, so draw over it first.
  const std::string garble = cup(2, 1) + "XXXXXXXXXX";
  vterm_input_write(term.emulator(), garble.data(), garble.size());
  term.resize(20, 60);
  ASSERT_TRUE(term.wait_for_text("ready"));
  EXPECT_EQ(term.row_text(2).substr(0, 10), "ready     ");
  EXPECT_EQ(term.cursor_line(), 2);
  EXPECT_EQ(term.cursor_column(), 6);
  term.signal(SIGTERM);
  ASSERT_TRUE(term.wait_exit());
  EXPECT_EQ(testing::first_unexpected_sequence(term.raw_output()), "");
}

TEST(TerminalSignals, StopRestoresAndContinueSetsUpAgain) {
  PtyOptions options;
  options.argv = {DBFPEEK_CONSOLE_DRIVER, "line", "wait"};
  PtySession term(options);
  ASSERT_TRUE(term.wait_for_text("ready"));
  const size_t before = term.raw_output().size();
  term.signal(SIGTSTP);
  ASSERT_TRUE(term.wait_for([&] {
    return term.raw_output().find("\x1b[r", before) != std::string::npos && term.cursor_line() == 1;
  }));
  term.signal(SIGCONT);
  ASSERT_TRUE(term.wait_for([&] {
    return term.raw_output().find("\x1b[1;24r", before) != std::string::npos &&
           term.cursor_visible() && term.cursor_line() == 1 && term.cursor_column() == 6;
  }));
  term.signal(SIGTERM);
  ASSERT_TRUE(term.wait_exit());
}

}  // namespace
}  // namespace dbfpeek
