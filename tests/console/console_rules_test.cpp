// The cursor rules of the screen route on a screen in memory: items and their
// ends, the fit test, tabs, control bytes, line ends and scrolling.
#include <gtest/gtest.h>

#include <ostream>

#include <functional>
#include <string>

#include "services/console/console.h"
#include "services/console/screen.h"

namespace dbfpeek {
namespace {

struct Grid {
  Screen screen{80, 25};
  // Must stay declared after screen: members are built in declaration order, and the console is
  // constructed from the screen.
  Console console{screen, nullptr};
  void at(int line, int column) { console.set_cursor(line, column); }
  // Marks the cells from the cursor on, so that written blanks can be seen.
  void mark_lines(int first, int last) {
    for (int line = first; line <= last; ++line) {
      for (int column = 1; column <= 80; ++column) screen.put(line, column, '.');
    }
  }
};

// One starting cursor, one action and the state it must leave. The columns may be 81, the pending
// wrap, both as a start and as an end.
struct MoveCase {
  const char* name;
  int line, column;  // where the cursor starts
  std::function<void(Console&)> act;
  int end_line, end_column;
  int blanks;  // blanks written over the marked cells of lines 4 to 6
};
// Shown by the test runner in place of the case's bytes.
inline void PrintTo(const MoveCase& c, std::ostream* os) {
  *os << c.name;
}

class CursorMoves : public testing::TestWithParam<MoveCase> {};

TEST_P(CursorMoves, EndsWhereTheRulesSay) {
  const MoveCase& c = GetParam();
  Grid g;
  g.mark_lines(4, 6);
  g.at(c.line, c.column);
  c.act(g.console);
  EXPECT_EQ(g.console.cursor_line(), c.end_line);
  EXPECT_EQ(g.console.cursor_column(), c.end_column);
  if (c.blanks >= 0) {
    int blanks = 0;
    for (int line = 4; line <= 6; ++line) {
      // The comparison adds 1 for a blank and 0 otherwise. Blanks inside a printed text count as
      // well as padding.
      for (char b : g.screen.line_text(line)) blanks += b == ' ';
    }
    EXPECT_EQ(blanks, c.blanks);
  }
}

// Thirteen bytes from column 1 leave the cursor at 14, so going to the zone at 15 pads one cell.
// With the blank between the two words that makes the 2 blanks its row expects.
const Text record_number = "Record Number";
const Text bytes80(80, 'x');
const Text bytes100(100, 'y');

INSTANTIATE_TEST_SUITE_P(
    Rules, CursorMoves,
    testing::Values(
        MoveCase{"EmptyNewLineAtColumnOne", 4, 1,
                 [](Console& c) { c.print_text("", PrintEnd::new_line); }, 5, 1, 0},
        MoveCase{"EmptyStayInPendingWrap", 4, 81,
                 [](Console& c) { c.print_text("", PrintEnd::stay); }, 4, 81, 0},
        MoveCase{"EmptyStayAfterTab", 4, 1,
                 [](Console& c) {
                   c.tab_to(40);
                   // An empty item that stays must not disturb the column the tab reached; the 39
                   // blanks are the tab's, over columns 1 to 39.
                   c.print_text("", PrintEnd::stay);
                 },
                 4, 40, 39},
        MoveCase{"RecordNumberNextZone", 4, 1,
                 [](Console& c) { c.print_text(record_number, PrintEnd::next_zone); }, 4, 15, 2},
        MoveCase{"NextZoneFrom15", 4, 15, [](Console& c) { c.print_text("", PrintEnd::next_zone); },
                 4, 29, 14},
        MoveCase{"NextZoneFrom56", 4, 56, [](Console& c) { c.print_text("", PrintEnd::next_zone); },
                 4, 57, 1},
        MoveCase{"NextZoneFrom57", 4, 57, [](Console& c) { c.print_text("", PrintEnd::next_zone); },
                 5, 1, 0},
        MoveCase{"NextZoneFrom70", 4, 70, [](Console& c) { c.print_text("", PrintEnd::next_zone); },
                 5, 1, 0},
        MoveCase{"NextZoneInPendingWrap", 4, 81,
                 [](Console& c) { c.print_text("", PrintEnd::next_zone); }, 5, 1, 0},
        MoveCase{"TabFrom24", 4, 24, [](Console& c) { c.tab_to(40); }, 4, 40, 16},
        MoveCase{"TabAt40", 4, 40, [](Console& c) { c.tab_to(40); }, 4, 40, 0},
        MoveCase{"TabFrom41", 4, 41, [](Console& c) { c.tab_to(40); }, 5, 40, 39},
        MoveCase{"TabInPendingWrap", 4, 81, [](Console& c) { c.tab_to(40); }, 5, 40, 39},
        MoveCase{"TabAboveWidth", 4, 1, [](Console& c) { c.tab_to(120); }, 4, 40, 39},
        MoveCase{"TabToWidthPlusOne", 4, 5, [](Console& c) { c.tab_to(81); }, 5, 1, 0},
        MoveCase{"TabBelowOne", 4, 5, [](Console& c) { c.tab_to(-7); }, 5, 1, 0},
        MoveCase{"Name39ThenTab", 4, 1,
                 [](Console& c) {
                   c.print_text(Text(39, 'n'), PrintEnd::stay);
                   // The 39 bytes already left the cursor at column 40, so the tab writes nothing.
                   c.tab_to(40);
                 },
                 4, 40, 0},
        MoveCase{"Name40ThenTab", 4, 1,
                 [](Console& c) {
                   c.print_text(Text(40, 'n'), PrintEnd::stay);
                   c.tab_to(40);
                 },
                 5, 40, 39},
        MoveCase{"Line80LeavesPendingWrap", 4, 1,
                 [](Console& c) { c.print_text(bytes80, PrintEnd::stay); }, 4, 81, 0},
        MoveCase{"Line80ThenNewLine", 4, 1,
                 [](Console& c) {
                   c.print_text(bytes80, PrintEnd::stay);
                   c.print_text("", PrintEnd::new_line);
                 },
                 5, 1, 0},
        MoveCase{"Line80ThenByte", 4, 1,
                 [](Console& c) {
                   c.print_text(bytes80, PrintEnd::stay);
                   c.print_text("z", PrintEnd::stay);
                 },
                 5, 2, 0},
        MoveCase{"Text100At30", 4, 30, [](Console& c) { c.print_text(bytes100, PrintEnd::stay); },
                 6, 21, 0},
        MoveCase{"Text100At1", 4, 1, [](Console& c) { c.print_text(bytes100, PrintEnd::stay); }, 5,
                 21, 0},
        MoveCase{"WriteTextHasNoFitTest", 4, 75, [](Console& c) { c.write_text("abcdefgh"); }, 5, 3,
                 0},
        MoveCase{"TabByteAt3", 4, 3, [](Console& c) { c.write_text("\t"); }, 4, 9, 6},
        MoveCase{"TabByteAt9", 4, 9, [](Console& c) { c.write_text("\t"); }, 4, 17, 8},
        MoveCase{"TabByteAt73", 4, 73, [](Console& c) { c.write_text("\t"); }, 4, 81, 8},
        MoveCase{"TabByteInPendingWrap", 4, 81, [](Console& c) { c.write_text("\t"); }, 5, 9, 8},
        MoveCase{"ByteTenEndsLine", 4, 7, [](Console& c) { c.write_text("a\nb"); }, 5, 2, 0},
        MoveCase{"ByteThirteenEndsLine", 4, 7, [](Console& c) { c.write_text("a\rb"); }, 5, 2, 0},
        MoveCase{"ByteElevenGoesHome", 6, 7, [](Console& c) { c.write_text("\x0b"); }, 1, 1, 0},
        MoveCase{"BellTakesNoCell", 4, 7, [](Console& c) { c.write_text("\a"); }, 4, 7, 0},
        MoveCase{"RightInLine", 4, 7, [](Console& c) { c.write_text("\x1c"); }, 4, 8, 0},
        MoveCase{"RightFromLastColumn", 4, 80, [](Console& c) { c.write_text("\x1c"); }, 5, 1, 0},
        MoveCase{"RightOnLastPrintLine", 24, 80, [](Console& c) { c.write_text("\x1c"); }, 24, 80,
                 0},
        MoveCase{"LeftFromColumnOne", 5, 1, [](Console& c) { c.write_text("\x1d"); }, 4, 80, 0},
        MoveCase{"LeftOnLineOne", 1, 1, [](Console& c) { c.write_text("\x1d"); }, 1, 1, 0},
        MoveCase{"UpOnLineOne", 1, 5, [](Console& c) { c.write_text("\x1e"); }, 1, 5, 0},
        MoveCase{"Up", 5, 5, [](Console& c) { c.write_text("\x1e"); }, 4, 5, 0},
        MoveCase{"DownOnLastPrintLine", 24, 5, [](Console& c) { c.write_text("\x1f"); }, 24, 5, 0},
        MoveCase{"Down", 4, 5, [](Console& c) { c.write_text("\x1f"); }, 5, 5, 0}),
    [](const testing::TestParamInfo<MoveCase>& info) { return std::string(info.param.name); });

TEST(ConsoleNumbers, NumberItemsKeepTheirBlankAndAreNeverSplit) {
  struct Case {
    int16_t value;
    int start_column, end_line, end_column;
    const char* cells;  // what stands from the item's first cell
  } cases[] = {
      {3, 1, 4, 4, " 3 "},
      {-3, 1, 4, 4, "-3 "},
      {5, 78, 4, 81, " 5 "},
      {123, 78, 5, 6, " 123 "},
  };
  for (const Case& c : cases) {
    Grid g;
    g.at(4, c.start_column);
    g.console.print_int(c.value, PrintEnd::stay);
    EXPECT_EQ(g.console.cursor_line(), c.end_line) << c.value;
    EXPECT_EQ(g.console.cursor_column(), c.end_column) << c.value;
    const std::string expected = c.cells;
    // An item that moved down begins at column 1, not at its start column. Columns count from 1
    // and substr from 0, hence the minus 1 below.
    const int first = c.end_line == 4 ? c.start_column : 1;
    EXPECT_EQ(g.screen.line_text(c.end_line).substr(first - 1, expected.size()), expected);
  }
}

TEST(ConsoleScreen, ShownControlBytesAreCells) {
  Grid g;
  g.at(3, 1);
  std::string shown;
  for (int b = 0; b < 256; ++b) {
    // These ten bytes act on the cursor, the bell or the screen instead of taking a cell, which
    // leaves 246 of the 256. Byte 0 is among those shown.
    if (b == 7 || b == 9 || (b >= 10 && b <= 13) || (b >= 28 && b <= 31)) continue;
    shown += static_cast<char>(b);
  }
  ASSERT_EQ(shown.size(), 246u);
  g.console.write_text(shown);
  std::string cells;
  for (int line = 3; line <= 6; ++line) cells += g.screen.line_text(line);
  EXPECT_EQ(cells.substr(0, shown.size()), shown);
  EXPECT_EQ(g.console.cursor_line(), 6);
  EXPECT_EQ(g.console.cursor_column(), 246 - 240 + 1);
}

TEST(ConsoleScreen, LineEndOnLastPrintLineScrollsAndKeepsLineH) {
  Grid g;
  // A different letter on each line, 'B' to 'Z', shows where every line went.
  for (int line = 1; line <= 25; ++line) g.screen.put(line, 1, static_cast<uint8_t>('A' + line));
  g.at(24, 10);
  g.console.end_line();
  for (int line = 1; line <= 23; ++line) EXPECT_EQ(g.screen.cell(line, 1), 'A' + line + 1);
  EXPECT_EQ(g.screen.line_text(24), std::string(80, ' '));
  EXPECT_EQ(g.screen.cell(25, 1), 'A' + 25);
  EXPECT_EQ(g.console.cursor_line(), 24);
  EXPECT_EQ(g.console.cursor_column(), 1);
}

// The cursor leaves from column 3, so "cdef" lies to its right and would vanish if ending a line
// blanked the remainder.
TEST(ConsoleScreen, LineEndErasesNothing) {
  Grid g;
  g.console.write_text("abcdef");
  g.at(1, 3);
  g.console.end_line();
  EXPECT_EQ(g.screen.line_text(1).substr(0, 6), "abcdef");
}

TEST(ConsoleScreen, FormFeedClearsAndGoesOnFromHome) {
  Grid g;
  g.at(10, 10);
  g.console.write_text("abc\x0cxy");
  EXPECT_EQ(g.screen.line_text(10), std::string(80, ' '));
  EXPECT_EQ(g.screen.line_text(1).substr(0, 3), "xy ");
  EXPECT_EQ(g.console.cursor_line(), 1);
  EXPECT_EQ(g.console.cursor_column(), 3);
}

TEST(ConsoleScreen, ClearBlanksAllLinesAndShowsTheLabelLineWhenOn) {
  Grid g;
  for (int line = 1; line <= 25; ++line) g.screen.put(line, 5, 'q');
  g.at(9, 9);
  g.console.clear_screen();
  for (int line = 1; line <= 25; ++line) EXPECT_EQ(g.screen.line_text(line), std::string(80, ' '));
  EXPECT_EQ(g.console.cursor_line(), 1);
  EXPECT_EQ(g.console.cursor_column(), 1);

  g.screen.toggle_label_line();
  // Clearing blanks line H too, so the labels have to be drawn again as part of it.
  g.console.clear_screen();
  EXPECT_EQ(g.screen.line_text(25), Screen::label_line_text(80));
  g.screen.toggle_label_line();
  EXPECT_EQ(g.screen.line_text(25), std::string(80, ' '));
}

TEST(ConsoleScreen, LabelLineShowsTheKeyNumbers) {
  std::string expected(80, ' ');
  for (int key = 1; key <= 10; ++key) {
    std::string n = std::to_string(key);
    // Key n starts at index (n - 1) * 8, so 10 takes indexes 72 and 73. At width 40 a key gets 4
    // columns, which puts the 2 at index 4.
    for (size_t i = 0; i < n.size(); ++i) expected[(key - 1) * 8 + i] = n[i];
  }
  EXPECT_EQ(Screen::label_line_text(80), expected);
  EXPECT_EQ(Screen::label_line_text(40).substr(0, 6), "1   2 ");
}

TEST(ConsoleStart, OnLineHScrollsBeforeTheFirstWrite) {
  Screen screen(80, 25);
  screen.put(24, 1, 'p');
  Console console(screen, nullptr, 25, 1);
  EXPECT_EQ(console.cursor_line(), 24);
  EXPECT_EQ(screen.cell(24, 1), 'p');
  console.print_text("out", PrintEnd::stay);
  EXPECT_EQ(screen.cell(23, 1), 'p');
  EXPECT_EQ(screen.line_text(24).substr(0, 4), "out ");
}

TEST(ConsoleStart, ClearBeforeAnyWriteDropsTheScroll) {
  Screen screen(80, 25);
  Console console(screen, nullptr, 25, 1);
  console.clear_screen();
  console.print_text("x", PrintEnd::stay);
  EXPECT_EQ(screen.cell(1, 1), 'x');
  EXPECT_EQ(console.cursor_line(), 1);
}

TEST(ConsoleScreen, BellSoundsOnlyForByteSevenAndBell) {
  Grid g;
  g.console.write_text("a\ab\a");
  g.console.bell();
  // Two bytes of value 7 and one direct call make three, and neither byte leaves a cell between or
  // after the letters.
  EXPECT_EQ(g.screen.bell_count(), 3);
  EXPECT_EQ(g.screen.line_text(1).substr(0, 3), "ab ");
}

TEST(ConsoleSizes, OtherSizesKeepTheRules) {
  Screen screen(40, 10);
  Console console(screen, nullptr);
  console.print_text(Text(45, 'w'), PrintEnd::stay);
  EXPECT_EQ(console.cursor_line(), 2);
  EXPECT_EQ(console.cursor_column(), 6);
  console.write_text("\t");  // stops every 8 columns: 9
  EXPECT_EQ(console.cursor_column(), 9);
  console.set_cursor(1, 38);
  console.write_text("\t");  // the last stop is W + 1
  EXPECT_EQ(console.cursor_column(), 41);
  console.set_cursor(1, 20);
  console.print_text("", PrintEnd::next_zone);  // 29 + 13 > 40
  EXPECT_EQ(console.cursor_line(), 2);
  EXPECT_EQ(console.cursor_column(), 1);
  console.set_cursor(9, 1);
  console.end_line();
  EXPECT_EQ(console.cursor_line(), 9);
}

}  // namespace
}  // namespace dbfpeek
