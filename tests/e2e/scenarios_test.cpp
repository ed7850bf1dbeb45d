// Whole-program scenarios a user meets: other screen sizes, control bytes
// that move the cursor, fractional record numbers, answers that wrap at the
// bottom of the screen, and failures reported where the cursor stands.
#include <unistd.h>

#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "services/files/texts.h"
#include "tests/harness/child_process.h"
#include "tests/harness/dbf_fixture.h"
#include "tests/harness/program_dir.h"
#include "tests/harness/pty_session.h"
#include "tests/harness/row_text.h"
#include "tests/harness/temp_dir.h"

namespace dbfpeek::testing {
namespace {

// Five records of one 9-byte field, each a distinct run of letters, so the
// byte a read starts at is visible.
TableSpec five_records() {
  TableSpec t;
  t.fields = {{"V", 'C', 9}};
  const std::string letters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRS";
  for (size_t i = 0; i < 5; ++i) t.records.push_back(" " + letters.substr(9 * i, 9));
  return t;
}

class Scenarios : public ProgramInDir {
 protected:
  static PtyOptions options(std::vector<std::string> args, int rows = 25, int columns = 80) {
    return program_options(std::move(args), rows, columns);
  }
  // Runs the program with keys from a file and output to a file, the
  // arguments `args` split at blanks; returns the output bytes and leaves the
  // exit status in `status`.
  std::string piped(const std::string& keys, const std::string& args, int& status) {
    std::vector<std::string> argv;
    std::istringstream words(args);
    for (std::string word; words >> word;) argv.push_back(word);
    const Finished run = run_piped(dir, argv, keys);
    status = run.exit_code();
    return run.out;
  }
};

TEST_F(Scenarios, FortyColumnsMoveItemsThatDoNotFit) {
  TableSpec t;
  t.fields = {{"NAME", 'C', 30}, {"AMOUNT", 'N', 6, 2}, {"PAID", 'L', 1}};
  t.records = {sales_record("John Smith", " 12.50", 'T'),
               sales_record("Mary Major", "230.00", 'F')};
  dir.write("SALES.DBF", build_table(t));
  PtySession run(options({"sales"}, 20, 40));
  // The right labels and the decimals no longer fit and start new lines, and
  // the lines they take are counted: the report's first page holds its
  // heading and one field, and pauses where the print area of 19 lines
  // has no room for the next field and the pause.
  const char* first_page[] = {
      "SALES.DBF",
      "DBF Version  3",
      "",
      "Total Records....  2",
      "Memo Flag........  Off",
      "Record Size......  38",
      "Production MDX...  Off",
      "Fields/Record ...  3",
      "Encryption.......  Off",
      "Last Update......  3/5/95",
      "IsMarked.........  Off",
      "",
      "Field  Field Name  Type       Width    D",
      "ec    Index",
      "    1  NAME        Character     30",
      "               N",
      "",
      "Press any key to continue....",
      "",
      "",
  };
  ASSERT_TRUE(run.wait_for_text("Press any key to continue...."));
  for (int line = 1; line <= 20; ++line) {
    EXPECT_EQ(trimmed(run.row_text(line)), first_page[line - 1]) << "line " << line;
  }
  run.send(" ");
  ASSERT_TRUE(run.wait_for_text("List records (Y/N)?"));
  const char* second_page[] = {
      "    2  AMOUNT      Numeric        6",
      "      2        N",
      "    3  PAID        Logical        1",
      "               N",
      "                  ** Total **    38",
      "",
      "List records (Y/N)?",
  };
  for (int line = 1; line <= 7; ++line) {
    EXPECT_EQ(trimmed(run.row_text(line)), second_page[line - 1]) << "line " << line;
  }
  run.send("y");
  ASSERT_TRUE(run.wait_for_text("Continue"));
  EXPECT_EQ(run.row_text(1), padded("Record Number  1", 40));
  EXPECT_EQ(run.row_text(2), padded("Total  2", 40));
  EXPECT_EQ(run.row_text(3), padded("NAME", 40));
  EXPECT_EQ(run.row_text(4), padded("John Smith", 40));
  EXPECT_EQ(run.row_text(8), padded("Continue (Y(es)/N(o)/G(o) To Record Num)", 40));
  EXPECT_EQ(run.row_text(9), padded("?", 40));
  EXPECT_EQ(run.cursor_line(), 9);
  EXPECT_EQ(run.cursor_column(), 3);
  run.send("n");
  ASSERT_TRUE(run.wait_exit());
  EXPECT_EQ(run.exit_code(), 0);
}

TEST_F(Scenarios, ControlBytesMoveTheCursorAndOthersShowAsGlyphs) {
  TableSpec t;
  t.fields = {{"A", 'C', 10}, {"B", 'C', 10}, {"C", 'C', 10}, {"D", 'C', 9}};
  // A: tab, ESC and NUL; B: glyph bytes; C: VT sends the rest to line 1;
  // D: right, left, up and down.
  t.records = {std::string(" ab\tcd\x1bxyz\0", 11) + "\x08\x01\x1a\x7f\xb3\xc4\xe9\x82\xffp" +
               "q\x0brs     A" +
               "B\x1c"
               "C\x1d"
               "D\x1e"
               "E\x1f"
               "F"};
  dir.write("CTRL.DBF", build_table(t));
  PtySession run(options({"ctrl"}));
  ASSERT_TRUE(run.wait_for_text(texts::list_records_prompt));
  run.send("y");
  ASSERT_TRUE(run.wait_for_text(texts::end_of_file));
  EXPECT_EQ(trimmed(run.row_text(1)), "rs     Aumber E1                       Total  1");
  EXPECT_EQ(trimmed(run.row_text(2)), "D          BbD Fcd\u2190xyz");
  EXPECT_EQ(trimmed(run.row_text(3)),
            "B          \u25d8\u263a\u2192\u2302\u2502\u2500\u0398\u00e9 p");
  EXPECT_EQ(trimmed(run.row_text(4)), texts::end_of_file);
  run.send(" ");
  ASSERT_TRUE(run.wait_exit());
  EXPECT_EQ(testing::first_unexpected_sequence(run.raw_output()), "");
}

TEST_F(Scenarios, ControlBytesOnTheStreamRoute) {
  TableSpec t;
  t.fields = {{"A", 'C', 6}};
  t.records = {std::string(" a\0\tb\rc", 7)};
  dir.write("CTL.DBF", build_table(t));
  int status = -1;
  const std::string out = piped("y ", "ctl", status);
  EXPECT_EQ(status, 0);
  // NUL is dropped, the tab goes as it is, CR becomes CR LF.
  EXPECT_NE(out.find("\r\nA          a\tb\r\nc\r\n\r\nEND OF FILE -- Press any key to exit\r\n"),
            std::string::npos);
}

TEST_F(Scenarios, FractionalJumpsPositionTheReadInDoublePrecision) {
  dir.write("FIVE.DBF", build_table(five_records()));
  struct Case {
    std::string typed;
    std::string heading;
    std::string value;
  } cases[] = {
      // 65 + 0.25 * 10 + 1 = 68.5 rounds to the even 68: the read starts at 'b'.
      {"1.25", "Record Number  1.25 b", "V          cdefghi j"},
      // 1.45 as single is 1.4500000477: 70.5000005 rounds up to 71, 'e'. In
      // single precision the sum would be 70.5 and round to 70.
      {"1.45", "Record Number  1.45 e", "V          fghi jklm"},
      {"0", "Record Number  1  ", "V          abcdefghi"},
      {"-3", "Record Number  1  ", "V          abcdefghi"},
      {"&H3", "Record Number  3  ", "V          stuvwxyzA"},
  };
  for (const auto& c : cases) {
    int status = -1;
    const std::string out = piped("yg" + c.typed + "\r", "five", status);
    EXPECT_EQ(status, 0) << c.typed;
    const std::string after = out.substr(out.find("Record Number? " + c.typed + "\r\n"));
    EXPECT_NE(after.find("\r\n" + c.heading), std::string::npos) << c.typed << "\n" << after;
    EXPECT_NE(after.find("\r\n" + c.value + "\r\n"), std::string::npos) << c.typed;
  }
  int status = -1;
  const std::string out = piped("yg99\r", "five", status);
  EXPECT_NE(out.find("Record Number  5  "), std::string::npos);
  EXPECT_NE(out.find(std::string(texts::end_of_file) + "\r\n"), std::string::npos);
}

TEST_F(Scenarios, AnswerWrappingOnTheLastLineScrollsAndEscBlanksIt) {
  // Twenty fields put "Record Number? " on line 24.
  TableSpec t = narrow_fields(20);
  t.records.push_back(" " + std::string(20, 'y'));
  dir.write("F20.DBF", build_table(t));
  PtySession run(options({"f20"}));
  ASSERT_TRUE(run.wait_for_text(texts::press_any_key));
  run.send(" ");
  ASSERT_TRUE(run.wait_for_text(texts::list_records_prompt));
  run.send("yg");
  ASSERT_TRUE(run.wait_for_text(texts::record_number_prompt));
  EXPECT_EQ(run.cursor_line(), 24);
  run.send(std::string(70, '1'));
  ASSERT_TRUE(run.wait_for([&] { return run.row_text(24).substr(0, 5) == "11111"; }));
  EXPECT_EQ(run.row_text(23), padded("Record Number? " + std::string(65, '1'), 80));
  EXPECT_EQ(run.row_text(1), padded("F1         x", 80));
  run.send("\x1b");
  ASSERT_TRUE(run.wait_for([&] { return run.row_text(24) == padded("", 80); }));
  EXPECT_EQ(run.row_text(23), padded("Record Number?", 80));
  EXPECT_EQ(run.cursor_line(), 23);
  EXPECT_EQ(run.cursor_column(), 16);
  run.send("abc\r");
  ASSERT_TRUE(run.wait_for_text(texts::redo_from_start));
  EXPECT_EQ(run.row_text(21), padded("Record Number? abc", 80));
  EXPECT_EQ(run.row_text(22), padded("", 80));
  EXPECT_EQ(run.row_text(23), padded(std::string(texts::redo_from_start), 80));
  EXPECT_EQ(run.row_text(24), padded("Record Number?", 80));
  EXPECT_EQ(run.row_text(25), padded("", 80));
  run.send("2\r");
  ASSERT_TRUE(run.wait_for_text(texts::end_of_file));
  EXPECT_EQ(run.row_text(2), padded("F1         y", 80));
  run.send(" ");
  ASSERT_TRUE(run.wait_exit());
  EXPECT_EQ(run.exit_code(), 0);
}

TEST_F(Scenarios, FailuresArePrintedWhereTheCursorStands) {
  // Started on the last line: the print area scrolls first, the line goes on
  // line 24 and its line end scrolls again.
  PtyOptions o = options({"missing"});
  o.before_start = "\x1b[25;1H";
  PtySession run(o);
  ASSERT_TRUE(run.wait_exit());
  EXPECT_EQ(run.exit_code(), 1);
  EXPECT_EQ(run.row_text(23), padded("Invalid file name -- Program aborted", 80));
  EXPECT_EQ(run.row_text(24), padded("", 80));
  EXPECT_EQ(run.cursor_line(), 24);

  // A field offset past 32767 wraps and raises 5 after the field's name.
  TableSpec t;
  for (int i = 1; i <= 130; ++i) t.fields.push_back({"F" + std::to_string(i), 'C', 255});
  t.record_length = 4000;
  t.records = {" " + std::string(3999, 'z')};
  dir.write("OVF.DBF", build_table(t));
  int status = -1;
  const std::string out = piped("      y      ", "ovf", status);
  EXPECT_EQ(status, 1);
  const std::string last =
      "\r\nF129       \r\nF130       Unrecoverable error  5  -- Program aborted\r\n";
  ASSERT_GE(out.size(), last.size());
  EXPECT_EQ(out.substr(out.size() - last.size()), last);

  // No name and no more input while the name is typed.
  const std::string none = piped("sales\n", "", status);
  EXPECT_EQ(status, 1);
  EXPECT_EQ(none, "Enter .DBF File Name: Unrecoverable error  62  -- Program aborted\r\n");
}

TEST_F(Scenarios, NamesWithPathsAndCase) {
  std::filesystem::create_directories(dir.path() / "sub" / "Deeper");
  std::filesystem::create_directories(dir.path() / "documents");
  dir.write("sub/Deeper/mixed.Dbf", build_table(narrow_fields(1)));
  dir.write("documents/s.dbf", build_table(narrow_fields(1)));
  dir.write("notes", build_table(narrow_fields(1)));
  struct Case {
    std::string args;
    std::string first_line;
  } cases[] = {
      {"sub/deeper/mixed", "SUB/DEEPER/MIXED.DBF                   DBF Version  3 "},
      {"SUB\\DEEPER\\MIXED.DBF", "SUB\\DEEPER\\MIXED.DBF                   DBF Version  3 "},
      // The long directory name and its short form name the same directory.
      {"documents/s.dbf", "DOCUMENTS/S.DBF                        DBF Version  3 "},
      {"document.s/s.dbf", "DOCUMENT.S/S.DBF                       DBF Version  3 "},
      {"notes.", "NOTES.                                 DBF Version  3 "},
      // A period in the directory part: nothing is appended.
      {"sub/deeper/../deeper/./mixed", "Invalid file name -- Program aborted"},
      {"sales extra", "Unrecoverable error  64  -- Program aborted"},
      {"d:x", "Unrecoverable error  68  -- Program aborted"},
      {"mixed.dbf/", "Unrecoverable error  76  -- Program aborted"},
  };
  for (const auto& c : cases) {
    int status = -1;
    const std::string out = piped("n", c.args, status);
    EXPECT_EQ(out.substr(0, out.find("\r\n")), c.first_line) << c.args;
  }
}

}  // namespace
}  // namespace dbfpeek::testing
