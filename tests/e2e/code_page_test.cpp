// The table's own character set on the screen: the language driver byte of
// the header picks the code page the cells are shown in. A Brazilian table
// written in Windows-1252 (driver 0x57) reads correctly on a UTF-8 terminal;
// the same bytes with driver 0 show code page 437 as they always have, and the
// stream route writes the stored bytes either way.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include <gtest/gtest.h>

#include "services/files/texts.h"
#include "tests/harness/child_process.h"
#include "tests/harness/dbf_fixture.h"
#include "tests/harness/latin1_locale.h"
#include "tests/harness/program_dir.h"
#include "tests/harness/pty_session.h"
#include "tests/harness/row_text.h"
#include "tests/harness/temp_dir.h"

namespace dbfpeek::testing {
namespace {

// "Alto da Nação" in Windows-1252: ç is 0xE7, ã is 0xE3.
const std::string nacao = "Alto da Na\xe7\xe3o";

TableSpec place_table(uint8_t language_driver) {
  TableSpec t;
  t.language_driver = language_driver;
  t.fields = {{"LUGAR", 'C', 16}};
  std::string value = nacao;
  value.resize(16, ' ');
  t.records = {" " + value, " " + value};
  return t;
}

class CodePages : public ProgramInDir {
 protected:
  static PtyOptions options(const std::string& table, std::vector<std::string> env = {}) {
    PtyOptions o = program_options({table});
    o.env = std::move(env);
    return o;
  }
  // The record screen's row of the one field, as the terminal shows it.
  std::string record_row(PtySession& run) {
    EXPECT_TRUE(run.wait_for_text(texts::list_records_prompt));
    run.send("y");
    EXPECT_TRUE(run.wait_for_text("Continue"));
    for (int line = 1; line <= 24; ++line) {
      const std::string row = run.row_text(line);
      if (row.rfind("LUGAR", 0) == 0) return trimmed(row);
    }
    return "";
  }
  // The standard output and error of a run with the keys from a file.
  std::string piped(const std::string& table) {
    const Finished run = run_piped(dir, {table}, "yn");
    EXPECT_NE(run.wait_status, -1);
    return run.out + run.err;
  }
};

TEST_F(CodePages, WindowsTableShowsItsLettersOnUtf8Terminal) {
  dir.write("PLACE.DBF", build_table(place_table(0x57)));
  PtySession run(options("PLACE"));
  EXPECT_EQ(record_row(run), "LUGAR      Alto da Nação");
  run.send("n");
  ASSERT_TRUE(run.wait_exit());
  EXPECT_EQ(testing::first_unexpected_sequence(run.raw_output()), "");
}

// TERM=dumb on a terminal: no screen handling, but the text in the
// terminal's character set all the same.
TEST_F(CodePages, WindowsTableShowsItsLettersOnADumbTerminal) {
  dir.write("PLACE.DBF", build_table(place_table(0x57)));
  PtySession run(options("PLACE", {"TERM=dumb"}));
  EXPECT_EQ(record_row(run), "LUGAR      Alto da Nação");
  run.send("n");
  ASSERT_TRUE(run.wait_exit());
}

TEST_F(CodePages, DriverZeroShowsCodePage437) {
  dir.write("PLACE.DBF", build_table(place_table(0)));
  PtySession run(options("PLACE"));
  EXPECT_EQ(record_row(run), "LUGAR      Alto da Naτπo");
  run.send("n");
  ASSERT_TRUE(run.wait_exit());
}

// Kamenicky (0x68) and Mazovia (0x69) have no table; 0xFF names nothing.
TEST_F(CodePages, UnknownDriversShowCodePage437) {
  for (const uint8_t driver : {0x68, 0x69, 0xFF}) {
    dir.write("PLACE.DBF", build_table(place_table(driver)));
    PtySession run(options("PLACE"));
    EXPECT_EQ(record_row(run), "LUGAR      Alto da Naτπo") << int{driver};
    run.send("n");
    ASSERT_TRUE(run.wait_exit());
  }
}

TEST_F(CodePages, StreamRouteWritesTheStoredBytesWhateverTheDriver) {
  dir.write("PLACE.DBF", build_table(place_table(0x57)));
  const std::string windows = piped("PLACE");
  dir.write("PLACE.DBF", build_table(place_table(0)));
  const std::string pc = piped("PLACE");
  EXPECT_EQ(windows, pc);
  EXPECT_NE(windows.find("LUGAR      " + nacao), std::string::npos);
}

TEST_F(CodePages, UninstalledUtf8LocaleStillGetsUtf8) {
  dir.write("PLACE.DBF", build_table(place_table(0x57)));
  // With LOCPATH naming an empty directory no locale is installed, so
  // en_US.UTF-8 is missing also on a system that has it.
  std::filesystem::create_directory(dir.path() / "no-locales");
  const std::string no_locales = "LOCPATH=" + (dir.path() / "no-locales").string();
  for (const std::vector<std::string>& env :
       {std::vector<std::string>{"LANG=en_US.UTF-8", no_locales, "LC_ALL", "LC_CTYPE"},
        std::vector<std::string>{"LANG=xx_YY.UTF-8", "LC_ALL", "LC_CTYPE"},
        std::vector<std::string>{"LANG=C", "LC_CTYPE=xx_YY.utf8", "LC_ALL"},
        std::vector<std::string>{"LANG=C", "LC_ALL=xx_YY.UTF-8@euro"}}) {
    PtySession run(options("PLACE", env));
    EXPECT_EQ(record_row(run), "LUGAR      Alto da Nação") << env[0];
    run.send("n");
    ASSERT_TRUE(run.wait_exit());
  }
}

TEST_F(CodePages, AsciiLocaleShowsStandIns) {
  dir.write("PLACE.DBF", build_table(place_table(0x57)));
  PtySession run(options("PLACE", {"LANG=C", "LC_ALL=C"}));
  EXPECT_EQ(record_row(run), "LUGAR      Alto da Nacao");
  run.send("n");
  ASSERT_TRUE(run.wait_exit());
}

// A Latin-1 terminal is sent the Latin-1 bytes of the characters it holds, and
// stand-ins for the others. The locale is compiled for the test (when the
// system's locale sources allow it) and found through LOCPATH.
TEST_F(CodePages, Latin1LocaleGetsItsOwnBytes) {
  const auto latin1 = latin1_locale(dir.path());
  if (!latin1) GTEST_SKIP() << "no ISO-8859-1 locale can be made here (localedef)";
  const std::vector<std::string>& env = *latin1;
  dir.write("PLACE.DBF", build_table(place_table(0x57)));
  {
    PtySession run(options("PLACE", env));
    record_row(run);
    EXPECT_NE(run.raw_output().find(nacao), std::string::npos);
    run.send("n");
    ASSERT_TRUE(run.wait_exit());
  }
  // Code page 437: 0xE7 and 0xE3 are τ and π, which Latin-1 lacks; 0x82 is é.
  TableSpec pc = place_table(0);
  pc.records = {" Na\xe7\xe3o \x82       ", " Na\xe7\xe3o \x82       "};
  dir.write("PLACE.DBF", build_table(pc));
  PtySession run(options("PLACE", env));
  record_row(run);
  EXPECT_NE(run.raw_output().find("Natpo \xe9"), std::string::npos);
  run.send("n");
  ASSERT_TRUE(run.wait_exit());
}

// Typed on a UTF-8 terminal, é ñ ö │ are one byte each in the screen's set,
// shown as that glyph; a CJK character and an emoji sound the bell instead.
const std::string typed = "\xc3\xa9\xc3\xb1\xc3\xb6\xe2\x94\x82\xe4\xb8\xad\xf0\x9f\x98\x80";

TEST_F(CodePages, TypedCharactersAtTheNamePromptAreCodePage437Bytes) {
  // With standard output in a file, the typed answer is written there after
  // Enter, byte for byte; the screen shows it while it is typed.
  PtyOptions o;
  o.argv = {DBFPEEK_BINARY};
  o.stdout_path = (dir.path() / "out").string();
  PtySession run(o);
  run.send("t" + typed);
  ASSERT_TRUE(run.wait_for([&] { return run.bell_count() == 2; }));
  ASSERT_TRUE(run.wait_for_text("téñö│"));
  EXPECT_EQ(run.cursor_column(), 6);
  run.send("\r");
  ASSERT_TRUE(run.wait_exit());
  EXPECT_EQ(read_file(dir.path() / "out").substr(0, 29),
            "Enter .DBF File Name: t\x82\xa4\x94\xb3\r\n");
}

TEST_F(CodePages, RedirectedInputIsTypedByteForByte) {
  const Finished run = run_piped(dir, {}, "\xc3\xa9\r");
  EXPECT_NE(run.wait_status, -1);
  EXPECT_EQ(run.out.substr(0, 26), "Enter .DBF File Name: \xc3\xa9\r\n");
}

TEST_F(CodePages, TypedCharactersAtTheRecordNumberPromptAreBytesOfTheTablesSet) {
  struct Case {
    uint8_t driver;
    const char* shown;
    int column;  // after the answer
    int bells;
  };
  for (const Case c :
       {Case{0, "Record Number? éñö│", 20, 2}, Case{0x57, "Record Number? éñö", 19, 3}}) {
    dir.write("PLACE.DBF", build_table(place_table(c.driver)));
    PtySession run(options("PLACE"));
    ASSERT_TRUE(run.wait_for_text(texts::list_records_prompt));
    run.send("y");
    ASSERT_TRUE(run.wait_for_text("Continue"));
    run.send("g");
    ASSERT_TRUE(run.wait_for_text(texts::record_number_prompt));
    run.send(typed);
    ASSERT_TRUE(run.wait_for([&] { return run.bell_count() == c.bells; })) << int{c.driver};
    ASSERT_TRUE(run.wait_for_text(c.shown)) << int{c.driver};
    EXPECT_EQ(run.cursor_column(), c.column) << int{c.driver};
    run.send("\r");
    ASSERT_TRUE(run.wait_for_text(texts::redo_from_start));
    run.send("2\r");
    ASSERT_TRUE(run.wait_for_text("Record Number  2"));
    run.send("n");
    ASSERT_TRUE(run.wait_exit());
  }
}

// The answer's bytes themselves: with standard output in a file the accepted
// answer is written there after the prompt, byte for byte, while the screen
// shows it as it is typed. Each page holds its own share of é ñ ö │; the rest
// ring the bell, as do the CJK character and the emoji.
TEST_F(CodePages, TypedRecordNumberIsOneByteACharacterInTheTablesSet) {
  struct Case {
    uint8_t driver;
    std::string answer;
    const char* shown;
    int bells;
  };
  for (const Case& c : {Case{0, "\x82\xa4\x94\xb3", "éñö│", 2},
                        Case{0x57, "\xe9\xf1\xf6", "éñö", 3}, Case{0x65, "\xb3", "│", 5}}) {
    dir.write("PLACE.DBF", build_table(place_table(c.driver)));
    const auto out = dir.path() / "out";
    PtyOptions o = options("PLACE");
    o.stdout_path = out.string();
    PtySession run(o);
    const auto output_holds = [&](std::string_view text) {
      return run.wait_for([&] { return read_file(out).find(text) != std::string::npos; });
    };
    ASSERT_TRUE(output_holds(texts::list_records_prompt)) << int{c.driver};
    run.send("y");
    ASSERT_TRUE(output_holds("Continue")) << int{c.driver};
    run.send("g");
    ASSERT_TRUE(output_holds(texts::record_number_prompt)) << int{c.driver};
    run.send(typed);
    ASSERT_TRUE(run.wait_for([&] { return run.bell_count() == c.bells; })) << int{c.driver};
    ASSERT_TRUE(run.wait_for_text(c.shown)) << int{c.driver};
    run.send("\r");
    ASSERT_TRUE(output_holds(texts::redo_from_start)) << int{c.driver};
    EXPECT_NE(read_file(out).find("Record Number? " + c.answer + "\r\n"), std::string::npos)
        << int{c.driver};
    run.send("2\r");
    ASSERT_TRUE(output_holds("Record Number  2")) << int{c.driver};
    run.send("n");
    ASSERT_TRUE(run.wait_exit()) << int{c.driver};
  }
}

}  // namespace
}  // namespace dbfpeek::testing
