// The field types' names and value texts, and the record browser's reads of
// the table.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include <unistd.h>

#include "platform/output_stream.h"
#include "services/console/console.h"
#include "services/console/screen.h"
#include "services/files/file_channel.h"
#include "services/files/program_end.h"
#include "services/keyboard/keyboard_input.h"
#include "tests/harness/dbf_fixture.h"
#include "tests/harness/scripted_file_system.h"
#include "tests/harness/scripted_keys.h"
#include "tests/harness/temp_dir.h"
#include "tests/harness/test_keys.h"
#include "tests/harness/viewer_run.h"
#include "viewer/field_types.h"
#include "viewer/viewer.h"

namespace dbfpeek {
namespace {

using testing::HostCall;

// The pieces of a layout taken from `value`, each cut where the value ends:
// the text a field line shows of a value laid out for `width` bytes.
std::string laid_text(const ShownLayout& layout, std::string_view value) {
  std::string laid;
  for (std::size_t p = 0; p < layout.count; ++p) {
    const ShownPiece& piece = layout.pieces[p];
    if (piece.length == 0) {
      laid += piece.fixed;
    } else if (piece.from < value.size()) {
      laid += value.substr(piece.from, piece.length);
    }
  }
  return laid;
}

// The shown text of a value by its type byte, as the browser gives it: its
// type's layout for the value's width, a memo's text, or nothing.
std::string format_value(std::string_view type, std::string_view value) {
  const FieldType* entry = field_type(type);
  if (entry == nullptr) return "";
  if (entry->layout == nullptr) return std::string(memo_text(value));
  ShownLayout layout;
  entry->layout(value.size(), layout);
  return laid_text(layout, value);
}

TEST(RecordBrowser, FormatValueByType) {
  const std::string c80(80, 'c');
  struct Case {
    std::string type, value, shown;
  } cases[] = {
      {"C", "John Smith    ", "John Smith    "},
      {"C", c80, c80.substr(0, 60)},
      {"C", std::string(60, 'x'), std::string(60, 'x')},
      {"D", "19950305", "03/05/95"},
      {"D", "        ", "  /  /  "},
      {"D", "1995", "//95"},
      {"D", "", "//"},
      {"N", "  12.50", "  12.50"},
      {"F", "1.5E+03", "1.5E+03"},
      {"L", "T", ".T."},
      {"L", "", ".."},
      {"M", " 123", "memo"},
      {"M", "0000000012", "MEMO"},
      {"M", "", "MEMO"},
      {"c", "lower", ""},
      {std::string(1, '\0'), "x", ""},
      {"B", "binary", ""},
      {"CC", "two type characters", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(format_value(c.type, c.value), c.shown) << c.type << " " << c.value;
  }
}

// A value cut short by the end of the record shows what its own width's
// layout gives: the pieces of the stored width, each cut where the value
// ends, give the same text, with no look at the bytes (a memo, whose text
// depends on them, has no layout).
TEST(FieldTypes, LayoutsOfTheStoredWidthServeAValueCutShort) {
  const std::string sample =
      "20240229 T?AB \x01 xyz-0123456789-0123456789-0123456789-0123456789-0123456789";
  for (const char letter : std::string("CNFDLM")) {
    const FieldType* type = field_type(std::string(1, letter));
    ASSERT_NE(type, nullptr) << letter;
    if (letter == 'M') {
      EXPECT_EQ(type->layout, nullptr);
      continue;
    }
    for (std::size_t width = 0; width <= sample.size(); ++width) {
      ShownLayout stored;
      type->layout(width, stored);
      for (std::size_t cut = 0; cut <= width; ++cut) {
        const std::string value = (sample + sample).substr(width % 7, cut);
        EXPECT_EQ(laid_text(stored, value), format_value(std::string(1, letter), value))
            << letter << " width " << width << " cut " << cut;
      }
    }
  }
}

// The report's name of a type byte, looked for anywhere in the names, and
// whether it shows the decimals.
TEST(FieldTypes, NameAndDecimalsByTypeByte) {
  struct Case {
    std::string type, name;
    bool decimals;
  } cases[] = {
      {"C", "Character ", false}, {"N", "Numeric   ", true},
      {"F", "Float     ", true},  {"D", "Date      ", false},
      {"L", "Logical   ", false}, {"M", "Memo      ", false},
      {"e", "er Numeric", false}, {" ", " Numeric  ", false},
      {"B", "????????? ", false}, {std::string(1, '\0'), "????????? ", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(type_name(c.type), c.name) << c.type;
    EXPECT_EQ(shows_decimals(c.type), c.decimals) << c.type;
  }
}

// A record's field lines on the stream route are the same bytes whichever
// way they go: runs of filled lines at once, or every item by itself, as on
// a stream that takes no bytes at once (a terminal given no screen handling,
// which writes these values as they are). The table mixes every kind of
// field line (a memo, a line wider than the screen, a date of odd width),
// its record pages pause, a value holds a tab, and the last record is cut
// short.
TEST(RecordBrowser, FilledRunsAreTheLinesOneByOne) {
  testing::TableSpec t;
  t.fields = {{"NAME", 'C', 20}, {"ORDERED", 'D', 8}, {"PAID", 'L', 1}, {"AMOUNT", 'N', 10, 2},
              {"NOTE", 'M', 10}, {"BIG", 'N', 75},    {"SHORT", 'D', 6}};
  for (int i = 1; i <= 17; ++i) t.fields.push_back({"F" + std::to_string(i), 'C', 3});
  std::string values = "Customer 0001       20240229T     12.50          ";
  values += std::string(74, ' ') + "7" + "202403";
  for (int i = 1; i <= 17; ++i) values += "f" + std::to_string(i % 10) + "x";
  std::string tabbed = values;
  tabbed[3] = '\t';
  t.records = {" " + values, "*" + tabbed, " " + values.substr(0, 30)};
  t.record_count = 3;
  testing::TempDir dir;
  const std::string path = dir.write("MIXED.DBF", testing::build_table(t));
  std::string outputs[2];
  for (const bool one_by_one : {false, true}) {
    FILE* file = std::tmpfile();
    {
      platform::OutputStream stream(fileno(file), one_by_one);
      const testing::ViewerOutcome out = testing::run_viewer_with(
          {path}, testing::chars(" Y" + std::string(12, 'Y')), {80, 25}, &stream);
      EXPECT_EQ(out.status, 0);
    }
    std::string& bytes = outputs[one_by_one ? 1 : 0];
    char buffer[4096];
    for (ssize_t n;
         (n = pread(fileno(file), buffer, sizeof buffer, static_cast<off_t>(bytes.size()))) > 0;) {
      bytes.append(buffer, static_cast<std::size_t>(n));
    }
    std::fclose(file);
  }
  EXPECT_EQ(outputs[0], outputs[1]);
  EXPECT_NE(outputs[0].find("Cus\tomer 0001"), std::string::npos);
  EXPECT_NE(outputs[0].find("END OF FILE"), std::string::npos);
}

// Every record screen reads its record with two reads at the record's
// position, the deletion flag and then the body, and asks the host nothing
// else: nothing is read ahead or kept from one screen to the next.
TEST(RecordBrowser, EachScreenReadsItsRecordTwiceAndNothingElse) {
  testing::TempDir dir;
  const testing::TableSpec table = testing::sales();
  dir.write("SALES.DBF", testing::build_table(table));
  const int64_t header_length = 32 * static_cast<int64_t>(table.fields.size()) + 33;
  const int64_t record_length = 38;

  // The host calls of a run with these keys.
  const auto host_calls = [&](const std::string& keys, std::vector<int64_t>& reads) {
    testing::ScriptedFileSystem fs;
    fs.cwd = dir.path().string();
    Screen screen(80, 25);
    Console console(screen, nullptr);
    testing::ScriptedKeys source(testing::chars(keys));
    KeyboardInput keyboard({"sales"}, console, source);
    FileChannel channel(fs);
    Viewer viewer(console, keyboard, channel);
    EXPECT_THROW(viewer.run_viewer(), ProgramEnd) << keys;
    reads = fs.read_offsets;
    return fs.calls;
  };
  std::vector<int64_t> report_reads;
  std::map<HostCall, int> report_calls = host_calls("n", report_reads);

  struct Case {
    std::string keys;
    std::vector<int> records;  // the record of each screen, in turn
  };
  const Case cases[] = {
      {"yyn", {1, 2}},
      {"yyy ", {1, 2, 3}},
      {"yg2\rg1\rn", {1, 2, 1}},
  };
  for (const Case& c : cases) {
    std::vector<int64_t> reads;
    std::map<HostCall, int> calls = host_calls(c.keys, reads);
    std::vector<int64_t> expected = report_reads;
    int record_reads = 0;
    for (int record : c.records) {
      const int64_t at = header_length + (record - 1) * record_length;
      expected.push_back(at);
      expected.push_back(at + 1);
      record_reads += 2;
      // The last record ends the file: the read of its fields comes short,
      // and one more read, at the end, tells that it is the end.
      if (record == 3) {
        expected.push_back(header_length + 3 * record_length);
        ++record_reads;
      }
    }
    EXPECT_EQ(reads, expected) << c.keys;
    calls[HostCall::read] -= record_reads;
    EXPECT_EQ(calls, report_calls) << c.keys;
  }
}

}  // namespace
}  // namespace dbfpeek
