// The command tail, the key poll, the answer cycle with its "Redo from
// start", redirected standard input and redirected standard output.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/key_codes.h"
#include "platform/output_stream.h"
#include "platform/stdin_keys.h"
#include "services/console/console.h"
#include "services/console/screen.h"
#include "services/files/program_end.h"
#include "services/files/viewer_error.h"
#include "services/keyboard/keyboard_input.h"
#include "tests/harness/scripted_keys.h"

namespace dbfpeek::testing {
namespace {

// Drives a KeyboardInput over an in-memory Screen and Console and checks the command tail, single
// key polls and whole answers. The keys come from ScriptedKeys, or in one test from a real pipe.
// They must be queued before the call that reads them, because a wait with no burst left throws
// ScriptEnded. Results show in the returned value, the screen lines and cursor, and the ProgramEnd
// or ViewerError thrown. With redirected output they also show in the bytes read back from a pipe.
const Key enter = ch(platform::control::carriage_return);

TEST(CommandTail, JoinsSkipsUpperCasesAndStops) {
  Screen screen(80, 25);
  Console console(screen, nullptr);
  ScriptedKeys keys;
  // The arguments are joined with one blank, then leading blanks are skipped: {"", "x"} becomes "
  // x" and gives "X". Trailing blanks stay, a leading tab is not skipped, a carriage return ends
  // the tail, and bytes such as 0xE9 keep their value.
  const struct {
    std::vector<std::string> args;
    std::string tail;
  } cases[] = {
      {{"   sales  "}, "SALES  "},
      {{"data.dbf"}, "DATA.DBF"},
      {{}, ""},
      {{"   "}, ""},
      {{"", "x"}, "X"},
      {{"a", "b.dbf"}, "A B.DBF"},
      {{"\tab"}, "\tAB"},
      {{"ab\rcd"}, "AB"},
      {{"..\\data\\Customer"}, "..\\DATA\\CUSTOMER"},
      {{"\xe9t\xe9"}, "\xe9T\xe9"},
  };
  for (const auto& c : cases) {
    KeyboardInput input(c.args, console, keys);
    EXPECT_EQ(input.command_tail(), c.tail);
    EXPECT_EQ(input.command_tail(), c.tail) << "every call gives the same";
  }
}

TEST(PollKey, KeysOfTheTable) {
  Screen screen(80, 25);
  Console console(screen, nullptr);
  // Extended keys poll as two bytes, the first of them NUL, so the expected strings carry an
  // explicit length; a plain literal would end at the NUL. Breaks and unknown extended keys are
  // passed over within the same poll, so the key behind them comes back at once.
  const struct {
    const char* what;
    std::vector<Key> waiting;
    std::vector<std::string> polls;
  } cases[] = {
      {"no key", {}, {""}},
      {"y", {ch('y')}, {"y", ""}},
      {"Enter", {enter}, {"\r"}},
      {"F1", {ext(platform::scan_code::f1)}, {std::string("\0;", 2)}},
      {"Left", {ext(platform::scan_code::left)}, {std::string("\0K", 2)}},
      {"Ctrl+2", {ext(platform::scan_code::ctrl_2)}, {std::string("\0\x03", 2)}},
      {"Alt+F12", {ext(platform::scan_code::alt_f12)}, {std::string("\0\x8c", 2)}},
      {"Ctrl+C", {ch(platform::control::ctrl_c)}, {"\x03"}},
      {"Ctrl+Break alone", {ctrl_break}, {""}},
      {"Ctrl+Break then y", {ctrl_break, ch('y')}, {"y"}},
      {"unknown extended keys dropped",
       {ext(platform::scan_code::ctrl_up), ext(1), ext(platform::scan_code::alt_left), ch('n')},
       {"n", ""}},
      {"type-ahead oldest first", chars("abc"), {"a", "b", "c", ""}},
  };
  for (const auto& c : cases) {
    ScriptedKeys keys(&screen);
    keys.type_ahead(c.waiting);
    // Without redirection take_key() sees only the current burst, so the queued one must be moved
    // up first. The "no key" case queues an empty burst, which keeps this wait from throwing
    // ScriptEnded.
    keys.wait();  // the keys arrive
    KeyboardInput input({}, console, keys);
    for (const std::string& expected : c.polls) EXPECT_EQ(input.poll_key(), expected) << c.what;
  }
  EXPECT_FALSE(screen.cursor_visible()) << "the poll never shows the cursor";
}

TEST(PollKey, RedirectedInputGivesBytesAndEndsTheProgramAtItsEnd) {
  Screen screen(80, 25);
  Console console(screen, nullptr);
  ScriptedKeys keys(&screen, /*redirected=*/true);
  // No wait() is needed here: a redirected source loads its next burst inside take_key().
  keys.type_ahead({ch('y'), ch(platform::control::nul), ctrl_break, ch(platform::control::esc)});
  KeyboardInput input({}, console, keys);
  EXPECT_FALSE(input.is_console());
  EXPECT_EQ(input.poll_key(), "y");
  // A NUL byte from redirected input is a string of one byte, distinct both from the empty "no
  // key" and from the two bytes of an extended key.
  EXPECT_EQ(input.poll_key(), std::string(1, '\0'));
  EXPECT_EQ(input.poll_key(), "\x1b");
  try {
    input.poll_key();
    ADD_FAILURE() << "the end of the input ends the program";
  } catch (const ProgramEnd& end) {
    EXPECT_EQ(end.status, exit_normal);
    EXPECT_FALSE(end.pause_for_key);
  }
}

struct AnswerCycle : ::testing::Test {
  Screen screen{80, 25};
  Console console{screen, nullptr, 3, 1};
  ScriptedKeys keys{&screen};
  KeyboardInput input{{}, console, keys};

