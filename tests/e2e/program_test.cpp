// The whole program, run as users run it: under a pseudo-terminal read back
// through a terminal emulator, and with standard input and output redirected.
#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "services/files/texts.h"
#include "tests/harness/child_process.h"
#include "tests/harness/dbf_fixture.h"
#include "tests/harness/host_faults.h"
#include "tests/harness/program_dir.h"
#include "tests/harness/pty_session.h"
#include "tests/harness/row_text.h"
#include "tests/harness/temp_dir.h"

namespace dbfpeek::testing {
namespace {

std::string sales_table() {
  return build_table(sales());
}

class Program : public ProgramInDir {
 protected:
  void SetUp() override {
    dir.write("SALES.DBF", sales_table());
    ProgramInDir::SetUp();
  }
  static PtyOptions options(std::vector<std::string> args) {
    return program_options(std::move(args));
  }
  // The pause before the end discards keys typed too early: type until the
  // program has ended.
  static bool press_until_exit(PtySession& run) {
    for (int i = 0; i < 100 && !run.exited(); ++i) {
      run.send("x");
      if (run.wait_exit(200)) return true;
    }
    return run.exited();
  }
};

TEST_F(Program, StructureReportAndFirstRecordOnTheTerminal) {
  PtySession run(options({"sales"}));
  ASSERT_TRUE(run.wait_for_text(texts::list_records_prompt));
  for (int line = 1; line <= 25; ++line) {
    const std::string expected = line <= 14 ? sales_report[static_cast<size_t>(line - 1)] : "";
    EXPECT_EQ(run.row_text(line), padded(expected)) << "line " << line;
  }
  EXPECT_EQ(run.cursor_line(), 14);
  EXPECT_EQ(run.cursor_column(), 21);
  EXPECT_FALSE(run.cursor_visible());

  run.send("y");
  ASSERT_TRUE(run.wait_for_text("Continue"));
  EXPECT_EQ(run.row_text(1), padded("Record Number  1                       Total  3"));
  EXPECT_EQ(run.row_text(2), padded("NAME       John Smith"));
  EXPECT_EQ(run.row_text(3), padded("AMOUNT      12.50"));
  EXPECT_EQ(run.row_text(4), padded("PAID       .T."));
  EXPECT_EQ(run.row_text(5), padded(""));
  EXPECT_EQ(run.row_text(6), padded(std::string(texts::continue_prompt)));
  EXPECT_EQ(run.cursor_column(), 43);

  run.send("n");
  ASSERT_TRUE(run.wait_exit());
  EXPECT_EQ(run.exit_code(), 0);
  // The last screen stays; the cursor is shown where the shell goes on, at
  // the start of the line under the question.
  EXPECT_EQ(run.row_text(2), padded("NAME       John Smith"));
  EXPECT_TRUE(run.cursor_visible());
  EXPECT_FALSE(run.alt_screen());
  EXPECT_FALSE(run.any_attributes());
  EXPECT_EQ(run.cursor_line(), 7);
  EXPECT_EQ(run.cursor_column(), 1);
  EXPECT_EQ(testing::first_unexpected_sequence(run.raw_output()), "");
}

TEST_F(Program, NameTypedAtThePromptAndTheRecordNumber) {
  PtySession run(options({}));
  ASSERT_TRUE(run.wait_for_text(texts::file_name_prompt));
  EXPECT_TRUE(run.cursor_visible());
  run.send("sales\r");
  ASSERT_TRUE(run.wait_for_text(texts::list_records_prompt));
  EXPECT_EQ(run.row_text(1).substr(0, 9), "SALES.DBF");
  run.send("yg");
  ASSERT_TRUE(run.wait_for_text(texts::record_number_prompt));
  run.send("abc\r");
  ASSERT_TRUE(run.wait_for_text(texts::redo_from_start));
  EXPECT_EQ(run.row_text(7), padded("Record Number? abc"));
  EXPECT_EQ(run.row_text(8), padded(""));
  EXPECT_EQ(run.row_text(9), padded(std::string(texts::redo_from_start)));
  EXPECT_EQ(run.row_text(10), padded("Record Number?"));
  run.send("3\r");
  ASSERT_TRUE(run.wait_for_text(texts::end_of_file));
  EXPECT_EQ(run.row_text(1), padded("Record Number  3 *                     Total  3"));
  run.send(" ");
  ASSERT_TRUE(run.wait_exit());
  EXPECT_EQ(run.exit_code(), 0);
}

TEST_F(Program, BreakWhileTypingTheName) {
  PtySession run(options({}));
  ASSERT_TRUE(run.wait_for_text(texts::file_name_prompt));
  run.send("sal\x03");
  ASSERT_TRUE(run.wait_for_text(texts::return_to_system_prompt));
  EXPECT_EQ(run.row_text(1), padded("Enter .DBF File Name: sal*Break*"));
  EXPECT_EQ(run.row_text(2), padded("Hit any key to return to system"));
  ASSERT_TRUE(press_until_exit(run));
  EXPECT_EQ(run.exit_code(), 130);
  EXPECT_TRUE(run.cursor_visible());
  EXPECT_EQ(run.screen_text().find("Program aborted"), std::string::npos);
}

TEST_F(Program, InterruptFromOutside) {
  // While a key is polled, SIGINT is discarded; while a line is typed it is
  // the break.
  PtySession run(options({"sales"}));
  ASSERT_TRUE(run.wait_for_text(texts::list_records_prompt));
  run.signal(SIGINT);
  run.send("yg");
  ASSERT_TRUE(run.wait_for_text(texts::record_number_prompt));
  run.send("12");
  ASSERT_TRUE(run.wait_for_text("Record Number? 12")) << run.screen_text();
  run.signal(SIGINT);
  ASSERT_TRUE(run.wait_for_text("Record Number? 12*Break*"));
  ASSERT_TRUE(press_until_exit(run));
  EXPECT_EQ(run.exit_code(), 130);
}

TEST_F(Program, ErrorTrapLineAndStatus) {
  struct Case {
    std::string name;
    std::string line;
  } cases[] = {
      {"missing", "Invalid file name -- Program aborted"},
      {"customerlist", "Unrecoverable error  64  -- Program aborted"},
  };
  for (const auto& c : cases) {
    PtySession run(options({c.name}));
    ASSERT_TRUE(run.wait_exit());
    EXPECT_EQ(run.exit_code(), 1);
    EXPECT_EQ(run.row_text(1), padded(c.line)) << c.name;
    EXPECT_TRUE(run.cursor_visible());
    EXPECT_EQ(run.cursor_line(), 2);
  }
}

TEST_F(Program, RedirectedOutputIsTheSameText) {
  dir.write("keys", "yn");
  PtyOptions o = options({"sales"});
  o.stdin_path = (dir.path() / "keys").string();
  o.stdout_path = (dir.path() / "out").string();
  PtySession run(o);
  ASSERT_TRUE(run.wait_exit());
  EXPECT_EQ(run.exit_code(), 0);
  std::string expected;
  for (const auto& line : sales_report) expected += line + "\r\n";
  expected.resize(expected.size() - 2);  // the question ends no line
  // "Record Number" from column 21 goes on to the zone at column 43.
  expected +=
      "Record Number" + std::string(9, ' ') + " 1  \r\n" + std::string(39, ' ') + "Total  3 \r\n";
  expected += "NAME       John Smith" + std::string(20, ' ') + "\r\n";
  expected += "AMOUNT      12.50\r\nPAID       .T.\r\n\r\n";
  expected += "Continue (Y(es)/N(o)/G(o) To Record Num)? ";
  EXPECT_EQ(read_file((dir.path() / "out").string()), expected);
}

TEST_F(Program, RedirectedInputEndsQuietlyDuringAKeyWait) {
  dir.write("keys", "y");
  PtyOptions o = options({"sales"});
  o.stdin_path = (dir.path() / "keys").string();
  PtySession run(o);
  ASSERT_TRUE(run.wait_exit());
  EXPECT_EQ(run.exit_code(), 0);
  EXPECT_EQ(run.row_text(6), padded(std::string(texts::continue_prompt)));
}

TEST_F(Program, RedirectedInputEndingWhileALineIsTyped) {
  dir.write("keys", "yg2");
  PtyOptions o = options({"sales"});
  o.stdin_path = (dir.path() / "keys").string();
  PtySession run(o);
  ASSERT_TRUE(run.wait_exit());
  EXPECT_EQ(run.exit_code(), 1);
  // The typed byte is shown; the trap's line follows it where the cursor is.
  EXPECT_EQ(run.row_text(7), padded("Record Number? 2Unrecoverable error  62  -- Program aborted"));
}

TEST_F(Program, DumbTerminalGetsNoControlsFromTheTable) {
  // TERM=dumb takes the stream route onto the terminal itself: the line ends
  // are as on the stream, and the table's bytes are shown in the terminal's
  // character set (UTF-8 here) as on the screen: its controls and the bytes
  // above 127 as the code page's glyphs, so that none can drive the
  // terminal. The 8-bit controls (CSI, OSC, ST and the rest of 0x80 to 0x9F)
  // are glyphs of the page too, and the page's 0xFF (a no-break space) shows
  // as a blank, as on the screen.
  struct Case {
    const char* what;
    std::string value;
    std::string line;
  };
  const Case cases[] = {
      {"ESC, SO and backspace", " \x1b[31mred\x0e\x08x",
       "V          \u2190[31mred\u266b\u25d8x\r\n"},
      {"8-bit CSI, OSC, ST and 0x80",
       " \x9b"
       "2J\x9d"
       "0;t\x9c\x80\xa0\xff",
       "V          \u00a22J\u00a50;t\u00a3\u00c7\u00e1 \r\n"},
  };
  for (const Case& c : cases) {
    TableSpec t;
    t.fields = {{"V", 'C', 12}};
    t.records = {c.value};
    dir.write("CTL.DBF", build_table(t));
    PtyOptions o = options({"ctl"});
    o.env = {"TERM=dumb"};
    PtySession run(o);
    ASSERT_TRUE(run.wait_for_output(texts::list_records_prompt)) << c.what;
    run.send("y");
    ASSERT_TRUE(run.wait_for_output(texts::end_of_file)) << c.what;
    run.send(" ");
    ASSERT_TRUE(run.wait_exit()) << c.what;
    const std::string& out = run.raw_output();
    EXPECT_EQ(out.find('\x1b'), std::string::npos) << c.what;
    // No C1 control: 0xC2 0x80 to 0xC2 0x9F in UTF-8.
    for (size_t i = 0; i + 1 < out.size(); ++i) {
      const auto lead = static_cast<unsigned char>(out[i]);
      const auto next = static_cast<unsigned char>(out[i + 1]);
      EXPECT_FALSE(lead == 0xC2 && next >= 0x80 && next <= 0x9F) << c.what << " at " << i;
    }
    EXPECT_NE(out.find(c.line), std::string::npos) << c.what;
  }
}

TEST_F(Program, LayersOwnReportWhenClosingTheTableFailsAfterTheTrap) {
  // The header fails its tests, the trap reports 201, and then the table's
  // close reports EIO: no trap is left to catch that one.
  dir.write("BAD.DBF", std::string(32, 'x'));
  const PtyOptions o = with_fault(options({"bad"}), "close_fails");
  PtySession run(o);
  ASSERT_TRUE(run.wait_for_text(texts::return_to_system_prompt));
  EXPECT_EQ(run.row_text(1), padded("Not a valid dBase III or IV .DBF file -- Program aborted"));
  EXPECT_EQ(run.row_text(2), padded(""));
  EXPECT_EQ(run.row_text(3), padded("Device I/O error in dbfpeek (error trap)"));
  EXPECT_EQ(run.row_text(4), padded(""));
  EXPECT_EQ(run.row_text(5), padded("Hit any key to return to system"));
  ASSERT_TRUE(press_until_exit(run));
  EXPECT_EQ(run.exit_code(), 2);
  EXPECT_TRUE(run.cursor_visible());
}

TEST_F(Program, FailedCloseAfterANormalEndIsTheTrapsLine) {
  const PtyOptions o = with_fault(options({"sales"}), "close_fails");
  PtySession run(o);
  ASSERT_TRUE(run.wait_for_text(texts::list_records_prompt));
  run.send("n");
  ASSERT_TRUE(run.wait_exit());
  EXPECT_EQ(run.exit_code(), 1);
  EXPECT_EQ(run.row_text(14),
            padded("List records (Y/N)? Unrecoverable error  57  -- Program aborted"));
}

TEST(ProgramWithoutTerminal, ScriptedRunThroughPipes) {
  TempDir dir;
  dir.write("SALES.DBF", sales_table());
  ASSERT_EQ(::chdir(dir.path().c_str()), 0);
  const Finished run = run_piped(dir, {"sales"}, "yyy ", KeysFrom::pipe);
  ASSERT_EQ(::chdir("/"), 0);
  EXPECT_EQ(run.exit_code(), 0);
  EXPECT_NE(run.out.find(std::string(texts::end_of_file) + "\r\n"), std::string::npos);
  EXPECT_EQ(run.err, "");
}

}  // namespace
}  // namespace dbfpeek::testing
