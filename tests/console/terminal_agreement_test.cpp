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

#include <algorithm>
#include <csignal>
#include <string>

#include "services/console/console.h"
#include "services/console/screen.h"
#include "tests/console/sized_display.h"
#include "tests/console_driver/console_ops.h"
#include "tests/harness/code_page_lookups.h"
#include "tests/harness/pty_session.h"

namespace dbfpeek {
namespace {

using testing::expect_settings_restored;
using testing::PtyOptions;
using testing::PtySession;

std::string cup(int line, int column) {
  return "\x1b[" + std::to_string(line) + ";" + std::to_string(column) + "H";
}

// What part of the grid the terminal shows: the grid line on its first line,
// and how many of its lines and columns show grid cells. The lines from the
// top while the console's cursor (and the cursor mark while it is shown) is
// among them; otherwise the lowest lines that end with it.
struct Viewport {
  int top = 1;
  int lines = 0;
  int columns = 0;
};

Viewport viewport(const PtySession& term, const Console& console, const Screen& screen) {
  const int rows = term.rows();
  const int last_print_line = screen.height() - 1;
  const int bottom = std::clamp(console.cursor_line(), 1, last_print_line);
  Viewport v;
  v.top = std::max(1, bottom - rows + 1);
  if (screen.cursor_visible()) {
    const int mark = std::clamp(screen.cursor_mark_line(), 1, last_print_line);
    if (mark < v.top) {
      v.top = mark;
    } else if (mark > v.top + rows - 1) {
      v.top = mark - rows + 1;
    }
  }
  v.lines = std::min(screen.height() - v.top + 1, rows);
  v.columns = std::min(screen.width(), term.columns());
  return v;
}

// What the terminal is to show for a grid cell: its face's character (the
// second cell of a wide one, or a blank where the terminal's last column
// leaves no room for it), else its byte's glyph.
char32_t expected_character(const Screen& screen, int line, int column, int shown_columns) {
  const platform::CellFace face = screen.face(line, column);
  if (face == platform::byte_face) return testing::cp437_code_point(screen.cell(line, column));
  if (platform::is_wide_tail(face)) return PtySession::wide_continuation;
  if (platform::is_wide(face) && column >= shown_columns) return U' ';
  return platform::base_character(face, &screen.clusters());
}

// The first difference between the emulator and the grid, or "". Cells of
// the terminal beyond the grid are blank.
std::string difference(const PtySession& term, const Console& console, const Screen& screen) {
  const Viewport v = viewport(term, console, screen);
  for (int row = 1; row <= term.rows(); ++row) {
    for (int column = 1; column <= term.columns(); ++column) {
      const bool on_grid = row <= v.lines && column <= v.columns;
      const char32_t want =
          on_grid ? expected_character(screen, v.top + row - 1, column, v.columns) : U' ';
      const char32_t got = term.cell_char(row, column);
      if (want != got) {
        return "cell " + std::to_string(row) + "," + std::to_string(column) + " (grid from line " +
               std::to_string(v.top) + "): want U+" + std::to_string(want) + " got U+" +
               std::to_string(got) + "\n" + term.screen_text();
      }
    }
  }
  if (screen.cursor_visible() != term.cursor_visible()) return "cursor visibility";
  if (screen.cursor_visible()) {
    if (term.cursor_line() != std::clamp(screen.cursor_mark_line() - v.top + 1, 1, v.lines) ||
        term.cursor_column() != std::min(screen.cursor_mark_column(), v.columns)) {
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
// after a filled line (made with a line feed below the terminal's last
// line). Line H is blank where it is in view.
void expect_restored(PtySession& term, const Viewport& v, int height, int line, int column) {
  expect_settings_restored(term);
  const int rows = term.rows();
  // The shell goes on at the start of a line of its own.
  if (column > 1) {
    ++line;
    column = 1;
  }
  const int shown = line - v.top + 1;
  EXPECT_TRUE(term.cursor_visible());
  EXPECT_EQ(term.cursor_line(), std::clamp(shown, 1, rows));
  EXPECT_EQ(term.cursor_column(), column);
  if (height - v.top + 1 <= rows) {
    EXPECT_EQ(term.row_text(height - v.top + 1),
              std::string(static_cast<size_t>(term.columns()), ' '));
  }
  if (shown > rows) {
    EXPECT_EQ(term.row_text(rows), std::string(static_cast<size_t>(term.columns()), ' '));
  }
  // With the scroll region gone a line feed on the last line scrolls the
  // whole screen into the scrollback (the emulator keeps no scrollback of a
  // one-line screen).
  if (rows < 2) return;
  const int before = term.scrollback_lines();
  const std::string probe = cup(rows, 1) + "\n";
  vterm_input_write(term.emulator(), probe.data(), probe.size());
  EXPECT_EQ(term.scrollback_lines(), before + 1);
}

// The driver's last step: the program ends normally and gives the terminal
// back where the console's cursor stands.
void end_and_expect_restored(PtySession& term, const Console& console, const Screen& screen) {
  const Viewport last = viewport(term, console, screen);
  term.send("g");
  ASSERT_TRUE(term.wait_exit());
  EXPECT_EQ(term.exit_code(), 0);
  expect_nothing_else_changed(term);
  expect_restored(term, last, screen.height(), console.cursor_line(), console.cursor_column());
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

  const GridSize grid = grid_size_for(c.rows, c.columns);
  Screen screen(grid.width, grid.height);
  Console console(screen, nullptr, c.start_line, 1);
  const auto ops = testing::make_console_ops(c.seed, steps, grid.width, grid.height);
  // Keys typed before raw mode would be echoed by the pty itself.
  ASSERT_TRUE(term.wait_for_output("\x1b[6n"));
  for (int k = 0; k < steps; ++k) {
    term.send("g");
    // The start position query, then one query after each step.
    ASSERT_TRUE(term.wait_for_output("\x1b[6n", k + 2)) << "step " << k;
    testing::apply_console_op(console, ops[static_cast<size_t>(k)]);
    const std::string diff = difference(term, console, screen);
    ASSERT_EQ(diff, "") << "seed " << c.seed << " step " << k;
  }
  end_and_expect_restored(term, console, screen);
}

INSTANTIATE_TEST_SUITE_P(Seeds, TerminalAgreement,
                         ::testing::Values(AgreementCase{1, 25, 80, 5, "C.UTF-8"},
                                           AgreementCase{2, 25, 80, 1, "C.UTF-8"},
                                           AgreementCase{3, 25, 80, 25, "C.UTF-8"},
                                           AgreementCase{4, 25, 80, 12, "C.UTF-8"},
                                           AgreementCase{5, 12, 40, 3, "C.UTF-8"},
                                           AgreementCase{6, 30, 100, 30, "C.UTF-8"},
                                           // The grid of 25 lines: line 25 off-screen.
                                           AgreementCase{7, 24, 80, 24, "C.UTF-8"},
                                           AgreementCase{8, 24, 80, 3, "C.UTF-8"},
                                           // No scroll region of one line: scrolls repaint.
                                           AgreementCase{9, 2, 40, 2, "C.UTF-8"},
                                           AgreementCase{10, 3, 30, 1, "C.UTF-8"},
                                           // A grid of 2 lines, of which one is in view.
                                           AgreementCase{11, 1, 40, 1, "C.UTF-8"}));

// The terminal is resized between steps: it shows the viewport of the grid
// at once, and the grid takes the new size at its next clear.
TEST(TerminalViewport, ResizesShowTheViewportAndTheNextClearTakesTheSize) {
  const uint32_t seed = 21;
  const int steps = 800;
  struct Resize {
    int step, rows, columns;
  };
  const Resize resizes[] = {{150, 12, 60}, {300, 30, 90}, {450, 5, 80}, {600, 24, 80}};
  PtyOptions options;
  options.argv = {DBFPEEK_CONSOLE_DRIVER, "random", std::to_string(seed), std::to_string(steps),
                  "normal"};
  PtySession term(options);
  testing::SizedDisplay size(25, 80);
  Screen screen(80, 25, &size);
  Console console(screen, nullptr, 1, 1);
  const auto ops = testing::make_console_ops(seed, steps, 80, 25);
  ASSERT_TRUE(term.wait_for_output("\x1b[6n"));
  int taken = 0;
  for (int k = 0; k < steps; ++k) {
    for (const Resize& r : resizes) {
      if (r.step != k) continue;
      // The repaint sets the terminal up again, beginning with SGR 0.
      int set_ups = 0;
      for (size_t at = term.raw_output().find("\x1b[0m"); at != std::string::npos;
           at = term.raw_output().find("\x1b[0m", at + 1)) {
        ++set_ups;
      }
      term.resize(r.rows, r.columns);
      size.resize(r.rows, r.columns);
      ASSERT_TRUE(term.wait_for_output("\x1b[0m", set_ups + 1)) << "resize at step " << k;
      ASSERT_EQ(difference(term, console, screen), "") << "resized at step " << k;
    }
    term.send("g");
    ASSERT_TRUE(term.wait_for_output("\x1b[6n", k + 2)) << "step " << k;
    const int height = screen.height();
    testing::apply_console_op(console, ops[static_cast<size_t>(k)]);
    if (screen.height() != height) ++taken;
    ASSERT_EQ(difference(term, console, screen), "") << "step " << k;
  }
  // Each new size was taken by a clear.
  EXPECT_GE(taken, 3);
  end_and_expect_restored(term, console, screen);
}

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
      EXPECT_EQ(term.cell_char(line, column), testing::cp437_code_point(screen.cell(line, column)))
          << line << "," << column;
    }
  }
  EXPECT_EQ(term.bell_count(), 1);
  expect_nothing_else_changed(term);
}

// Decoded text on the terminal: a wide character drawn once over its two
// cells, the cell a wide character cannot take at the right edge left blank,
// a mark joined to its character, and a text broken across lines, cell for
// cell as the grid holds them.
TEST(TerminalGlyphs, DecodedTextShowsAsTheGridHoldsIt) {
  const std::string wide = "\xe5\x8c\x97";  // 北
  const std::string texts[] = {
      std::string(79, 'x') + wide + "y",
      std::string(78, 'x') + wide + wide + "y",
      "e\xcc\x81 " + wide + std::string(100, 'z') + wide + wide,
  };
  for (const std::string& text : texts) {
    PtyOptions options;
    options.argv = {DBFPEEK_CONSOLE_DRIVER, "text", text, "normal"};
    PtySession term(options);
    ASSERT_TRUE(term.wait_exit());
    Screen screen(80, 25);
    Console console(screen, nullptr, 1, 1);
    console.print_text(text, PrintEnd::new_line);
    for (int line = 1; line <= 24; ++line) {
      for (int column = 1; column <= 80; ++column) {
        EXPECT_EQ(term.cell_char(line, column), expected_character(screen, line, column, 80))
            << line << "," << column;
      }
    }
    expect_nothing_else_changed(term);
  }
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
  expect_restored(term, Viewport{1, 25, 80}, 25, 2, 6);
  // The shape of the start: the terminal's default.
  EXPECT_NE(term.raw_output().find("\x1b[0 q"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Ways, TerminalEnds,
                         // The ending signals are the real program's tests
                         // (tests/e2e/process_faults_test.cpp).
                         ::testing::Values(EndCase{"Normal", "normal", 0, 0, 0},
                                           EndCase{"Unwinding", "unwind", 0, 3, 0}),
                         [](const ::testing::TestParamInfo<EndCase>& info) {
                           return std::string(info.param.name);
                         });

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
