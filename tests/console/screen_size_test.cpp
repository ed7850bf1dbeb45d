// The grid's size: the size a terminal gets, the bounds, and that a new size
// is taken only when the screen is cleared on the screen route.
#include <gtest/gtest.h>

#include <cstdio>
#include <ostream>
#include <string>

#include "platform/output_stream.h"
#include "services/console/console.h"
#include "services/console/screen.h"
#include "tests/console/sized_display.h"

namespace dbfpeek {
namespace {

struct SizeCase {
  const char* name;
  int lines, columns;
  int width, height;
};
// Shown by the test runner in place of the case's bytes.
inline void PrintTo(const SizeCase& c, std::ostream* os) {
  *os << c.name;
}

class GridSizes : public ::testing::TestWithParam<SizeCase> {};

TEST_P(GridSizes, FollowTheTerminal) {
  const SizeCase& c = GetParam();
  const GridSize size = grid_size_for(c.lines, c.columns);
  EXPECT_EQ(size.width, c.width);
  EXPECT_EQ(size.height, c.height);
  const Screen screen(c.columns, c.lines == 24 ? 25 : c.lines);
  EXPECT_EQ(screen.width(), c.width);
  EXPECT_EQ(screen.height(), c.height);
}

INSTANTIATE_TEST_SUITE_P(
    Terminals, GridSizes,
    ::testing::Values(SizeCase{"Standard", 25, 80, 80, 25},
                      // The pages' 24 print lines all on the terminal; line 25
                      // below its last line.
                      SizeCase{"TwentyFourLines", 24, 80, 80, 25},
                      SizeCase{"TwentyThreeLines", 23, 80, 80, 23},
                      SizeCase{"Tall", 40, 132, 132, 40}, SizeCase{"TwoLines", 2, 80, 80, 2},
                      // A print area of one line and line H at least.
                      SizeCase{"OneLine", 1, 80, 80, 2}, SizeCase{"Nothing", 0, 0, 1, 2},
                      SizeCase{"LargestGrid", 500, 1000, 1000, 500},
                      SizeCase{"BeyondTheLargest", 501, 1001, 1000, 500},
                      SizeCase{"WhateverItClaims", 65535, 65535, 1000, 500}),
    [](const ::testing::TestParamInfo<SizeCase>& info) { return std::string(info.param.name); });

TEST(NewSize, IsTakenAtTheNextClearAndNothingPrintedIsLaidOutAgain) {
  testing::SizedDisplay display(25, 80);
  Screen screen(80, 25, &display);
  Console console(screen, nullptr);
  console.print_text("first", PrintEnd::new_line);
  display.resize(20, 60);
  console.print_text("second", PrintEnd::new_line);
  EXPECT_EQ(screen.height(), 25);
  EXPECT_EQ(screen.width(), 80);
  EXPECT_EQ(screen.line_text(1).substr(0, 5), "first");
  console.clear_screen();
  EXPECT_EQ(screen.height(), 20);
  EXPECT_EQ(screen.width(), 60);
  for (int line = 1; line <= 20; ++line) EXPECT_EQ(screen.line_text(line), std::string(60, ' '));
  EXPECT_EQ(console.cursor_line(), 1);
  EXPECT_EQ(console.cursor_column(), 1);
  // The new print area is lines 1 to 19.
  for (int i = 0; i < 30; ++i) console.end_line();
  EXPECT_EQ(console.cursor_line(), 19);
  // Growing: the next clear gives the whole new grid; the label line goes to
  // its new line H.
  screen.toggle_label_line();
  display.resize(24, 80);
  console.write_text("\f");
  EXPECT_EQ(screen.height(), 25);
  EXPECT_EQ(screen.line_text(25), Screen::label_line_text(80));
}

TEST(NewSize, StaysOnTheStreamRoute) {
  testing::SizedDisplay display(25, 80);
  FILE* file = std::tmpfile();
  {
    platform::OutputStream stream(fileno(file));
    Screen screen(80, 25, &display);
    Console console(screen, &stream);
    display.resize(30, 100);
    console.clear_screen();
    EXPECT_EQ(screen.width(), 80);
    EXPECT_EQ(screen.height(), 25);
  }
  std::fclose(file);
}

TEST(NewSize, WithoutADisplayTheGridStays) {
  Screen screen(40, 10);
  Console console(screen, nullptr);
  console.clear_screen();
  EXPECT_FALSE(screen.take_terminal_size());
  EXPECT_EQ(screen.width(), 40);
  EXPECT_EQ(screen.height(), 10);
}

}  // namespace
}  // namespace dbfpeek