  std::string line(int n) {
    std::string text = screen.line_text(n);
    // On a blank line find_last_not_of gives npos, and npos + 1 wraps to 0, so the whole text is
    // erased and the result is empty.
    return text.erase(text.find_last_not_of(' ') + 1);
  }
};

TEST_F(AnswerCycle, AcceptedAnswerEndsItsLine) {
  keys.type_slowly(chars("  customer  ") + enter);
  // The returned answer loses its outer blanks, while the screen keeps the two leading ones as
  // typed.
  EXPECT_EQ(input.input_line("Enter .DBF File Name: "), "customer");
  EXPECT_EQ(line(3), "Enter .DBF File Name:   customer");
  EXPECT_EQ(console.cursor_line(), 4);
  EXPECT_EQ(console.cursor_column(), 1);
}

TEST_F(AnswerCycle, PromptIsShownUnchanged) {
  keys.type_slowly(chars("12") + enter);
  EXPECT_EQ(input.input_number("Record Number? "), 12.0f);
  EXPECT_EQ(line(3), "Record Number? 12");
}

TEST_F(AnswerCycle, RejectedAnswersRedoFromStart) {
  const struct {
    const char* typed;
    std::vector<std::string> lines;  // from line 3 on
  } cases[] = {
      {"abc", {"Record Number? abc", "", "Redo from start", "Record Number? 5"}},
      {"1E39", {"Record Number? 1E39", "", "Overflow", "Redo from start", "Record Number? 5"}},
      {"5.5%", {"Record Number? 5.5%", "", "Type mismatch", "Redo from start", "Record Number? 5"}},
  };
  for (const auto& c : cases) {
    Screen fresh(80, 25);
    Console cons(fresh, nullptr, 3, 1);
    ScriptedKeys script(&fresh);
    KeyboardInput in({}, cons, script);
    script.type_slowly(chars(c.typed) + enter + chars("5") + enter);
    EXPECT_EQ(in.input_number("Record Number? "), 5.0f) << c.typed;
    for (size_t i = 0; i < c.lines.size(); ++i) {
      std::string text = fresh.line_text(static_cast<int>(3 + i));
      text.erase(text.find_last_not_of(' ') + 1);
      EXPECT_EQ(text, c.lines[i]) << c.typed << " line " << 3 + i;
    }
    EXPECT_EQ(cons.cursor_line(), static_cast<int>(3 + c.lines.size())) << c.typed;
  }
}

TEST_F(AnswerCycle, RejectedTextAnswerStartsEmptyAgain) {
  keys.type_slowly(chars("a,b") + ext(platform::scan_code::insert) + enter + chars("x") + enter);
  EXPECT_EQ(input.input_line("? "), "x");
  EXPECT_EQ(line(6), "? x") << "the new answer starts empty and in overtype mode";
}

TEST_F(AnswerCycle, AnswerEndingInColumn80LeavesAnEmptyLine) {
  keys.type_slowly(chars(std::string(65, 'a')) + enter);
  EXPECT_EQ(input.input_line("Record Number? "), std::string(65, 'a'));
  EXPECT_EQ(line(3), "Record Number? " + std::string(65, 'a'));
  EXPECT_EQ(line(4), "");
  EXPECT_EQ(console.cursor_line(), 5);
}

TEST_F(AnswerCycle, BreakInsideTheCycle) {
  keys.type_slowly(chars("ab") + ch(platform::control::ctrl_c));
  EXPECT_THROW(input.input_line("Enter .DBF File Name: "), ProgramEnd);
  EXPECT_EQ(line(3), "Enter .DBF File Name: ab*Break*");
}

// Redirected standard input: the scripted bytes are what the file holds.
struct RedirectedInput : ::testing::Test {
  Screen screen{80, 25};
  Console console{screen, nullptr, 1, 1};
  ScriptedKeys keys{&screen, /*redirected=*/true};
  KeyboardInput input{{}, console, keys};
};

TEST_F(RedirectedInput, FiveThenTheEnd) {
  // The carriage return ends the first answer and the line feed stays unread. The second call
  // meets that line feed, which shows nothing, and then the end of the input.
  keys.type_ahead(chars("5\r\n"));
  EXPECT_EQ(input.input_number("Record Number? "), 5.0f);
  try {
    input.input_number("Record Number? ");
    ADD_FAILURE() << "the end of the input raises 62";
  } catch (const ViewerError& error) {
    EXPECT_EQ(error.code(), 62);
  }
  EXPECT_EQ(screen.line_text(2).substr(0, 16), "Record Number?  ");
}

TEST_F(RedirectedInput, EndOfInputLeavesTheCursorAfterTheAnswer) {
  // The literal is split because "\x1bcd" would be read as one long hex escape. The ESC byte wipes
  // "ab", so "cd" follows the two-column prompt and the cursor stops in column 5.
  keys.type_ahead(chars(std::string("ab\x1b") + "cd"));
  EXPECT_THROW(input.input_line("? "), ViewerError);
  EXPECT_EQ(screen.line_text(1).substr(0, 6), "? cd  ");
  EXPECT_EQ(console.cursor_column(), 5);
}

TEST_F(RedirectedInput, BytesHaveTheMeaningsOfTheKeyTable) {
  // ESC clears the line and is not the start of a terminal sequence, so "\x1b[A" leaves "[A". A
  // leading line feed is ignored, and a tab after "abc" adds five blanks, up to eight characters.
  const struct {
    std::string bytes;
    std::string answer;
  } cases[] = {
      {"abc\b\r", "ab"},       {"\nabc\r", "abc"}, {"abc\x1bxy\r", "xy"},
      {"abc\t\r", "abc     "}, {"\x1b[A\r", "[A"}, {"a\x01\r", "a\x01"},
  };
  for (const auto& c : cases) {
    Screen fresh(80, 25);
    Console cons(fresh, nullptr, 1, 1);
    ScriptedKeys script(&fresh, true);
    KeyboardInput in({}, cons, script);
    script.type_ahead(chars(c.bytes));
    EXPECT_EQ(in.edit_line(), c.answer);
  }
}

TEST_F(RedirectedInput, ByteThreeIsTheBreak) {
  keys.type_ahead(chars("ab\x03z"));
  EXPECT_THROW(input.input_line("? "), ProgramEnd);
  EXPECT_EQ(screen.line_text(1).substr(0, 12), "? ab*Break* ");
}

TEST_F(RedirectedInput, LongLinesAreTypedByteByByte) {
  keys.type_ahead(chars(std::string(300, 'a') + "\r"));
  EXPECT_EQ(input.edit_line(), std::string(255, 'a'));
  // The line holds 255 characters; each of the other 45 of the 300 rings the bell.
  EXPECT_EQ(screen.bell_count(), 45);
}

TEST(RedirectedStdinKeys, FromAPipe) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  ASSERT_EQ(write(fds[1], "5\r\n", 3), 3);
  // Closing the write end lets the reader find the end of the input after three bytes; with it
  // open, a read of the empty pipe would block.
  close(fds[1]);
  Screen screen(80, 25);
  Console console(screen, nullptr, 1, 1);
  platform::StdinKeys keys(fds[0], [] { return false; });
  KeyboardInput input({}, console, keys);
  EXPECT_EQ(input.input_number("Record Number? "), 5.0f);
  EXPECT_THROW(input.input_number("Record Number? "), ViewerError);
  close(fds[0]);
}

// Redirected standard output: the stream goes to a pipe read back here.
class StreamRoute : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(pipe(fds_), 0);
    // The write end stays open during the test, so a blocking read in written() would hang once
    // the pipe is drained.
    fcntl(fds_[0], F_SETFL, O_NONBLOCK);
    stream_ = std::make_unique<platform::OutputStream>(fds_[1]);
  }
  void TearDown() override {
    // The stream is destroyed while the descriptor it was given is still open.
    stream_.reset();
    close(fds_[0]);
    close(fds_[1]);
  }
  // Flushes the stream, then drains the pipe until read() gives nothing more, so a later call
  // returns only bytes written since.
  std::string written() {
    stream_->flush();
    std::string bytes;
    char buffer[4096];
    ssize_t n;
    while ((n = read(fds_[0], buffer, sizeof buffer)) > 0) bytes.append(buffer, n);
    return bytes;
  }

  int fds_[2];
  std::unique_ptr<platform::OutputStream> stream_;
};

