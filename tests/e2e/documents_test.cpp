// What the README and the manual show of the program is what it does: the
// screens `make run` shows on an 80x25 terminal, and the manual's example of
// keys given from a script.
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "services/files/texts.h"
#include "tests/harness/child_process.h"
#include "tests/harness/dbf_fixture.h"
#include "tests/harness/program_dir.h"
#include "tests/harness/pty_session.h"
#include "tests/harness/row_text.h"
#include "tests/harness/temp_dir.h"

namespace dbfpeek::testing {
namespace {

const std::string source_dir = DBFPEEK_SOURCE_DIR;

// The lines of the README's fenced block that begins with `first_line`.
std::vector<std::string> readme_block(const std::string& first_line) {
  std::istringstream in(read_file(source_dir + "/README.md"));
  std::vector<std::string> block;
  bool fenced = false;
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("```", 0) == 0) {
      if (fenced && !block.empty() && block.front() == first_line) return block;
      fenced = !fenced;
      block.clear();
    } else if (fenced) {
      block.push_back(line);
    }
  }
  return {};
}

// Every row of the screen, trailing blanks dropped, against the block and
// blank rows below it.
void expect_screen(const PtySession& run, const std::vector<std::string>& block,
                   const std::string& what) {
  ASSERT_FALSE(block.empty()) << what << ": not found in README.md";
  for (int line = 1; line <= run.rows(); ++line) {
    const size_t index = static_cast<size_t>(line - 1);
    const std::string expected = index < block.size() ? block[index] : "";
    EXPECT_EQ(trimmed(run.row_text(line)), expected) << what << ", line " << line;
  }
}

class Documents : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(::chdir(source_dir.c_str()), 0); }
  void TearDown() override { ASSERT_EQ(::chdir("/"), 0); }
};

// `make run` is `build/dbfpeek examples/SALES.DBF` in the source tree.
TEST_F(Documents, ReadmeScreensAreWhatMakeRunShows) {
  PtySession run(program_options({"examples/SALES.DBF"}));
  ASSERT_TRUE(run.wait_for_text(texts::list_records_prompt));
  expect_screen(run, readme_block("EXAMPLES/SALES.DBF                     DBF Version  3"),
                "the first screen");
  run.send("y");
  ASSERT_TRUE(run.wait_for_text("Continue"));
  expect_screen(run, readme_block("Record Number  1                       Total  25"), "record 1");
  run.send("n");
  ASSERT_TRUE(run.wait_exit());
  EXPECT_EQ(run.exit_code(), 0);
}

// The manual: at the single-key prompts Ctrl+C and Ctrl+Z are keys like any
// other: they end the program normally at the questions and show the next
// page at a pause; neither becomes a signal.
TEST_F(Documents, ManualCtrlCAndCtrlZAreKeysAtSingleKeyPrompts) {
  struct Case {
    const char* what;
    std::string before;  // the keys that reach the prompt
    std::string_view prompt;
    std::string key;
  };
  const Case cases[] = {
      {"Ctrl+C at List records", "", texts::list_records_prompt, "\x03"},
      {"Ctrl+Z at List records", "", texts::list_records_prompt, "\x1a"},
      {"Ctrl+C at Continue", "y", "Continue", "\x03"},
      {"Ctrl+Z at Continue", "y", "Continue", "\x1a"},
  };
  for (const Case& c : cases) {
    PtySession run(program_options({"examples/SALES.DBF"}));
    ASSERT_TRUE(run.wait_for_text(texts::list_records_prompt)) << c.what;
    run.send(c.before);
    ASSERT_TRUE(run.wait_for_text(c.prompt)) << c.what;
    run.send(c.key);
    ASSERT_TRUE(run.wait_exit()) << c.what;
    EXPECT_EQ(run.exit_signal(), 0) << c.what;
    EXPECT_EQ(run.exit_code(), 0) << c.what;
  }

  // At the page pause they show the next page: the structure report of a
  // table of 15 fields pauses after field 14.
  TempDir dir;
  TableSpec wide;
  for (int i = 1; i <= 15; ++i) wide.fields.push_back({"F" + std::to_string(i), 'C', 1});
  wide.records = {" " + std::string(15, 'x')};
  const std::string table = dir.write("WIDE.DBF", build_table(wide));
  for (const char* key : {"\x03", "\x1a"}) {
    PtySession run(program_options({table}));
    ASSERT_TRUE(run.wait_for_text(texts::press_any_key)) << int(key[0]);
    run.send(key);
    ASSERT_TRUE(run.wait_for_text(texts::list_records_prompt)) << int(key[0]);
    run.send("n");
    ASSERT_TRUE(run.wait_exit()) << int(key[0]);
    EXPECT_EQ(run.exit_code(), 0) << int(key[0]);
  }
}

// The numbers of the record screens in a stream of the program's output.
std::vector<int> record_numbers(const std::string& out) {
  static const std::string heading = "Record Number";
  std::vector<int> numbers;
  for (size_t at = out.find(heading); at != std::string::npos; at = out.find(heading, at + 1)) {
    size_t digits = out.find_first_not_of(' ', at + heading.size());
    if (digits == std::string::npos || out[digits] < '0' || out[digits] > '9') continue;
    numbers.push_back(std::stoi(out.substr(digits)));
  }
  return numbers;
}

// The manual: `printf 'yg5\rn' | dbfpeek sales` lists record 1, goes to
// record 5 and stops; a LF does not end the typed number, so the input ends
// while the line is still typed.
TEST_F(Documents, ManualScriptedKeysEndAnswersWithCarriageReturn) {
  struct Case {
    const char* keys;
    std::vector<int> records;
    int exit_status;
  };
  const Case cases[] = {
      {"yg5\rn", {1, 5}, 0},
      {"yg5\nn", {1}, 1},
  };
  for (const Case& c : cases) {
    const TempDir streams;
    const Finished run = run_piped(streams, {"examples/sales"}, c.keys, KeysFrom::pipe);
    EXPECT_EQ(record_numbers(run.out), c.records) << c.keys;
    ASSERT_TRUE(WIFEXITED(run.wait_status)) << c.keys;
    EXPECT_EQ(run.exit_code(), c.exit_status) << c.keys;
  }
}

// The manual: a file whose name the rules refuse is opened through a
// symbolic link with a short name.
TEST_F(Documents, ManualLinkOpensAFileWhoseNameIsRefused) {
  TempDir dir;
  dir.write("Sales report 2024.dbf", read_file(source_dir + "/examples/SALES.DBF"));
  ASSERT_EQ(::chdir(dir.path().c_str()), 0);
  const Finished refused = run_piped(dir, {"Sales report 2024.dbf"}, "yn", KeysFrom::pipe);
  EXPECT_NE(refused.out.find("Unrecoverable error  64  -- Program aborted"), std::string::npos)
      << refused.out;
  EXPECT_EQ(refused.exit_code(), 1);

  ASSERT_EQ(::symlink("Sales report 2024.dbf", dir.path("sales24.dbf").c_str()), 0);
  const Finished linked = run_piped(dir, {"sales24"}, "yn", KeysFrom::pipe);
  EXPECT_EQ(record_numbers(linked.out), std::vector<int>{1});
  EXPECT_NE(linked.out.find("SALES24.DBF"), std::string::npos);
  EXPECT_EQ(linked.exit_code(), 0);
}

}  // namespace
}  // namespace dbfpeek::testing
