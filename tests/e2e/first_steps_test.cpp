// The real program as a new user meets it: --help and --version, the hint
// after a name it refuses that names a file all the same, and a name typed in
// a working directory deeper than the name rules' 129 characters.
#include <unistd.h>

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

class FirstSteps : public ProgramInDir {
 protected:
  void SetUp() override {
    dir.write("SALES.DBF", build_table(sales()));
    dir.write("cities_utf8.dbf", build_table(sales()));
    dir.directory("My Data");
    dir.write(
        "My Data/Villes \xc3\x9c"
        "bersicht.dbf",
        build_table(sales()));
    dir.write("it's a table.dbf", build_table(sales()));
    // C1 controls in a name: CSI in UTF-8, and as the one byte an 8-bit
    // terminal takes it in.
    dir.write(
        "csi \xc2\x9b"
        "2J.dbf",
        build_table(sales()));
    dir.write(
        "csi \x9b"
        "2J.dbf",
        build_table(sales()));
    ProgramInDir::SetUp();
  }
  // Standard output and error go to files of their own, away from the keys.
  Finished run(const std::vector<std::string>& args, const std::string& keys = "n") {
    return run_piped(scratch, args, keys);
  }
  TempDir scratch;
};

const std::string trap_64 = "Unrecoverable error  64  -- Program aborted\r\n";
const std::string trap_53 = std::string(texts::invalid_file_name) + " -- Program aborted\r\n";

// Alone on the command line, the options print and end with 0; with
// anything else, the arguments are the table's name, as they always were.
TEST_F(FirstSteps, HelpAndVersionAsTheWholeCommandLine) {
  const std::string version = "dbfpeek " DBFPEEK_VERSION "\n";
  const struct {
    std::vector<std::string> args;
    std::string out;
    int status;
  } cases[] = {
      {{"--help"}, std::string(texts::usage_text), 0},
      {{"-h"}, std::string(texts::usage_text), 0},
      {{"--version"}, version, 0},
      {{"-V"}, version, 0},
      {{"--help", "sales"}, trap_64, 1},
      {{"-h", "x"}, trap_53, 1},
      {{"-v"}, trap_53, 1},
      {{"sales", "--version"}, trap_64, 1},
  };
  for (const auto& c : cases) {
    const Finished f = run(c.args, "");
    EXPECT_EQ(f.out, c.out) << c.args[0];
    EXPECT_EQ(f.err, "") << c.args[0];
    EXPECT_EQ(f.exit_code(), c.status) << c.args[0];
  }
  // The usage names both commands and the manual.
  for (const char* part : {"dbfpeek [TABLE]", "dbfpeek-open PATH", "dbfpeek(1)", "--version"}) {
    EXPECT_NE(texts::usage_text.find(part), std::string_view::npos) << part;
  }
}

// A refused name that names a file on the host: one line on standard error
// says what to type instead; the trap's line and the status stay as they
// are. No line for a name that names no file.
TEST_F(FirstSteps, ARefusedNameThatNamesAFileGetsAHint) {
  const std::string open_hint = std::string(texts::hint_open_any_file) + "dbfpeek-open ";
  const std::string dot_hint = std::string(texts::hint_without_dot_slash) + "dbfpeek ";
  const struct {
    std::vector<std::string> args;
    std::string out;
    std::string err;
  } cases[] = {
      {{"cities_utf8"}, trap_64, open_hint + "'cities_utf8.dbf'\n"},
      {{"cities_utf8.dbf"}, trap_64, open_hint + "'cities_utf8.dbf'\n"},
      {{"My Data/Villes \xc3\x9c"
        "bersicht.dbf"},
       trap_64,
       open_hint + "'My Data/Villes \xc3\x9c"
                   "bersicht.dbf'\n"},
      // Unquoted, the shell made two arguments of it: joined, they name it.
      {{"My",
        "Data/Villes \xc3\x9c"
        "bersicht.dbf"},
       trap_64,
       open_hint + "'My Data/Villes \xc3\x9c"
                   "bersicht.dbf'\n"},
      {{"it's a table.dbf"}, trap_64, open_hint + "'it'\\''s a table.dbf'\n"},
      {{"./sales"}, trap_53, dot_hint + "sales\n"},
      {{"././sales"}, trap_53, dot_hint + "sales\n"},
      {{"./cities_utf8"}, trap_53, open_hint + "'./cities_utf8.dbf'\n"},
      {{"nosuch"}, trap_53, ""},
      {{"./nosuch"}, trap_53, ""},
      {{"customerlist"}, trap_64, ""},
      {{"My Data"}, trap_53, ""},  // a directory
      // Nothing a terminal would act on goes into the line.
      {{"csi \xc2\x9b"
        "2J.dbf"},
       trap_64,
       ""},
      {{"csi \x9b"
        "2J.dbf"},
       trap_64,
       ""},
  };
  for (const auto& c : cases) {
    const Finished f = run(c.args);
    EXPECT_EQ(f.out, c.out) << c.args[0];
    EXPECT_EQ(f.err, c.err) << c.args[0];
    EXPECT_EQ(f.exit_code(), 1) << c.args[0];
  }
  // A name that opens gets none.
  const Finished f = run({"sales"});
  EXPECT_EQ(f.err, "");
  EXPECT_EQ(f.exit_code(), 0);
}

// On the terminal the hint comes after the terminal is given back: under the
// trap's line, which stays where it was.
TEST_F(FirstSteps, TheHintStandsUnderTheTrapsLineOnTheTerminal) {
  PtySession run(program_options({"./sales"}));
  ASSERT_TRUE(run.wait_exit());
  EXPECT_EQ(run.exit_code(), 1);
  EXPECT_EQ(trimmed(run.row_text(1)), "Invalid file name -- Program aborted");
  EXPECT_EQ(trimmed(run.row_text(2)), std::string(texts::hint_without_dot_slash) + "dbfpeek sales");
}

// The name typed at the prompt gets the hint too.
TEST_F(FirstSteps, ANameTypedAtThePromptGetsTheHint) {
  const Finished f = run({}, "cities_utf8\r");
  EXPECT_EQ(f.err, std::string(texts::hint_open_any_file) + "dbfpeek-open 'cities_utf8.dbf'\n");
  EXPECT_EQ(f.exit_code(), 1);
}

// A working directory 200 characters deep: the 129 characters of the name
// rules count what was typed, so a short name opens there.
TEST_F(FirstSteps, ANameOpensFromADeepWorkingDirectory) {
  std::string deep = dir.path().string();
  while (deep.size() < 200) {
    deep += "/" + std::string(40, 'd');
    ASSERT_EQ(::mkdir(deep.c_str(), 0755), 0);
  }
  ASSERT_EQ(::symlink((dir.path() / "SALES.DBF").c_str(), (deep + "/sales.dbf").c_str()), 0);
  ASSERT_EQ(::chdir(deep.c_str()), 0);
  const Finished f = run({"sales"}, "yn");
  EXPECT_EQ(f.exit_code(), 0) << f.out;
  EXPECT_EQ(f.out.rfind("SALES.DBF ", 0), 0u) << f.out;
  EXPECT_NE(f.out.find("NAME       John Smith"), std::string::npos) << f.out;
}

}  // namespace
}  // namespace dbfpeek::testing