TEST_F(StreamRoute, AnswerFromTheConsoleIsEchoedOnTheScreen) {
  Screen screen(80, 25);
  Console console(screen, stream_.get(), 2, 1);
  ScriptedKeys keys(&screen);
  KeyboardInput input({}, console, keys);
  keys.type_slowly(chars("abc") + enter + chars("7") + enter);
  EXPECT_EQ(input.input_number("Record Number? "), 7.0f);
  EXPECT_EQ(written(), "Record Number? abc\r\n\r\nRedo from start\r\nRecord Number? 7\r\n");
  EXPECT_EQ(screen.line_text(2).substr(0, 4), "abc ");
  EXPECT_EQ(screen.line_text(3).substr(0, 2), "7 ");
  EXPECT_EQ(console.cursor_line(), 4);
  EXPECT_EQ(console.cursor_column(), 1);
}

TEST_F(StreamRoute, RedirectedAnswerIsShownNowhere) {
  Screen screen(80, 25);
  Console console(screen, stream_.get(), 2, 1);
  ScriptedKeys keys(&screen, true);
  KeyboardInput input({}, console, keys);
  keys.type_ahead(chars("ab\x01\r\n"));
  EXPECT_EQ(input.input_line("Name? "), "ab\x01");
  EXPECT_EQ(written(), "Name? ab\x01\r\n");
  EXPECT_EQ(screen.line_text(2), std::string(80, ' '));
  EXPECT_EQ(console.cursor_line(), 2);
}

}  // namespace
}  // namespace dbfpeek::testing
