// Terminal sizes on the real program: whole pages on 80x24 as on 80x25, a
// terminal resized while a page waits, terminals of one and two lines, one
// that claims an enormous size, one that hangs up while no SIGHUP can reach
// the program, and the cursor after a typed answer when a signal ends or
// stops the program.
#include <unistd.h>
#include <vterm.h>

#include <csignal>
#include <functional>
#include <ostream>
#include <regex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "services/console/screen.h"
#include "services/files/texts.h"
#include "tests/harness/dbf_fixture.h"
#include "tests/harness/program_dir.h"
#include "tests/harness/pty_session.h"
#include "tests/harness/temp_dir.h"
#include "tests/harness/viewer_run.h"

namespace dbfpeek::testing {
namespace {

// A screen row as the bytes of its cells, without its trailing blanks.
std::string trimmed_row(const PtySession& run, int line) {
  return trimmed(run.row_bytes(line));
}

// Thirty fields of the four common types and thirty records: the structure
// report has two pages and every record two screens.
TableSpec wide_table() {
  TableSpec t;
  const char types[] = {'C', 'N', 'L', 'D'};
  const uint8_t widths[] = {12, 8, 1, 8};
  for (int i = 0; i < 30; ++i) {
    const std::string name = std::string(i < 9 ? "F0" : "F") + std::to_string(i + 1);
    t.fields.push_back(
        {name, types[i % 4], widths[i % 4], static_cast<uint8_t>(i % 4 == 1 ? 2 : 0)});
  }
  for (int r = 0; r < 30; ++r) {
    std::string record = r % 7 == 3 ? "*" : " ";
    for (int i = 0; i < 30; ++i) {
      std::string value;
      switch (i % 4) {
        case 0:
          value = "r" + std::to_string(r) + "f" + std::to_string(i);
          value.resize(12, ' ');
          break;
        case 1:
          value = std::to_string(r * i % 1000) + ".50";
          value.insert(0, 8 - value.size(), ' ');
          break;
        case 2:
          value = (r + i) % 2 ? "T" : "F";
          break;
        default:
          value = "19950305";
      }
      record += value;
    }
    t.records.push_back(record);
  }
  return t;
}

const std::string pause_text = "Press any key to continue....";

class Sizes : public ProgramInDir {
 protected:
  void SetUp() override {
    dir.write("WIDE.DBF", build_table(wide_table()));
    dir.write("T.DBF", build_table(sales()));
    ProgramInDir::SetUp();
  }
  static PtyOptions options(std::vector<std::string> args, int rows, int columns = 80) {
    return program_options(std::move(args), rows, columns);
  }
};

// The screens of a whole run, one at each wait, as the program shows them on
// the standard 80x25 screen: the viewer run in memory with the keys so far.
std::vector<std::string> screen_at(const std::vector<Key>& keys, size_t typed) {
  const ViewerOutcome outcome =
      run_viewer_with({"WIDE"}, std::vector<Key>(keys.begin(), keys.begin() + typed));
  EXPECT_EQ(outcome.status, still_waiting);
  return outcome.lines;
}

// The keys of the whole run: the structure report's pause, Y, then for each
// record its pause and Y (the last: the key at the end of the file).
std::vector<Key> whole_run_keys() {
  std::string keys = " y";
  for (int r = 1; r <= 30; ++r) keys += r < 30 ? " y" : "  ";
  return chars(keys);
}

class WholePages : public Sizes, public ::testing::WithParamInterface<int> {};

TEST_P(WholePages, EveryScreenIsTheStandardScreenFromItsFirstLine) {
  const int rows = GetParam();
  const std::vector<Key> keys = whole_run_keys();
  PtySession run(options({"wide"}, rows));
  const int shown = std::min(rows, 25);
  for (size_t k = 0; k < keys.size(); ++k) {
    const std::vector<std::string> want = screen_at(keys, k);
    const bool same = run.wait_for([&] {
      for (int line = 1; line <= shown; ++line) {
        if (trimmed_row(run, line) != want[static_cast<size_t>(line - 1)]) return false;
      }
      return true;
    });
    ASSERT_TRUE(same) << "screen " << k << ":\n" << run.screen_text();
    // What the pages are made to show, on the terminal itself.
    const std::string first = trimmed_row(run, 1);
    if (k == 0) {
      EXPECT_EQ(first, "WIDE.DBF                               DBF Version  3");
    } else if (k >= 2) {
      EXPECT_EQ(first.rfind("Record Number", 0), 0u) << "screen " << k;
    }
    const bool pause = k % 2 == 0 && k != keys.size() - 1;
    if (pause) {
      EXPECT_EQ(trimmed_row(run, 24), pause_text) << "screen " << k;
    }
    // No line was ever scrolled off the top, not even into the scrollback.
    EXPECT_EQ(run.scrollback_lines(), 0) << "screen " << k;
    run.send(std::string(1, static_cast<char>(keys[k].code)));
  }
  ASSERT_TRUE(run.wait_exit());
  EXPECT_EQ(run.exit_code(), 0);
  EXPECT_EQ(first_unexpected_sequence(run.raw_output()), "");
}

INSTANTIATE_TEST_SUITE_P(Terminals, WholePages, ::testing::Values(24, 25),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return "Lines" + std::to_string(info.param);
                         });

// A text with every run of blanks made one blank, and none at either end.
std::string words_of(std::string_view text) {
  std::string out;
  for (char ch : text) {
    if (ch == ' ' && (out.empty() || out.back() == ' ')) continue;
    out += ch;
  }
  if (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

// The screen's rows as one text of words: a row whose last cell is filled
// goes on in the next row (a line broken at the right edge), any other row
// ends with a blank (a line end, or an item moved on by the fit test).
std::string screen_words(const PtySession& run, int last_line = 0) {
  std::string joined;
  for (int line = 1; line <= (last_line > 0 ? last_line : run.rows()); ++line) {
    const std::string row = run.row_bytes(line);
    joined += row;
    if (row.empty() || row.back() == ' ') joined += ' ';
  }
  return " " + words_of(joined) + " ";
}

struct SmallTerminal {
  int rows;
  int columns;
};

class SmallTerminals : public Sizes, public ::testing::WithParamInterface<SmallTerminal> {};

// Every line of the standard pages of the report and of records 1 and 2
// stands on the terminal at some wait, heading included: the pages pause
// where the print area is full, lines that wrap count as the lines they
// take, and a record's every page starts with its heading.
TEST_P(SmallTerminals, ShowEveryLineOfEveryPageBeforeItLeaves) {
  const SmallTerminal size = GetParam();
  std::vector<std::string> expected;
  const std::vector<Key> keys = whole_run_keys();
  for (size_t typed = 0; typed < 6; ++typed) {
    for (const std::string& line : screen_at(keys, typed)) {
      if (!line.empty()) expected.push_back(words_of(line));
    }
  }
  PtySession run(options({"wide"}, size.rows, size.columns));
  std::string seen;
  std::string last_screen;
  int records_shown = 0;
  bool in_records = false;
  for (int wait = 0; records_shown < 2; ++wait) {
    ASSERT_LT(wait, 100) << run.screen_text();
    // A wait: the screen has changed and the cursor stands after a question
    // or the pause text on its line.
    std::string key;
    const bool waiting = run.wait_for([&] {
      if (run.screen_text() == last_screen) return false;
      const std::string at = screen_words(run, run.cursor_line());
      if (at.ends_with(pause_text + " ")) {
        key = " ";
      } else if (at.ends_with("List records (Y/N)? ")) {
        key = "y";
      } else if (at.ends_with("Num)? ")) {
        key = records_shown == 0 ? "y" : "n";
      } else {
        return false;
      }
      return true;
    });
    ASSERT_TRUE(waiting) << "wait " << wait << ":\n" << run.screen_text();
    last_screen = run.screen_text();
    seen += screen_words(run);
    if (in_records) {
      EXPECT_EQ(run.row_text(1).rfind("Record Number", 0), 0u) << run.screen_text();
    }
    if (key == "y" && !in_records) in_records = true;
    if (screen_words(run, run.cursor_line()).ends_with("Num)? ")) ++records_shown;
    run.send(key);
  }
  ASSERT_TRUE(run.wait_exit());
  for (const std::string& line : expected) {
    EXPECT_NE(seen.find(" " + line + " "), std::string::npos) << "never shown: " << line;
  }
}

INSTANTIATE_TEST_SUITE_P(Terminals, SmallTerminals,
                         ::testing::Values(SmallTerminal{23, 80}, SmallTerminal{20, 80},
                                           SmallTerminal{24, 60}, SmallTerminal{12, 40}),
                         [](const ::testing::TestParamInfo<SmallTerminal>& info) {
                           return std::to_string(info.param.columns) + "x" +
                                  std::to_string(info.param.rows);
                         });

// Waits until the program has repainted the terminal since the output's
// size was `from` (a repaint clears the screen first) and `shows` holds: the
// emulator's own reflow of a resized screen does not count.
bool repainted_to(PtySession& run, size_t from, const std::function<bool()>& shows) {
  return run.wait_for(
      [&] { return run.raw_output().find("\x1b[2J", from) != std::string::npos && shows(); });
}

TEST_F(Sizes, ShrinkingWhileAPageWaitsShowsThePromptOnTheLastLines) {
  PtySession run(options({"wide"}, 25));
  ASSERT_TRUE(run.wait_for([&] { return trimmed_row(run, 24) == pause_text; }));
  const std::vector<std::string> want = screen_at(whole_run_keys(), 0);
  const size_t resized = run.raw_output().size();
  run.resize(20, 80);
  // Grid lines 5 to 24 fill the terminal: the pause text on its last line.
  ASSERT_TRUE(repainted_to(run, resized, [&] {
    for (int line = 1; line <= 20; ++line) {
      if (trimmed_row(run, line) != want[static_cast<size_t>(line + 3)]) return false;
    }
    return true;
  })) << run.screen_text();
  EXPECT_EQ(run.cursor_line(), 20);
  // The next screen is laid out for 20 lines: the print area is 19 lines.
  // The structure's second page fits in it; a record's first page holds
  // its heading and 16 fields, and pauses on the print area's last line.
  run.send(" ");
  const std::vector<std::string> second = screen_at(whole_run_keys(), 1);
  ASSERT_TRUE(run.wait_for([&] { return trimmed_row(run, 19) == "List records (Y/N)?"; }));
  for (int line = 1; line <= 19; ++line) {
    EXPECT_EQ(trimmed_row(run, line), second[static_cast<size_t>(line - 1)]);
  }
  run.send("y");
  const std::vector<std::string> record = screen_at(whole_run_keys(), 2);
  ASSERT_TRUE(run.wait_for([&] { return trimmed_row(run, 19) == pause_text; }));
  for (int line = 1; line <= 17; ++line) {
    EXPECT_EQ(trimmed_row(run, line), record[static_cast<size_t>(line - 1)]);
  }
  EXPECT_EQ(trimmed_row(run, 18), "");
  EXPECT_EQ(trimmed_row(run, 20), "");
  EXPECT_NE(run.raw_output().find("\x1b[1;19r"), std::string::npos);
  run.send("n");
  ASSERT_TRUE(run.wait_for_text("Continue"));
  run.send("n");
  ASSERT_TRUE(run.wait_exit());
  EXPECT_EQ(run.exit_code(), 0);
}

TEST_F(Sizes, GrowingGivesTheWholeLayoutFromTheNextClearedScreenOn) {
  PtySession run(options({"wide"}, 20));
  ASSERT_TRUE(run.wait_for([&] { return trimmed_row(run, 19) == pause_text; }));
  const std::string before = run.screen_text();
  const size_t resized = run.raw_output().size();
  run.resize(40, 80);
  // The page already printed stays as it was laid out, at the top.
  ASSERT_TRUE(repainted_to(run, resized, [&] {
    return run.screen_text().substr(0, before.size()) == before && trimmed_row(run, 40) == "";
  }));
  for (int line = 20; line <= 40; ++line) EXPECT_EQ(trimmed_row(run, line), "") << line;
  run.send(" ");
  ASSERT_TRUE(run.wait_for_text(texts::list_records_prompt));
  run.send("y");
  // A record's first page is whole again: 24 lines from line 1.
  const std::vector<std::string> record = screen_at(whole_run_keys(), 2);
  ASSERT_TRUE(run.wait_for([&] { return trimmed_row(run, 24) == pause_text; }));
  for (int line = 1; line <= 40; ++line) {
    EXPECT_EQ(trimmed_row(run, line), line <= 25 ? record[static_cast<size_t>(line - 1)] : "");
  }
  EXPECT_NE(run.raw_output().find("\x1b[1;39r"), std::string::npos);
  run.send(" ");
  ASSERT_TRUE(run.wait_for_text(texts::continue_prompt));
  // The label line is line 40 of the grid now.
  run.send("g\x14");
  ASSERT_TRUE(run.wait_for([&] { return run.row_text(40).substr(0, 9) == "1       2"; }));
  EXPECT_EQ(run.row_text(40), Screen::label_line_text(80));
  run.signal(SIGTERM);
  ASSERT_TRUE(run.wait_exit());
  EXPECT_EQ(run.exit_signal(), SIGTERM);
}

// After a shrink the grid keeps its 80 columns until the next clear: an
// answer typed past the terminal's right edge is shown with the columns that
// end at its cursor.
TEST_F(Sizes, ATypedAnswerStaysInViewAfterAShrink) {
  PtySession run(options({}, 25));
  ASSERT_TRUE(run.wait_for_text("Enter .DBF File Name: "));
  const size_t resized = run.raw_output().size();
  run.resize(25, 40);
  ASSERT_TRUE(repainted_to(run, resized, [&] { return run.cursor_visible(); }));
  const std::string answer = "abcdefghijklmnopqrstuvwxyz0123";  // columns 23 to 52
  run.send(answer);
  ASSERT_TRUE(run.wait_for([&] {
    return run.cursor_visible() && run.cursor_line() == 1 && run.cursor_column() == 40 &&
           run.row_text(1) == "le Name: " + answer + " ";
  })) << run.screen_text();
  // Back at the start of the answer, the columns from the left again.
  run.send("\x1b[H");
  ASSERT_TRUE(run.wait_for([&] {
    return run.cursor_column() == 23 &&
           run.row_text(1) == "Enter .DBF File Name: " + answer.substr(0, 18);
  })) << run.screen_text();
  run.signal(SIGTERM);
  ASSERT_TRUE(run.wait_exit());
}

// Whether anything but a blank ever stood on `line` of a terminal of `rows`
// by `columns` while `bytes` came in, looked at after every byte.
bool ever_shown_on(std::string_view bytes, int rows, int columns, int line) {
  VTerm* vt = vterm_new(rows, columns);
  vterm_set_utf8(vt, 1);
  VTermScreen* screen = vterm_obtain_screen(vt);
  vterm_screen_reset(screen, 1);
  bool shown = false;
  for (size_t i = 0; i < bytes.size() && !shown; ++i) {
    vterm_input_write(vt, &bytes[i], 1);
    for (int column = 0; column < columns && !shown; ++column) {
      VTermScreenCell cell{};
      vterm_screen_get_cell(screen, VTermPos{line - 1, column}, &cell);
      shown = cell.chars[0] != 0 && cell.chars[0] != ' ';
    }
  }
  vterm_free(vt);
  return shown;
}

// One and two lines: a print area of one line, which no scroll region can
// hold (terminals reject CSI 1;1 r), so scrolls repaint; on two lines the
// second, line H, is never printed on.
TEST_F(Sizes, OneAndTwoLinesShowTheLineWaitedOn) {
  for (int rows : {1, 2}) {
    PtySession run(options({"t"}, rows));
    ASSERT_TRUE(run.wait_for([&] { return trimmed_row(run, 1) == "List records (Y/N)?"; }))
        << rows << ":\n"
        << run.screen_text();
    run.send("y");
    ASSERT_TRUE(run.wait_for_text(texts::continue_prompt)) << rows;
    run.send("n");
    ASSERT_TRUE(run.wait_exit());
    EXPECT_EQ(run.exit_code(), 0);
    EXPECT_EQ(run.raw_output().find("\x1b[1;1r"), std::string::npos) << rows;
    EXPECT_EQ(first_unexpected_sequence(run.raw_output()), "") << rows;
    if (rows == 2) {
      EXPECT_FALSE(ever_shown_on(run.raw_output(), 2, 80, 2));
    }
  }
}

// Terminals larger than the largest grid: it is shown in their top-left
// part (line H is line 500, and the label line's numbers stand every 100
// columns), and whatever size the terminal claims the grid and its mirror
// stay small: 65535 by 65535 cells of one byte alone would be 4 GiB. The
// emulator stands for the part that can be shown.
struct LargeCase {
  const char* name;
  int claimed_rows, claimed_columns;
  int rows, columns;
};
// Shown by the test runner in place of the case's bytes.
inline void PrintTo(const LargeCase& c, std::ostream* os) {
  *os << c.name;
}

class LargeTerminals : public Sizes, public ::testing::WithParamInterface<LargeCase> {};

TEST_P(LargeTerminals, ShowTheLargestGridTopLeftInBoundedMemory) {
  const LargeCase& c = GetParam();
  PtyOptions o = options({}, c.rows, c.columns);
  o.claimed_rows = c.claimed_rows;
  o.claimed_columns = c.claimed_columns;
  PtySession run(o);
  ASSERT_TRUE(
      run.wait_for([&] { return run.row_text(1).substr(0, 22) == "Enter .DBF File Name: "; }));
  run.send("\x14");
  ASSERT_TRUE(run.wait_for([&] { return run.cell_char(500, 1) == U'1'; }));
  EXPECT_EQ(run.cell_char(500, 101), U'2');
  EXPECT_EQ(run.cell_char(500, 901), U'1');
  EXPECT_EQ(run.cell_char(500, 902), U'0');
  if (c.rows > 500) {
    EXPECT_EQ(trimmed_row(run, 501), "");
  }
  EXPECT_NE(run.raw_output().find("\x1b[1;499r"), std::string::npos);
  // Every cursor move lies in the largest grid.
  const std::regex cup("\x1b\\[([0-9]+);([0-9]+)H");
  int moves = 0;
  for (auto it = std::sregex_iterator(run.raw_output().begin(), run.raw_output().end(), cup);
       it != std::sregex_iterator(); ++it, ++moves) {
    EXPECT_LE(std::stoi((*it)[1]), 500);
    EXPECT_LE(std::stoi((*it)[2]), 1000);
  }
  EXPECT_GT(moves, 0);
  run.send("t\r");
  ASSERT_TRUE(run.wait_for_text(texts::list_records_prompt));
  run.send("n");
  ASSERT_TRUE(run.wait_exit());
  EXPECT_EQ(run.exit_code(), 0);
  // Given back: settings, scroll region, cursor.
  expect_settings_restored(run, c.name);
  const std::string& raw = run.raw_output();
  ASSERT_NE(raw.rfind("\x1b[r"), std::string::npos);
  EXPECT_GT(raw.rfind("\x1b[r"), raw.rfind("\x1b[1;499r"));
  EXPECT_TRUE(run.cursor_visible());
  EXPECT_LT(run.max_resident_kib(), 256 * 1024);
}

INSTANTIATE_TEST_SUITE_P(Claims, LargeTerminals,
                         ::testing::Values(LargeCase{"Larger", 600, 1200, 600, 1200},
                                           LargeCase{"WhateverItClaims", 65535, 65535, 500, 1000}),
                         [](const ::testing::TestParamInfo<LargeCase>& info) {
                           return std::string(info.param.name);
                         });

struct HangUpCase {
  const char* name;
  std::vector<std::string> args;
  const char* waiting_on;
};
// Shown by the test runner in place of the case's bytes.
inline void PrintTo(const HangUpCase& c, std::ostream* os) {
  *os << c.name;
}

class HangUp : public Sizes, public ::testing::WithParamInterface<HangUpCase> {};

// The terminal goes away while a key or a typed line is awaited, and the
// program, in a session of its own without a controlling terminal, gets no
// SIGHUP: the run ends at once, as on SIGHUP, and the wait never becomes a
// busy loop. The whole run costs well under a second of processor time; a
// loop would burn the whole wait (which is then ended, to measure it).
TEST_P(HangUp, EndsTheRunAtOnceWithoutBurningTheProcessor) {
  const HangUpCase& c = GetParam();
  PtyOptions o = options(c.args, 25);
  o.controlling_terminal = false;
  PtySession run(o);
  ASSERT_TRUE(run.wait_for_text(c.waiting_on));
  run.hang_up();
  const bool ended = run.wait_exit();
  if (!ended) {
    run.signal(SIGKILL);
    ASSERT_TRUE(run.wait_exit());
  }
  EXPECT_LT(run.processor_seconds(), 1.0);
  ASSERT_TRUE(ended);
  EXPECT_EQ(run.exit_signal(), SIGHUP);
}

INSTANTIATE_TEST_SUITE_P(
    Waits, HangUp,
    ::testing::Values(HangUpCase{"KeyPoll", {"t"}, "List records (Y/N)?"},
                      HangUpCase{"TypedLine", {}, "Enter .DBF File Name:"},
                      HangUpCase{"PagePause", {"wide"}, "Press any key to continue...."}),
    [](const ::testing::TestParamInfo<HangUpCase>& info) { return std::string(info.param.name); });

struct SignalCase {
  const char* name;
  int signal;
};
// Shown by the test runner in place of the case's bytes.
inline void PrintTo(const SignalCase& c, std::ostream* os) {
  *os << c.name;
}

class SignalWhileTyping : public Sizes, public ::testing::WithParamInterface<SignalCase> {};

// An answer is typed and the edit position moved back to its start: a signal
// that ends or stops the program gives the terminal back with the cursor at
// the start of the line after the answer, where the shell's message then
// goes.
TEST_P(SignalWhileTyping, PutsTheCursorUnderTheAnswer) {
  const SignalCase& c = GetParam();
  PtySession run(options({}, 25));
  ASSERT_TRUE(run.wait_for_text(texts::file_name_prompt));
  run.send("abc\x1b[D\x1b[D\x1b[D");
  ASSERT_TRUE(run.wait_for([&] {
    return run.cursor_visible() && run.cursor_line() == 1 && run.cursor_column() == 23 &&
           trimmed_row(run, 1) == "Enter .DBF File Name: abc";
  }));
  const size_t before = run.raw_output().size();
  run.signal(c.signal);
  if (c.signal == SIGTSTP) {
    // Given back for the stop (its process group is orphaned here, so it
    // goes on at once and sets the terminal up again).
    ASSERT_TRUE(run.wait_for([&] {
      return run.raw_output().find("\x1b[25;1H\x1b[2K\x1b[2;1H", before) != std::string::npos;
    }));
    ASSERT_TRUE(run.wait_for([&] { return run.cursor_visible() && run.cursor_column() == 23; }));
    run.signal(SIGTERM);
  }
  ASSERT_TRUE(run.wait_exit());
  EXPECT_EQ(run.exit_signal(), c.signal == SIGTSTP ? SIGTERM : c.signal);
  EXPECT_TRUE(run.cursor_visible());
  EXPECT_EQ(run.cursor_line(), 2);
  EXPECT_EQ(run.cursor_column(), 1);
  EXPECT_EQ(trimmed_row(run, 1), "Enter .DBF File Name: abc");
}

INSTANTIATE_TEST_SUITE_P(
    Signals, SignalWhileTyping,
    ::testing::Values(SignalCase{"Sigterm", SIGTERM}, SignalCase{"Sighup", SIGHUP},
                      SignalCase{"Sigquit", SIGQUIT}, SignalCase{"Sigtstp", SIGTSTP}),
    [](const ::testing::TestParamInfo<SignalCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace dbfpeek::testing
