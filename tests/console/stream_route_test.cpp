// The stream route: the exact bytes written to standard output, the stream
// column, and that the screen only changes by clear_screen.
#include <gtest/gtest.h>

#include <ostream>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include <unistd.h>

#include "platform/output_stream.h"
#include "services/console/console.h"
#include "services/console/screen.h"
#include "tests/harness/record_lines.h"

namespace dbfpeek {
namespace {

// A line of two texts, as a record screen prints a field's: the name, then
// the value and the line end.
void print_line(Console& console, std::string_view first, TextBytes first_bytes,
                std::string_view second, TextBytes second_bytes) {
  console.print_text(first, PrintEnd::stay, first_bytes);
  console.print_text(second, PrintEnd::new_line, second_bytes);
}

// Runs the calls on the stream route into a temporary file and returns what
// the file holds.
std::string written(const std::function<void(Console&, Screen&)>& calls) {
  // An unnamed temporary file with a real descriptor, which the platform stream writes to
  // directly. It disappears when it is closed below, so nothing is left over between cases.
  FILE* file = std::tmpfile();
  std::string bytes;
  {
    // The inner block ends the console, screen and stream before the file is read back, while the
    // descriptor stays open until fclose. The console is built on the other two, so it is declared
    // last and destroyed first.
    platform::OutputStream stream(fileno(file));
    Screen screen(80, 25);
    Console console(screen, &stream);
    calls(console, screen);
    // Bytes still held back must reach the descriptor now, because the result is read from the
    // file and not from the stream.
    console.flush();
    // The check sits in the helper, so each test that gets its bytes from here also proves that
    // stream output left all 25 screen lines blank.
    for (int line = 1; line <= 25; ++line) {
      EXPECT_EQ(screen.line_text(line), std::string(80, ' ')) << "line " << line;
    }
  }
  char buffer[4096];
  // Reads from offset 0 whatever the file position is after the writes. There is one read of at
  // most 4096 bytes, so a case must write less than that to be compared whole.
  ssize_t n = pread(fileno(file), buffer, sizeof buffer, 0);
  // No output gives n == 0 and leaves the string empty. Assigning with a length keeps a NUL byte
  // in the result, so one that was wrongly written would show up.
  if (n > 0) bytes.assign(buffer, static_cast<size_t>(n));
  std::fclose(file);
  return bytes;
}

// The name becomes part of the test's name through the generator at the end of the suite, so it
// must be unique and made of letters, digits or underscores.
struct StreamCase {
  const char* name;
  std::function<void(Console&, Screen&)> calls;
  std::string bytes;
};
// Shown by the test runner in place of the case's bytes.
inline void PrintTo(const StreamCase& c, std::ostream* os) {
  *os << c.name;
}

class StreamBytes : public ::testing::TestWithParam<StreamCase> {};

// Each case gets a new file, screen and console, so its stream column starts at 1.
TEST_P(StreamBytes, AreExactlyThese) {
  EXPECT_EQ(written(GetParam().calls), GetParam().bytes);
}

INSTANTIATE_TEST_SUITE_P(
    Stream, StreamBytes,
    ::testing::Values(
        StreamCase{"XNewLine", [](Console& c, Screen&) { c.print_text("X", PrintEnd::new_line); },
                   "X\r\n"},
        StreamCase{"ClearAddsNothing",
                   [](Console& c, Screen&) {
                     c.print_text("ab", PrintEnd::stay);
                     c.clear_screen();
                     c.print_text("cd", PrintEnd::stay);
                   },
                   "abcd"},
        StreamCase{"HundredBytesOnOneLine",
                   [](Console& c, Screen&) { c.print_text(Text(100, 'h'), PrintEnd::stay); },
                   std::string(100, 'h')},
        StreamCase{"HundredBytesAfterTextStartANewLine",
                   [](Console& c, Screen&) {
                     c.print_text("ab", PrintEnd::stay);
                     c.print_text(Text(100, 'h'), PrintEnd::stay);
                   },
                   "ab\r\n" + std::string(100, 'h')},
        StreamCase{"ItemThatFillsTheLineStaysOnIt",
                   [](Console& c, Screen&) {
                     c.print_text("a", PrintEnd::stay);
                     c.print_text(Text(79, 'f'), PrintEnd::stay);
                   },
                   "a" + std::string(79, 'f')},
        StreamCase{"ItemOneBytePastTheLineStartsANewOne",
                   [](Console& c, Screen&) {
                     c.print_text("a", PrintEnd::stay);
                     c.print_text(Text(80, 'f'), PrintEnd::stay);
                   },
                   "a\r\n" + std::string(80, 'f')},
        StreamCase{"LineEndsBecomeCrLfAndNulIsDropped",
                   [](Console& c, Screen&) { c.write_text(std::string("a\nb\rc\0d", 7)); },
                   "a\r\nb\r\nc"
                   "d"},
        StreamCase{"ControlsAreWrittenNotActedOn",
                   [](Console& c, Screen&) { c.write_text("\a\x0b\x0c\x1c\x1d\x1e\x1f\x1b"); },
                   "\a\x0b\x0c\x1c\x1d\x1e\x1f\x1b"},
        StreamCase{"EndLine", [](Console& c, Screen&) { c.end_line(); }, "\r\n"},
        StreamCase{"NumbersWithTheirBlank",
                   [](Console& c, Screen&) {
                     c.print_int(-3, PrintEnd::stay);
                     c.print_int(12, PrintEnd::new_line);
                   },
                   "-3  12 \r\n"},
        StreamCase{"NextZoneByStreamColumn",
                   [](Console& c, Screen&) {
                     c.print_text("Record Number", PrintEnd::next_zone);
                     c.print_text("z", PrintEnd::stay);
                   },
                   "Record Number z"},
        StreamCase{"NextZoneFromColumn57EndsTheLine",
                   [](Console& c, Screen&) {
                     c.print_text(Text(56, 'a'), PrintEnd::next_zone);
                     c.print_text("z", PrintEnd::stay);
                   },
                   Text(56, 'a') + "\r\nz"},
        StreamCase{"TabToByStreamColumn",
                   [](Console& c, Screen&) {
                     c.print_text("abc", PrintEnd::stay);
                     c.tab_to(10);
                     c.print_text("z", PrintEnd::stay);
                   },
                   "abc      z"},
        StreamCase{"TabToBackEndsTheLine",
                   [](Console& c, Screen&) {
                     c.print_text(Text(45, 'a'), PrintEnd::stay);
                     c.tab_to(40);
                   },
                   Text(45, 'a') + "\r\n" + Text(39, ' ')},
        StreamCase{"FormFeedResetsTheStreamColumn",
                   [](Console& c, Screen&) {
                     c.print_text(Text(70, 'a') + "\x0c", PrintEnd::stay);
                     c.print_text(Text(20, 'b'), PrintEnd::stay);
                   },
                   Text(70, 'a') + "\x0c" + Text(20, 'b')},
        StreamCase{"TabByteMovesToTheNextStop",
                   [](Console& c, Screen&) {
                     c.write_text("ab\t");
                     c.tab_to(12);
                     c.write_text(Text(80, 'c') + "\t");
                     c.tab_to(3);
                   },
                   "ab\t   " + Text(80, 'c') + "\t\r\n  "}),
    [](const ::testing::TestParamInfo<StreamCase>& info) { return std::string(info.param.name); });

// A line of two texts found plain is the two items written the long way,
// whether its bytes go at once or not (not at column 1, too long for the
// line, a byte with a rule).
TEST(StreamRoute, LineIsItsTwoItems) {
  struct Case {
    const char* before;
    Text first;
    Text second;
    TextBytes second_bytes;
  };
  const std::vector<Case> cases = {
      {"", "NAME       ", "Customer", TextBytes::plain},
      {"", "NAME       ", "", TextBytes::plain},
      {"", "", "", TextBytes::plain},
      {"ab", "NAME       ", "x", TextBytes::plain},
      {"", "NAME       ", Text(69, 'v'), TextBytes::plain},
      {"", "NAME       ", Text(70, 'v'), TextBytes::plain},
      {"", "NAME       ", std::string("a\nb\0c\td", 8), TextBytes::unchecked},
  };
  for (const Case& c : cases) {
    const auto as_line = written([&](Console& console, Screen&) {
      console.print_text(c.before, PrintEnd::stay);
      print_line(console, c.first, TextBytes::plain, c.second, c.second_bytes);
    });
    const auto as_items = written([&](Console& console, Screen&) {
      console.print_text(c.before, PrintEnd::stay);
      console.print_text(c.first, PrintEnd::stay);
      console.print_text(c.second, PrintEnd::new_line);
    });
    EXPECT_EQ(as_line, as_items) << c.before << "|" << c.first << "|" << c.second;
  }
}

// Template lines printed as a run are the bytes of their lines printed one by
// one, each its fixed bytes and its pieces one text; where the run cannot be
// copied from a layout (not at column 1 the first time, a source with a rule
// byte, a body short of its holes, a line wider than the screen, the screen
// route) its items are printed one by one, with the same bytes.
TEST(StreamRoute, TemplateLinesAreTheirLines) {
  const std::string source = "20240229TCustomer 0001 ";
  LineTemplate lines;
  testing::add_date_line(lines, "ORDERED    ", 0);  // its pieces with the slashes
  testing::add_logical_line(lines, "PAID       ", 8);
  testing::add_bytes_line(lines, "NAME       ", 9, 14);
  lines.add_fixed("");  // no name, no value
  lines.end_item(PrintEnd::stay);
  lines.end_item(PrintEnd::new_line);
  lines.end_line();
  const std::vector<std::pair<std::string, std::string>> texts = {{"ORDERED    ", "02/29/24"},
                                                                  {"PAID       ", ".T."},
                                                                  {"NAME       ", "Customer 0001 "},
                                                                  {"", ""}};
  ASSERT_EQ(lines.size(), texts.size());
  EXPECT_EQ(lines.body_needed(), source.size());
  for (std::size_t first = 0; first < texts.size(); ++first) {
    for (std::size_t count = 1; first + count <= texts.size(); ++count) {
      bool printed = false;
      const auto as_run = written([&](Console& console, Screen&) {
        console.print_lines(lines, first, count,
                            LineSources{source, TextBytes::plain, {}, TextBytes::plain});
        printed = true;
      });
      const auto one_by_one = written([&](Console& console, Screen&) {
        for (std::size_t i = first; i < first + count; ++i) {
          print_line(console, texts[i].first, TextBytes::plain, texts[i].second, TextBytes::plain);
        }
      });
      EXPECT_TRUE(printed);
      EXPECT_EQ(as_run, one_by_one) << first << " " << count;
    }
  }
  const Text wide_name(81, 'w');  // (a template keeps views of its fixed texts)
  LineTemplate wide;
  testing::add_bytes_line(wide, wide_name, 0, 4);
  const std::string cut = source.substr(0, 8);
  struct Refusal {
    const char* why;
    std::function<void(Console&)> print;
    std::function<void(Console&)> items;
  } refusals[] = {
      {"not at column 1",
       [&](Console& c) {
         c.print_text("ab", PrintEnd::stay, TextBytes::plain);
         c.print_lines(lines, 0, 2, LineSources{source, TextBytes::plain, {}, TextBytes::plain});
       },
       [&](Console& c) {
         c.print_text("ab", PrintEnd::stay, TextBytes::plain);
         print_line(c, texts[0].first, TextBytes::plain, texts[0].second, TextBytes::plain);
         print_line(c, texts[1].first, TextBytes::plain, texts[1].second, TextBytes::plain);
       }},
      {"source not plain",
       [&](Console& c) {
         c.print_lines(lines, 0, 2,
                       LineSources{source, TextBytes::unchecked, {}, TextBytes::plain});
       },
       [&](Console& c) {
         print_line(c, texts[0].first, TextBytes::plain, texts[0].second, TextBytes::unchecked);
         print_line(c, texts[1].first, TextBytes::plain, texts[1].second, TextBytes::unchecked);
       }},
      {"source short",
       [&](Console& c) {
         c.print_lines(lines, 0, 3, LineSources{cut, TextBytes::plain, {}, TextBytes::plain});
       },
       [&](Console& c) {
         print_line(c, "ORDERED    ", TextBytes::plain, "02/29/24", TextBytes::plain);
         print_line(c, "PAID       ", TextBytes::plain, "..", TextBytes::plain);
         print_line(c, "NAME       ", TextBytes::plain, "", TextBytes::plain);
       }},
      {"a line wider than the screen",
       [&](Console& c) {
         c.print_lines(wide, 0, 1, LineSources{source, TextBytes::plain, {}, TextBytes::plain});
       },
       [&](Console& c) { print_line(c, wide_name, TextBytes::plain, "2024", TextBytes::plain); }},
  };
  for (const Refusal& r : refusals) {
    EXPECT_EQ(written([&](Console& console, Screen&) { r.print(console); }),
              written([&](Console& console, Screen&) { r.items(console); }))
        << r.why;
  }
  // The screen route prints the items one by one.
  Screen screen(80, 25);
  Console console(screen, nullptr);
  console.print_lines(lines, 0, 2, LineSources{source, TextBytes::plain, {}, TextBytes::plain});
  EXPECT_EQ(screen.line_text(1), "ORDERED    02/29/24" + std::string(61, ' '));
  EXPECT_EQ(screen.line_text(2), "PAID       .T." + std::string(66, ' '));
}

// A heading line is its parts printed one by one, from any column and with
// changing texts of any size, whether its layout is made then or copied; a
// text with a rule of its own takes the parts one by one.
TEST(StreamRoute, HeadingTemplateIsItsParts) {
  const Text total = " 300000 ";
  LineTemplate line;
  testing::add_heading_line(line, total);
  const std::vector<Text> numbers = {" 1 ", " 12345 ", Text(30, '9'), ""};
  const std::vector<std::pair<Text, TextBytes>> flags = {{" ", TextBytes::plain},
                                                         {"*", TextBytes::plain},
                                                         {"", TextBytes::plain},
                                                         {"\t", TextBytes::unchecked}};
  for (const int column : {1, 2, 21, 30, 40, 43, 55, 67, 68, 79, 80, 81}) {
    for (const Text& number : numbers) {
      for (const auto& flag_case : flags) {
        const Text& flag = flag_case.first;
        const TextBytes flag_bytes = flag_case.second;
        const Text before(static_cast<std::size_t>(column - 1), 'q');
        const std::string_view changing[] = {number, flag};
        const auto one_by_one = written([&](Console& console, Screen&) {
          console.print_text(before, PrintEnd::stay);
          console.print_text("Record Number", PrintEnd::next_zone);
          console.print_text(number, PrintEnd::stay);
          console.print_text(flag, PrintEnd::stay);
          console.tab_to(40);
          console.print_text("Total ", PrintEnd::stay);
          console.print_text(total, PrintEnd::new_line);
        });
        // Twice on one line: the layout made, then copied.
        for (int time = 1; time <= 2; ++time) {
          const auto composed = written([&](Console& console, Screen&) {
            console.print_text(before, PrintEnd::stay);
            console.print_lines(line, 0, 1,
                                LineSources{{}, TextBytes::plain, changing, flag_bytes});
          });
          EXPECT_EQ(composed, one_by_one) << "column " << column << " number '" << number
                                          << "' flag '" << flag << "' time " << time;
        }
      }
    }
  }
}

// The bytes with a rule of their own on either route, and no other.
TEST(StreamRoute, BytesThatNeedARule) {
  for (int byte = 0; byte < 256; ++byte) {
    // Eleven bytes in all. The neighbours 8 and 27 are not among them, and neither are bytes from
    // 128 up, which are negative where char is signed.
    const bool rule =
        byte == 0 || byte == 7 || (byte >= 9 && byte <= 13) || (byte >= 28 && byte <= 31);
    const Text text = "ab" + Text(1, static_cast<char>(byte)) + "cd";
    EXPECT_EQ(needs_byte_rule(text), rule) << byte;
    // A short text is looked at byte by byte, a longer one by the span
    // search: the same answer, a lone byte and the byte at either end too.
    EXPECT_EQ(needs_byte_rule(Text(1, static_cast<char>(byte))), rule) << byte;
    const Text longer = Text(10, 'x') + Text(1, static_cast<char>(byte)) + Text(10, 'y');
    EXPECT_EQ(needs_byte_rule(longer), rule) << byte;
    EXPECT_EQ(needs_byte_rule(Text(8, 'x') + Text(1, static_cast<char>(byte))), rule) << byte;
    EXPECT_EQ(needs_byte_rule(Text(1, static_cast<char>(byte)) + Text(8, 'x')), rule) << byte;
  }
  EXPECT_FALSE(needs_byte_rule(""));
  EXPECT_FALSE(needs_byte_rule(Text(2021, 'x')));
}

TEST(StreamRoute, ClearScreenClearsTheScreenAndMovesOnlyItsCursor) {
  FILE* file = std::tmpfile();
  platform::OutputStream stream(fileno(file));
  Screen screen(80, 25);
  screen.put(5, 5, 'q');
  Console console(screen, &stream, 7, 3);
  // Moves the stream column from 1 to 4 and leaves the screen cursor at its start of 7, 3.
  console.print_text("abc", PrintEnd::stay);
  EXPECT_EQ(console.cursor_line(), 7);
  EXPECT_EQ(console.cursor_column(), 3);
  console.clear_screen();
  EXPECT_EQ(screen.cell(5, 5), ' ');
  EXPECT_EQ(console.cursor_line(), 1);
  EXPECT_EQ(console.cursor_column(), 1);
  EXPECT_EQ(console.stream_column(), 4);
  // The reverse check: the screen cursor goes down a line while the stream column stays at 4.
  console.screen_line_end();
  EXPECT_EQ(console.cursor_line(), 2);
  EXPECT_EQ(console.stream_column(), 4);
  std::fclose(file);
}

TEST(StreamRoute, FailedWritesAreNotReported) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  // With no reader left, a write to the pipe fails with EPIPE and raises SIGPIPE, whose default
  // action would end the test process.
  close(fds[0]);
  platform::OutputStream stream(fds[1]);
  Screen screen(80, 25);
  Console console(screen, &stream);
  console.print_text("lost", PrintEnd::new_line);  // SIGPIPE is not this test's
  ::signal(SIGPIPE, SIG_IGN);
  console.flush();
  // The column counts what was printed, not what arrived: the line end puts it back to 1 although
  // the bytes were lost.
  EXPECT_EQ(console.stream_column(), 1);
  close(fds[1]);
}

}  // namespace
}  // namespace dbfpeek
