// Whole screens of the viewer on an 80 by 25 screen: the structure report,
// record screens, paging, the browser's keys and the error lines.
#include <algorithm>
#include <utility>

#include <gtest/gtest.h>

#include "platform/key_codes.h"
#include "tests/harness/dbf_fixture.h"
#include "tests/harness/temp_dir.h"
#include "tests/harness/viewer_run.h"

namespace dbfpeek::testing {
namespace {

std::vector<std::string> with_blank_lines(std::vector<std::string> top) {
  top.resize(25);
  return top;
}

// The first line of a record screen: the number from the second print zone,
// its blank, the flag, then "Total " from column 40.
std::string heading(const std::string& number, const std::string& flag, const std::string& total) {
  std::string line = "Record Number " + number + " " + flag;
  if (line.size() < 39) line.resize(39, ' ');
  return trimmed(line + "Total " + total);
}

class Screens : public ::testing::Test {
 protected:
  TempDir dir;
  std::string table(const TableSpec& layout, const std::string& name = "SALES.DBF") {
    return dir.write(name, build_table(layout));
  }
  ViewerOutcome run(const std::string& path, const std::string& keys) {
    return run_viewer_with({path}, chars(keys));
  }
};

TEST_F(Screens, StructureReportOfTheExampleTable) {
  dir.write("SALES.DBF", build_table(sales()));
  // The name given is the one the report shows, upper-cased, ".DBF" added.
  ::chdir(dir.path().c_str());
  const ViewerOutcome out = run_viewer_with({"sales"}, {});
  EXPECT_EQ(out.status, still_waiting);
  std::vector<std::string> expected;
  for (const auto& line : sales_report) expected.push_back(trimmed(line));
  EXPECT_EQ(out.lines, with_blank_lines(expected));
  EXPECT_EQ(out.cursor_line, 14);
  EXPECT_EQ(out.cursor_column, 21);  // after the question and its blank
}

TEST_F(Screens, FirstRecordScreen) {
  ::chdir(dir.path().c_str());
  table(sales());
  const ViewerOutcome out = run_viewer_with({"sales"}, chars("y"));
  EXPECT_EQ(out.lines, with_blank_lines({
                           "Record Number  1                       Total  3",
                           "NAME       John Smith",
                           "AMOUNT      12.50",
                           "PAID       .T.",
                           "",
                           "Continue (Y(es)/N(o)/G(o) To Record Num)?",
                       }));
  EXPECT_EQ(out.cursor_line, 6);
  EXPECT_EQ(out.cursor_column, 43);
}

TEST_F(Screens, DeletedRecordShowsItsFlagAndTheLastRecordEndsTheFile) {
  const ViewerOutcome out = run(table(sales()), "yyy");
  EXPECT_EQ(out.lines[0], "Record Number  3 *                     Total  3");
  EXPECT_EQ(out.lines[3], "PAID       .T.");
  EXPECT_EQ(out.lines[5], "END OF FILE -- Press any key to exit");
  EXPECT_EQ(out.status, still_waiting);
  EXPECT_EQ(run(table(sales()), "yyyx").status, exit_normal);
}

TEST_F(Screens, AnswersOtherThanYEndTheProgram) {
  for (const auto& keys : {std::vector<Key>{ch('n')},
                           {ch('N')},
                           {ch('\r')},
                           {ext(platform::scan_code::left)},
                           {ch('y'), ch('n')},
                           {ch('y'), ext(platform::scan_code::up)},
                           {ch('y'), ch('\x1b')}}) {
    const ViewerOutcome out = run_viewer_with({table(sales())}, keys);
    EXPECT_EQ(out.status, exit_normal);
  }
  // Stopping leaves the last screen as it was.
  const ViewerOutcome out = run(table(sales()), "n");
  EXPECT_EQ(out.lines[13].substr(0, 19), "List records (Y/N)?");
}

TEST_F(Screens, GoToRecord) {
  struct Case {
    std::string typed;
    std::string heading;
  } cases[] = {
      {"2\r", heading(" 2", " ", " 3")},     {"0\r", heading(" 1", " ", " 3")},
      {"-4\r", heading(" 1", " ", " 3")},    {"99\r", heading(" 3", "*", " 3")},
      {"1.5\r", heading(" 1.5", " ", " 3")},
  };
  for (const auto& c : cases) {
    const ViewerOutcome out = run(table(sales()), "yg" + c.typed);
    EXPECT_EQ(out.lines[0], c.heading) << c.typed;
  }
}

TEST_F(Screens, GoShowsTheKeyAndThePrompt) {
  const ViewerOutcome out = run(table(sales()), "yg");
  EXPECT_EQ(out.lines[5], "Continue (Y(es)/N(o)/G(o) To Record Num)? G");
  EXPECT_EQ(out.lines[6], "Record Number?");
  EXPECT_EQ(out.cursor_line, 7);
  EXPECT_EQ(out.cursor_column, 16);
}

TEST_F(Screens, FractionalRecordNumberReadsFromMidRecord) {
  // Three records of length 10 (flag and a 9-byte field): 2.5 starts at
  // header length + 16, half-way into record 2, and Y then ends silently.
  TableSpec t;
  t.fields = {{"V", 'C', 9}};
  t.records = {" AAAAAAAAA", " BBBBBBBBB", " CCCCCCCCC"};
  const std::string path = table(t, "FRAC.DBF");
  ViewerOutcome out = run(path, "yg2.5\r");
  EXPECT_EQ(out.lines[0], heading(" 2.5", "B", " 3"));
  EXPECT_EQ(out.lines[1], "V          BBBB CCCC");
  out = run(path, "yg2.5\ry");
  EXPECT_EQ(out.status, exit_normal);
  EXPECT_EQ(out.lines[3], "Continue (Y(es)/N(o)/G(o) To Record Num)?");
}

TEST_F(Screens, RecordsPastTheEndOfTheFile) {
  TableSpec t;
  t.fields = {{"C", 'C', 3}, {"D", 'D', 8}, {"L", 'L', 1}, {"M", 'M', 10}, {"N", 'N', 4}};
  t.record_count = 2;
  t.records = {" abc199503"};  // record 1 cut short, record 2 missing
  const std::string path = table(t, "SHORT.DBF");
  ViewerOutcome out = run(path, "y");
  EXPECT_EQ(out.lines, with_blank_lines({heading(" 1", " ", " 2"), "C          abc",
                                         "D          03//95", "L          ..", "M          MEMO",
                                         "N", "", "Continue (Y(es)/N(o)/G(o) To Record Num)?"}));
  out = run(path, "yy");
  EXPECT_EQ(out.lines,
            with_blank_lines({heading(" 2", "", " 2"), "C", "D          //", "L          ..",
                              "M          MEMO", "N", "", "END OF FILE -- Press any key to exit"}));
}

TEST_F(Screens, RecordCountZeroAndOne) {
  TableSpec t = sales();
  t.records.clear();
  ViewerOutcome out = run(table(t), "y");
  EXPECT_EQ(out.status, exit_normal);
  EXPECT_EQ(out.lines[2].substr(0, 20), "Total Records....  0");
  EXPECT_EQ(out.lines[13].substr(0, 19), "List records (Y/N)?");
  t = sales();
  t.records.resize(1);
  out = run(table(t), "y");
  EXPECT_EQ(out.lines[5], "END OF FILE -- Press any key to exit");
  EXPECT_EQ(out.cursor_line, 7);
  EXPECT_EQ(out.cursor_column, 1);
}

TEST_F(Screens, YOnTheLastButOneShowsTheLastThenTheEnd) {
  const ViewerOutcome out = run(table(sales()), "yg2\ry");
  EXPECT_EQ(out.lines[0], heading(" 3", "*", " 3"));
  EXPECT_EQ(out.lines[5], "END OF FILE -- Press any key to exit");
}

TEST_F(Screens, StructurePagingAfter14ThenEvery22) {
  const std::string path14 = table(narrow_fields(14), "F14.DBF");
  ViewerOutcome out = run(path14, "");
  EXPECT_EQ(out.lines[21], "   14  F14         Character      1               N");
  EXPECT_EQ(out.lines[22], "");
  EXPECT_EQ(out.lines[23], "Press any key to continue....");
  out = run(path14, " ");
  EXPECT_EQ(out.lines,
            with_blank_lines({"                  ** Total **    15", "", "List records (Y/N)?"}));

  const std::string path36 = table(narrow_fields(36), "F36.DBF");
  out = run(path36, " ");
  EXPECT_EQ(out.lines[0], "   15  F15         Character      1               N");
  EXPECT_EQ(out.lines[21], "   36  F36         Character      1               N");
  EXPECT_EQ(out.lines[23], "Press any key to continue....");
  out = run(path36, "  ");
  EXPECT_EQ(out.lines[0], "                  ** Total **    37");
}

TEST_F(Screens, TwoHundredFiftyFiveFields) {
  TableSpec t = narrow_fields(255);
  t.record_length = 256;
  const std::string path = table(t, "F255.DBF");
  // 14 fields, then 11 pages of 22: the last field ends page 12.
  ViewerOutcome out = run(path, std::string(11, ' '));
  EXPECT_EQ(out.lines[0], "  235  F235        Character      1               N");
  EXPECT_EQ(out.lines[20], "  255  F255        Character      1               N");
  EXPECT_EQ(out.lines[21], "                  ** Total **   256");
  EXPECT_EQ(out.lines[23], "List records (Y/N)?");
}

TEST_F(Screens, RecordPagingAfter21Fields) {
  // The structure report pauses once after field 14 first.
  const std::string path = table(narrow_fields(21), "F21.DBF");
  ViewerOutcome out = run(path, " y");
  EXPECT_EQ(out.lines[21], "F21        x");
  EXPECT_EQ(out.lines[23], "Press any key to continue....");
  out = run(path, " y ");
  EXPECT_EQ(out.lines, with_blank_lines({"Record Number  1                       Total  1", "",
                                         "END OF FILE -- Press any key to exit"}));
  out = run(table(narrow_fields(30), "F30.DBF"), " y ");
  EXPECT_EQ(out.lines[1], "F22        x");
  EXPECT_EQ(out.lines[9], "F30        x");
}

// A print area smaller than the standard one: a page pauses where the next
// line and the pause would not fit, lines that wrap count as the lines they
// take, and a record's next page starts with its heading.
TEST_F(Screens, SmallerPrintAreasPauseWhereTheScreenIsFull) {
  const std::string f21 = table(narrow_fields(21), "F21.DBF");
  const std::string f30 = table(narrow_fields(30), "F30.DBF");
  const std::string pause = "Press any key to continue....";
  const struct {
    const char* what;
    std::string path;
    GridSize grid;
    std::string keys;
    std::vector<std::pair<int, std::string>> lines;  // line number, text
  } cases[] = {
      // 80x23: the report's first page holds fields 1 to 12.
      {"80x23 report",
       f30,
       {80, 23},
       "",
       {{20, "   12  F12         Character      1               N"}, {21, ""}, {22, pause}}},
      // A record pauses after field 19, heading and fields filling lines 1
      // to 20, and shows fields 20 and 21 under its heading.
      {"80x23 record",
       f21,
       {80, 23},
       " y",
       {{1, "Record Number  1                       Total  1"},
        {20, "F19        x"},
        {21, ""},
        {22, pause}}},
      {"80x23 record's last page",
       f21,
       {80, 23},
       " y ",
       {{1, "Record Number  1                       Total  1"},
        {2, "F20        x"},
        {3, "F21        x"},
        {4, ""},
        {5, "END OF FILE -- Press any key to exit"}}},
      // 60 columns: each summary line's value goes on to a line of its own
      // and counts, so the first page holds fields 1 to 10.
      {"60x25 report",
       f30,
       {60, 25},
       "",
       {{3, "Total Records....  1                   Memo Flag........"},
        {4, "Off"},
        {12, "Field  Field Name  Type       Width    Dec    Index"},
        {22, "   10  F10         Character      1               N"},
        {23, ""},
        {24, pause}}},
      // 40x12: a field line takes two lines; four fields and the pause.
      {"40x12 report's third page",
       f30,
       {40, 12},
       "  ",
       {{1, "    3  F3          Character      1"},
        {2, "               N"},
        {8, "               N"},
        {9, ""},
        {10, pause}}},
  };
  for (const auto& c : cases) {
    const ViewerOutcome out = run_viewer_with({c.path}, chars(c.keys), c.grid);
    EXPECT_EQ(out.status, still_waiting) << c.what;
    for (const auto& [line, text] : c.lines) {
      EXPECT_EQ(out.lines[static_cast<size_t>(line - 1)], text) << c.what << ", line " << line;
    }
  }
}

// A field whose offset wrapped raises 5 once its name is out, also where the
// page measures the line before printing it.
TEST_F(Screens, WrappedFieldRaisesAfterItsNameOnASmallScreen) {
  TableSpec t;
  for (int i = 1; i <= 130; ++i) t.fields.push_back({"F" + std::to_string(i), 'C', 255});
  t.record_length = 4000;
  t.records = {" " + std::string(3999, 'z')};
  const std::string path = table(t, "OVF.DBF");
  for (const GridSize grid : {GridSize{80, 25}, GridSize{80, 23}}) {
    const ViewerOutcome out = run_viewer_with({path}, chars(std::string(40, 'y')), grid);
    EXPECT_EQ(out.status, 1);
    const auto line = std::find_if(out.lines.begin(), out.lines.end(), [](const std::string& l) {
      return l.find("Unrecoverable error  5  -- Program aborted") != std::string::npos;
    });
    ASSERT_NE(line, out.lines.end()) << grid.height;
    EXPECT_EQ(*line, "F130       Unrecoverable error  5  -- Program aborted") << grid.height;
  }
}

TEST_F(Screens, TypeColumnAndDecimals) {
  TableSpec t;
  t.fields = {{"A", 'N', 5, 0}, {"B", 'C', 5, 3}, {"C", 'F', 20, 4, 1}, {"D", 'e', 1},
              {"E", ' ', 1},    {"F", '\0', 1},   {"G", 'X', 1},        {"H", 'M', 10}};
  t.records = {" " + std::string(44, ' ')};
  const ViewerOutcome out = run(table(t, "TYPES.DBF"), "");
  EXPECT_EQ(out.lines[8], "    1  A           Numeric        5      0        N");
  EXPECT_EQ(out.lines[9], "    2  B           Character      5               N");
  EXPECT_EQ(out.lines[10], "    3  C           Float         20      4        Y");
  EXPECT_EQ(out.lines[11], "    4  D           er Numeric     1               N");
  EXPECT_EQ(out.lines[12], "    5  E            Numeric       1               N");
  EXPECT_EQ(out.lines[13], "    6  F           ?????????      1               N");
  EXPECT_EQ(out.lines[14], "    7  G           ?????????      1               N");
  EXPECT_EQ(out.lines[15], "    8  H           Memo          10               N");
}

TEST_F(Screens, LongFileNamesAndTheTab) {
  table(sales(), "S.DBF");
  // Components "./" (two characters) and "X/../" (five) keep naming the same
  // file while the name grows to exactly the length wanted.
  auto name_of_length = [&](size_t length) {
    const std::string dir_part = dir.path().string() + "/";
    std::string padding;
    size_t need = length - dir_part.size() - 5;
    if (need % 2 == 1) {
      padding = "X/../";
      need -= 5;
    }
    for (; need > 0; need -= 2) padding += "./";
    return dir_part + padding + "S.DBF";
  };
  const std::string n39 = name_of_length(39);
  ASSERT_EQ(n39.size(), 39u);
  ViewerOutcome out = run(n39, "");
  EXPECT_EQ(out.lines[0].substr(39), "DBF Version  3");
  EXPECT_EQ(out.lines[13].substr(0, 19), "List records (Y/N)?");

  const std::string n40 = name_of_length(40);
  ASSERT_EQ(n40.size(), 40u);
  out = run(n40, "");
  EXPECT_EQ(out.lines[1], std::string(39, ' ') + "DBF Version  3");
  EXPECT_EQ(out.lines[14].substr(0, 19), "List records (Y/N)?");
}

TEST_F(Screens, ControlBytesInValuesAct) {
  TableSpec t;
  t.fields = {{"A", 'C', 3}, {"B", 'C', 3}};
  t.records = {" x\ryab\x0c"};
  // The CR ends the line inside the value; the form feed of the second
  // value clears the screen, and the browser goes on from the top.
  ViewerOutcome out = run(table(t, "CTL.DBF"), "y");
  EXPECT_EQ(out.status, still_waiting);
  EXPECT_EQ(out.lines, with_blank_lines({"", "", "END OF FILE -- Press any key to exit"}));

  t.records = {" x\ryab\x07"};
  out = run(table(t, "CTL2.DBF"), "y");
  EXPECT_EQ(out.lines[1], "A          x");
  EXPECT_EQ(out.lines[2], "y");
  EXPECT_EQ(out.lines[3], "B          ab");
}

TEST_F(Screens, ErrorLines) {
  ::chdir(dir.path().c_str());
  dir.write("BAD.DBF", std::string(20, 'x'));
  dir.write("EMPTY.DBF", "");
  struct Case {
    std::string name;
    std::string line;
  } cases[] = {
      {"missing", "Invalid file name -- Program aborted"},
      {"customerlist", "Unrecoverable error  64  -- Program aborted"},
      {"bad", "Not a valid dBase III or IV .DBF file -- Program aborted"},
      {"empty", "Not a valid dBase III or IV .DBF file -- Program aborted"},
      {"nodir/x", "Unrecoverable error  76  -- Program aborted"},
      {"com1:", "Unrecoverable error  68  -- Program aborted"},
      {".", "Unrecoverable error  75  -- Program aborted"},
  };
  for (const auto& c : cases) {
    const ViewerOutcome out = run_viewer_with({c.name}, {});
    EXPECT_EQ(out.status, exit_aborted) << c.name;
    EXPECT_EQ(out.lines[0], c.line) << c.name;
    EXPECT_EQ(out.cursor_line, 2) << c.name;
  }
}

TEST_F(Screens, OverflowOfARecordPositionIsAnUnrecoverableError) {
  TableSpec t;
  t.fields = {{"A", 'C', 255}};
  t.record_length = 4000;
  t.record_count = 100000000;
  const ViewerOutcome out = run(table(t, "HUGE.DBF"), "yg600000\r");
  EXPECT_EQ(out.status, exit_aborted);
  EXPECT_EQ(out.lines[5], "Unrecoverable error  6  -- Program aborted");
}

TEST_F(Screens, NameFromThePrompt) {
  ::chdir(dir.path().c_str());
  table(sales());
  ViewerOutcome out = run_viewer_with({}, chars("sales\r"));
  EXPECT_EQ(out.lines[0], "SALES.DBF                              DBF Version  3");
  out = run_viewer_with({}, chars("\r"));
  EXPECT_EQ(out.lines[0], "Enter .DBF File Name:");
  EXPECT_EQ(out.lines[1], "Invalid file name -- Program aborted");
  out = run_viewer_with({}, chars("sal"));
  EXPECT_EQ(out.lines[0], "Enter .DBF File Name: sal");
  EXPECT_EQ(out.status, still_waiting);
}

TEST_F(Screens, CommandTailKeepsTrailingBlanks) {
  ::chdir(dir.path().c_str());
  table(sales());
  const ViewerOutcome out = run_viewer_with({"sales", ""}, {});
  EXPECT_EQ(out.lines[0], "Invalid file name -- Program aborted");
}

TEST_F(Screens, NoRecordsListedOnNForAnyCount) {
  TableSpec t;
  t.fields = {{"A", 'C', 1}};
  t.record_count = 16777217;
  t.records = {" a"};
  const ViewerOutcome out = run(table(t, "BIGN.DBF"), "n");
  EXPECT_EQ(out.status, exit_normal);
  EXPECT_EQ(out.lines[2].substr(0, 31), "Total Records....  1.677722E+07");
  EXPECT_EQ(out.lines[11].substr(0, 19), "List records (Y/N)?");
}

TEST_F(Screens, StepsPastSinglePrecisionWithoutSkipping) {
  // A table that claims 16777220 records of 2 bytes: Y past 16777216 must
  // reach every record up to the count and then the end of the file.
  TableSpec t;
  t.fields = {{"A", 'C', 1}};
  t.record_count = 16777220;
  t.records = {" a"};
  const std::string path = table(t, "BIG.DBF");
  ViewerOutcome out = run(path, "yg16777215\ry");
  EXPECT_EQ(out.lines[0], heading(" 1.677722E+07", "", " 1.677722E+07"));
  out = run(path, "yg16777215\ryyyyy");
  EXPECT_EQ(out.lines[3], "END OF FILE -- Press any key to exit");
  out = run(path, "yg16777215\ryyyy");
  EXPECT_EQ(out.lines[3], "Continue (Y(es)/N(o)/G(o) To Record Num)?");
}

TEST_F(Screens, GoPastTheCountEndsOnTheLastStoredRecord) {
  // Past 16777216 the single-precision count lies below (16777217 is held as
  // 16777216) or above (16777219 as 16777220) the stored one: G to a number
  // beyond the count shows the last record and then the end of the file.
  struct Case {
    int32_t count;
    std::string typed;
  } cases[] = {{16777217, "99999999"},
               {16777219, "99999999"},
               {16777219, "16777220"},
               {16777217, "16777218"}};
  for (const auto& c : cases) {
    TableSpec t;
    t.fields = {{"A", 'C', 1}};
    t.record_count = c.count;
    t.records = {" a"};
    const ViewerOutcome out = run(table(t, "BIGG.DBF"), "yg" + c.typed + "\r");
    EXPECT_EQ(out.lines, with_blank_lines({heading(" 1.677722E+07", "", " 1.677722E+07"), "A", "",
                                           "END OF FILE -- Press any key to exit"}))
        << c.count << " " << c.typed;
  }
}

}  // namespace
}  // namespace dbfpeek::testing
