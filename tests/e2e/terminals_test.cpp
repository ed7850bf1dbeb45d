// The real program on the terminals people use: a slow link that brings the
// terminal's answers late and in pieces, keys typed before the program set
// its modes, and the line the shell goes on at after the end.
#include <chrono>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "tests/harness/dbf_fixture.h"
#include "tests/harness/program_dir.h"
#include "tests/harness/pty_session.h"
#include "tests/harness/row_text.h"
#include "tests/harness/temp_dir.h"

namespace dbfpeek::testing {
namespace {

class Terminals : public ProgramInDir {
 protected:
  void SetUp() override {
    dir.write("SALES.DBF", build_table(sales()));
    ProgramInDir::SetUp();
  }
  // The program started by a shell with `args`; after it the shell prints
  // "next", then, in brackets, whatever input the program left for it (read
  // for at most a second).
  static PtyOptions from_shell(const std::string& args) {
    PtyOptions o;
    o.argv = {"/bin/sh", "-c",
              "\"$0\" " + args +
                  "; echo next; stty -icanon -echo min 0 time 10 </dev/tty; "
                  "printf '[%s]\\n' \"$(dd bs=64 count=1 </dev/tty 2>/dev/null)\"",
              DBFPEEK_BINARY};
    return o;
  }
};

void pause_for(int ms) {
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// The shell's "next" stands at the start of its own line, under the line
// that ends in the program's last text.
void expect_shell_under(const PtySession& run, const std::string& last_text,
                        const std::string& what) {
  int next = 0;
  for (int line = 1; line <= run.rows() && next == 0; ++line) {
    if (trimmed(run.row_text(line)).ends_with("next")) next = line;
  }
  ASSERT_GT(next, 1) << what << ":\n" << run.screen_text();
  EXPECT_EQ(trimmed(run.row_text(next)), "next") << what << ":\n" << run.screen_text();
  EXPECT_TRUE(trimmed(run.row_text(next - 1)).ends_with(last_text)) << what << ":\n"
                                                                    << run.screen_text();
}

// The terminal's answer to the position query comes 300 ms late and in two
// pieces 250 ms apart, as over a far link: the trap's line stands under the
// command, and nothing of the answer reaches the shell, also when the keys
// come from a file and the terminal is not in raw mode (the echo stays off
// until the answer is in).
TEST_F(Terminals, SlowAnswerToThePositionQuery) {
  dir.write("keys", "");
  for (const bool keys_from_file : {false, true}) {
    PtyOptions o = from_shell("nosuch");
    o.answer_cursor_query = false;
    o.before_start = "earlier output\r\n$ dbfpeek nosuch\r\n";
    if (keys_from_file) o.stdin_path = (dir.path() / "keys").string();
    PtySession run(o);
    ASSERT_TRUE(run.wait_for_output("\x1b[6n")) << keys_from_file;
    pause_for(300);
    run.send("\x1b[3");
    pause_for(250);
    run.send(";1R");
    ASSERT_TRUE(run.wait_exit());
    EXPECT_EQ(trimmed(run.row_text(1)), "earlier output") << keys_from_file;
    EXPECT_EQ(trimmed(run.row_text(2)), "$ dbfpeek nosuch") << keys_from_file;
    EXPECT_EQ(trimmed(run.row_text(3)), "Invalid file name -- Program aborted") << keys_from_file;
    EXPECT_EQ(trimmed(run.row_text(4)), "next") << keys_from_file;
    EXPECT_EQ(trimmed(run.row_text(5)), "[]") << keys_from_file;
    for (int line = 6; line <= run.rows(); ++line) {
      EXPECT_EQ(trimmed(run.row_text(line)), "") << keys_from_file << ", line " << line;
    }
  }
}

// The name prompt comes after a clear: nothing is asked, and an answer that
// comes all the same types nothing.
TEST_F(Terminals, NamePromptStaysEmpty) {
  PtyOptions o = program_options({});
  o.answer_cursor_query = false;
  PtySession run(o);
  ASSERT_TRUE(run.wait_for_text("Enter .DBF File Name: "));
  run.send("\x1b[5;1R\x1b[1;1R");
  run.send("sales\r");
  ASSERT_TRUE(run.wait_for_text("List records (Y/N)? "));
  EXPECT_EQ(run.raw_output().find("\x1b[6n"), std::string::npos);
  run.send("n");
  ASSERT_TRUE(run.wait_exit());
}

// Answers that come late, with a column a modified F3 never has or twice,
// answer no question.
TEST_F(Terminals, LateOrDoubledAnswersEndNothing) {
  PtySession run(program_options({"sales"}));
  ASSERT_TRUE(run.wait_for_text("List records (Y/N)? "));
  run.send("\x1b[1;10R\x1b[5;1R\x1b[5;1R");
  run.send("y");
  ASSERT_TRUE(run.wait_for_text("Record Number  1 "));
  run.send("n");
  ASSERT_TRUE(run.wait_exit());
  EXPECT_EQ(run.exit_code(), 0);
}

// Left with its bytes 120 ms apart is one key: it moves the cursor, and the
// x typed then replaces the c. A lone Esc acts without another key.
TEST_F(Terminals, SlowSequencesAreOneKeyAndALoneEscActs) {
  PtySession run(program_options({}));
  ASSERT_TRUE(run.wait_for_text("Enter .DBF File Name: "));
  run.send("abc");
  ASSERT_TRUE(run.wait_for_text("Enter .DBF File Name: abc"));
  run.send("\x1b");
  pause_for(120);
  run.send("[D");
  run.send("x");
  ASSERT_TRUE(run.wait_for_text("Enter .DBF File Name: abx"));
  EXPECT_EQ(trimmed(run.row_text(1)), "Enter .DBF File Name: abx");
  run.send("\x1b");
  ASSERT_TRUE(run.wait_for([&] { return trimmed(run.row_text(1)) == "Enter .DBF File Name:"; }));
  run.send("sales\r");
  ASSERT_TRUE(run.wait_for_text("List records (Y/N)? "));
  run.send("n");
  ASSERT_TRUE(run.wait_exit());
}

// Esc and a letter typed 60 ms after the program took the Esc are two keys:
// the Esc erases the answer and the letter is typed. Alt+letter, ESC and the
// letter in one write, stays one key, which the line editor answers with the
// bell alone.
TEST_F(Terminals, EscThenALetterIsTwoKeysAndAltStaysAlt) {
  PtySession run(program_options({}));
  ASSERT_TRUE(run.wait_for_text("Enter .DBF File Name: "));
  run.send("boon");
  ASSERT_TRUE(run.wait_for_text("Enter .DBF File Name: boon"));
  const long long before = run.bytes_read();
  ASSERT_GE(before, 0) << "/proc/PID/io cannot be read";
  run.send("\x1b");
  // The gap is counted from the read of the Esc on, however late that is.
  ASSERT_TRUE(run.wait_for_read(before));
  pause_for(60);
  run.send("b");
  ASSERT_TRUE(run.wait_for([&] { return trimmed(run.row_text(1)) == "Enter .DBF File Name: b"; }))
      << run.screen_text();
  const int bells = run.bell_count();
  run.send("\x1bo");
  run.send("x");
  ASSERT_TRUE(run.wait_for_text("Enter .DBF File Name: bx"));
  EXPECT_EQ(trimmed(run.row_text(1)), "Enter .DBF File Name: bx");
  EXPECT_EQ(run.bell_count(), bells + 1);
  run.send("\x15sales\r");
  ASSERT_TRUE(run.wait_for_text("List records (Y/N)? "));
  run.send("n");
  ASSERT_TRUE(run.wait_exit());
}

// Typed while the program starts, before its raw mode: the terminal's line
// rules made the Enter a line feed, which is still the Enter.
TEST_F(Terminals, KeysTypedBeforeStartKeepTheirEnter) {
  PtyOptions o = program_options({});
  o.typed_before_start = "sales\ry";
  PtySession run(o);
  ASSERT_TRUE(run.wait_for_text("Record Number  1 "));
  EXPECT_EQ(trimmed(run.row_text(2)).rfind("NAME", 0), 0u);
  run.send("n");
  ASSERT_TRUE(run.wait_exit());
  EXPECT_EQ(run.exit_code(), 0);
}

// The first clear keeps what the terminal showed above the cursor in its
// scrollback; the report stands from line 1 as ever.
TEST_F(Terminals, TheFirstClearKeepsTheEarlierLinesInTheScrollback) {
  PtyOptions o = program_options({"sales"});
  o.before_start = "earlier output\r\n$ dbfpeek sales\r\n";
  PtySession run(o);
  ASSERT_TRUE(run.wait_for_text("List records (Y/N)? "));
  EXPECT_EQ(run.scrollback_lines(), 2);
  EXPECT_EQ(trimmed(run.row_text(1)), trimmed(sales_report[0]));
  run.send("n");
  ASSERT_TRUE(run.wait_exit());
}

// Every end leaves the shell a line of its own: "next" stands at the start of
// the line under the program's last text.
TEST_F(Terminals, TheShellGoesOnAtTheStartOfALine) {
  const struct {
    const char* what;
    const char* args;
    std::vector<std::pair<std::string, std::string>> waits_and_keys;
    const char* last_text;
  } cases[] = {
      {"N", "sales", {{"List records (Y/N)? ", "n"}}, "List records (Y/N)?"},
      {"Esc", "sales", {{"List records (Y/N)? ", "\x1b"}}, "List records (Y/N)?"},
      {"the break",
       "sales",
       {{"List records (Y/N)? ", "yg"}, {"Record Number? ", "12\x03"}},
       "Hit any key to return to system"},
      {"END OF FILE",
       "sales",
       {{"List records (Y/N)? ", "yg3\r"}, {"END OF FILE", " "}},
       "END OF FILE -- Press any key to exit"},
      {"the trap's line", "nosuch", {}, "Invalid file name -- Program aborted"},
  };
  for (const auto& c : cases) {
    PtySession run(from_shell(c.args));
    for (const auto& [wait, keys] : c.waits_and_keys) {
      ASSERT_TRUE(run.wait_for_text(wait)) << c.what << ":\n" << run.screen_text();
      run.send(keys);
    }
    // The key after the break's message: the keys that come during its short
    // pause are dropped, so it is pressed until the shell goes on.
    if (std::string(c.what) == "the break") {
      for (int tries = 0; tries < 100 && !run.wait_for_text("next", 100); ++tries) run.send("x");
    }
    ASSERT_TRUE(run.wait_for_text("[]")) << c.what << ":\n" << run.screen_text();
    ASSERT_TRUE(run.wait_exit());
    expect_shell_under(run, c.last_text, c.what);
  }
}

// Under TERM=dumb the text goes to the terminal as a stream; at the end the
// shell's prompt gets a line of its own all the same, under the last
// question.
TEST_F(Terminals, UnderTermDumbTheShellGoesOnAtTheStartOfALine) {
  const struct {
    const char* what;
    std::vector<std::pair<std::string, std::string>> waits_and_keys;
    const char* last_text;
  } cases[] = {
      {"N", {{"List records (Y/N)? ", "n"}}, "List records (Y/N)?"},
      {"N after a record", {{"List records (Y/N)? ", "y"}, {"Num)? ", "n"}}, "To Record Num)?"},
  };
  for (const auto& c : cases) {
    PtyOptions o = from_shell("sales");
    o.env = {"TERM=dumb"};
    PtySession run(o);
    for (const auto& [wait, keys] : c.waits_and_keys) {
      ASSERT_TRUE(run.wait_for_text(wait)) << c.what << ":\n" << run.screen_text();
      run.send(keys);
    }
    ASSERT_TRUE(run.wait_for_text("[]")) << c.what << ":\n" << run.screen_text();
    ASSERT_TRUE(run.wait_exit());
    expect_shell_under(run, c.last_text, c.what);
  }
}

}  // namespace
}  // namespace dbfpeek::testing
