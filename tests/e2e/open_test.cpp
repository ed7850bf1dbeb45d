// dbfpeek-open, the real program with the real dbfpeek beside it: a table
// under any name shows what dbfpeek shows of a short copy of it, every end
// leaves the temporary directory empty, and a bad path stops before dbfpeek.
#include <dirent.h>
#include <limits.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/harness/dbf_fixture.h"
#include "tests/harness/pty_session.h"
#include "tests/harness/temp_dir.h"

namespace dbfpeek::testing {
namespace {

constexpr int wait_ms = 20000;

// A table whose first record names the case, so that each case shows its own.
std::string table_for(const std::string& what) {
  TableSpec t = sales();
  t.records[0] = sales_record(what.substr(0, 30), " 12.50", 'T');
  return build_table(t);
}

// One step of a run: wait for the text on the screen, then type the key.
struct Step {
  std::string wait_text;
  std::string key;
};
const std::vector<Step> report_and_record = {{"List records (Y/N)?", "y"},
                                             {"Continue (Y(es)", "n"}};

// What a run showed: every byte written to the pty, the screen after each
// step and at the end, and how it ended.
struct Shown {
  std::string raw;
  std::vector<std::string> screens;
  int code = 0;
  int signal = 0;
};

std::vector<std::string> entries(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir)) names.push_back(e.path().string());
  return names;
}

// Runs argv in `cwd` with TMPDIR=`tmpdir` under an 80x25 pty.
Shown run_screens(const std::vector<std::string>& argv, const std::string& cwd,
                  const std::string& tmpdir, const std::vector<Step>& steps) {
  EXPECT_EQ(::chdir(cwd.c_str()), 0);
  PtyOptions o;
  o.argv = argv;
  o.env = {"TMPDIR=" + tmpdir};
  PtySession run(o);
  Shown shown;
  for (const Step& step : steps) {
    EXPECT_TRUE(run.wait_for_text(step.wait_text, wait_ms)) << step.wait_text;
    shown.screens.push_back(run.screen_text());
    run.send(step.key);
  }
  EXPECT_TRUE(run.wait_exit(wait_ms));
  shown.screens.push_back(run.screen_text());
  shown.raw = run.raw_output();
  shown.code = run.exit_code();
  shown.signal = run.exit_signal();
  EXPECT_EQ(::chdir("/"), 0);
  return shown;
}

// The same with standard input from `keys` and standard output to a file:
// the stream bytes.
Shown run_stream(const std::vector<std::string>& argv, const std::string& cwd,
                 const std::string& tmpdir, const TempDir& scratch) {
  const std::string keys = scratch.write("keys", "yyyn");
  const std::string out = scratch.path("out");
  EXPECT_EQ(::chdir(cwd.c_str()), 0);
  PtyOptions o;
  o.argv = argv;
  o.env = {"TMPDIR=" + tmpdir};
  o.stdin_path = keys;
  o.stdout_path = out;
  PtySession run(o);
  EXPECT_TRUE(run.wait_exit(wait_ms));
  EXPECT_EQ(::chdir("/"), 0);
  return {read_file(out), {}, run.exit_code(), run.exit_signal()};
}

struct NameCase {
  const char* what;
  std::string directory;              // under the test's directory; may be long
  std::vector<std::string> siblings;  // other files in that directory
  std::string name;
  std::string short_name;  // what dbfpeek is given, written out by hand
  bool relative;           // the path given relative to the working directory
  std::string content;     // the table; empty: one of its own
  int status;
};

std::string long_directory() {
  std::string dir;
  for (int i = 0; i < 8; ++i) dir += "a-rather-long-directory-name-" + std::to_string(i) + "/";
  return dir;
}

TEST(OpenAnyName, ShowsWhatDbfpeekShowsOfAShortCopy) {
  const std::vector<NameCase> cases = {
      {"blanks", "", {}, "Sales report 2024.dbf", "SALESREP.DBF", true, "", 0},
      {"40 characters",
       "",
       {},
       "ne_110m_admin_0_countries_lakes_2024.dbf",
       "NE_110M_.DBF",
       false,
       "",
       0},
      {"several periods", "", {}, "export.2024.01.final.dbf", "EXPORT20.DBF", true, "", 0},
      {"UTF-8",
       "",
       {},
       "Kunden\xc3\xbc"
       "bersicht \xc3\x98.dbf",
       "KUNDEN_B.DBF",
       false,
       "",
       0},
      {"Latin-1 bytes", "", {}, "caf\xe9 cr\xe8me.dbf", "CAF_CR_M.DBF", true, "", 0},
      {"long absolute path", long_directory(), {}, "orders.dbf", "ORDERS.DBF", false, "", 0},
      {"first of one form",
       "",
       {"Sales report 2025.dbf"},
       "Sales report 2024.dbf",
       "SALESR~1.DBF",
       false,
       "",
       0},
      {"second of one form",
       "",
       {"Sales report 2024.dbf"},
       "Sales report 2025.dbf",
       "SALESR~2.DBF",
       true,
       "",
       0},
      {"no extension", "", {}, "customerlist", "CUSTOMER.", true, "", 0},
      {"not a table", "", {}, "broken table.dbf", "BROKENTA.DBF", true, "no table here", 1},
  };
  for (const NameCase& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir files, copies, tmp, scratch;
    const std::string dir = files.path(c.directory);
    std::filesystem::create_directories(dir);
    const std::string table = c.content.empty() ? table_for(c.what) : c.content;
    for (const std::string& sibling : c.siblings)
      files.write(c.directory + sibling, table_for(sibling));
    files.write(c.directory + c.name, table);
    copies.write(c.short_name, table);
    const std::string path = c.relative ? c.name : dir + c.name;
    ASSERT_EQ(path[0] == '/', !c.relative);
    if (!c.directory.empty()) {
      ASSERT_GT(path.size(), 250u);
    }

    const std::vector<Step> steps = c.status == 0 ? report_and_record : std::vector<Step>{};
    const Shown opened = run_screens({DBFPEEK_OPEN_BINARY, path}, dir, tmp.path(), steps);
    const Shown copy =
        run_screens({DBFPEEK_BINARY, c.short_name}, copies.path(), tmp.path(), steps);
    EXPECT_EQ(opened.screens, copy.screens);
    EXPECT_EQ(opened.raw, copy.raw);
    EXPECT_EQ(opened.code, c.status);
    EXPECT_EQ(copy.code, c.status);
    if (c.status == 0) {
      EXPECT_NE(copy.screens.front().find(c.short_name), std::string::npos);
    }

    const Shown opened_stream = run_stream({DBFPEEK_OPEN_BINARY, path}, dir, tmp.path(), scratch);
    const Shown copy_stream =
        run_stream({DBFPEEK_BINARY, c.short_name}, copies.path(), tmp.path(), scratch);
    EXPECT_EQ(opened_stream.raw, copy_stream.raw);
    EXPECT_EQ(opened_stream.code, copy_stream.code);
    EXPECT_FALSE(copy_stream.raw.empty());
    EXPECT_TRUE(entries(tmp.path()).empty());
  }
}

// How a run is ended once its first screen is up.
enum class Ending { keys, terminate, hang_up, interrupt_line };

struct EndCase {
  const char* what;
  Ending ending;
  std::string content;  // empty: a good table
};

// Ends the run in `run` as the case says and reports how it ended.
void end_run(PtySession& run, const EndCase& c) {
  switch (c.ending) {
    case Ending::keys:
      run.send(c.content.empty() ? "n" : "");
      break;
    case Ending::terminate:
      run.signal(SIGTERM);
      break;
    case Ending::hang_up:
      run.hang_up();
      break;
    case Ending::interrupt_line:
      // SIGINT from outside while a record number is typed: the break, then
      // its "Hit any key", answered.
      run.send("y");
      ASSERT_TRUE(run.wait_for_text("Continue (Y(es)", wait_ms));
      run.send("g");
      ASSERT_TRUE(run.wait_for_text("Record Number? ", wait_ms));
      run.signal(SIGINT);
      ASSERT_TRUE(run.wait_for_text("Hit any key", wait_ms));
      // The pause discards keys typed too early: type until the end.
      for (int i = 0; i < 100 && !run.wait_exit(200); ++i) run.send("x");
      break;
  }
}

TEST(OpenAnyName, EveryEndLeavesNoTemporaryDirectory) {
  const std::vector<EndCase> cases = {
      {"normal end", Ending::keys, ""},
      {"error", Ending::keys, "no table here"},
      {"SIGTERM", Ending::terminate, ""},
      {"SIGHUP from the terminal's hang-up", Ending::hang_up, ""},
      {"SIGINT, the break", Ending::interrupt_line, ""},
  };
  for (const EndCase& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir files, copies, tmp;
    const std::string table = c.content.empty() ? table_for(c.what) : c.content;
    const std::string path = files.write("Sales report 2024.dbf", table);
    copies.write("SALESREP.DBF", table);
    const std::string first_text = c.content.empty() ? "List records (Y/N)?" : "Program aborted";

    int ends[2][2] = {};
    for (const bool through_open : {true, false}) {
      ASSERT_EQ(::chdir(through_open ? "/" : copies.path().c_str()), 0);
      PtyOptions o;
      o.argv = through_open ? std::vector<std::string>{DBFPEEK_OPEN_BINARY, path}
                            : std::vector<std::string>{DBFPEEK_BINARY, "SALESREP.DBF"};
      o.env = {"TMPDIR=" + tmp.path().string()};
      PtySession run(o);
      ASSERT_TRUE(run.wait_for_text(first_text, wait_ms));
      if (through_open && c.content.empty()) {
        // While dbfpeek runs: one private directory holding only the link.
        const std::vector<std::string> made = entries(tmp.path());
        ASSERT_EQ(made.size(), 1u);
        struct stat st {};
        ASSERT_EQ(::lstat(made[0].c_str(), &st), 0);
        EXPECT_TRUE(S_ISDIR(st.st_mode));
        EXPECT_EQ(st.st_mode & 07777, 0700u);
        const std::vector<std::string> inside = entries(made[0]);
        ASSERT_EQ(inside.size(), 1u);
        EXPECT_EQ(std::filesystem::path(inside[0]).filename(), "SALESREP.DBF");
        // dbfpeek, its one child, in its process group on its terminal.
        const std::string self = std::to_string(run.pid());
        const pid_t dbfpeek =
            std::atoi(read_file("/proc/" + self + "/task/" + self + "/children").c_str());
        ASSERT_GT(dbfpeek, 0);
        // The link names the descriptor of the checked table that dbfpeek
        // holds, from dbfpeek's side.
        const std::string link = std::filesystem::read_symlink(inside[0]);
        ASSERT_EQ(link.rfind("/proc/self/fd/", 0), 0u) << link;
        EXPECT_EQ(std::filesystem::read_symlink("/proc/" + std::to_string(dbfpeek) + "/fd/" +
                                                link.substr(link.rfind('/') + 1)),
                  std::filesystem::canonical(path));
        EXPECT_EQ(::getpgid(dbfpeek), ::getpgid(run.pid()));
        for (const char* fd : {"/fd/0", "/fd/1", "/fd/2"}) {
          EXPECT_EQ(std::filesystem::read_symlink("/proc/" + std::to_string(dbfpeek) + fd),
                    std::filesystem::read_symlink("/proc/" + self + fd));
        }
        EXPECT_EQ(std::filesystem::read_symlink("/proc/" + std::to_string(dbfpeek) + "/cwd"),
                  made[0]);
      }
      end_run(run, c);
      ASSERT_TRUE(run.wait_exit(wait_ms));
      ends[through_open][0] = run.exit_code();
      ends[through_open][1] = run.exit_signal();
      if (c.ending != Ending::hang_up) expect_settings_restored(run, c.what);
      ASSERT_EQ(::chdir("/"), 0);
    }
    EXPECT_EQ(ends[1][0], ends[0][0]);
    EXPECT_EQ(ends[1][1], ends[0][1]);
    EXPECT_TRUE(entries(tmp.path()).empty());
  }
}

// --hold, as the desktop entry runs it: at the end the last screen stays,
// under a question, until Enter; the private directory is already gone
// then. A bad path is held too, so that its message can be read.
TEST(OpenAnyName, HoldKeepsTheLastScreenUntilEnter) {
  TempDir files, tmp;
  const std::string path = files.write("Sales report 2024.dbf", table_for("held"));
  const struct {
    std::string path;
    std::vector<Step> steps;
    std::string last_line;
    int status;
  } cases[] = {
      {path, {{"List records (Y/N)?", "n"}}, "List records (Y/N)?", 0},
      {path, report_and_record, "Continue (Y(es)/N(o)/G(o) To Record Num)?", 0},
      {files.path("missing.dbf"), {}, "No such file or directory", 2},
  };
  for (const auto& c : cases) {
    ASSERT_EQ(::chdir("/"), 0);
    PtyOptions o;
    o.argv = {DBFPEEK_OPEN_BINARY, "--hold", c.path};
    o.env = {"TMPDIR=" + tmp.path().string()};
    PtySession run(o);
    for (const Step& step : c.steps) {
      ASSERT_TRUE(run.wait_for_text(step.wait_text, wait_ms)) << run.screen_text();
      run.send(step.key);
    }
    ASSERT_TRUE(run.wait_for_text("dbfpeek-open: press Enter to close", wait_ms))
        << run.screen_text();
    EXPECT_FALSE(run.exited());
    EXPECT_TRUE(entries(tmp.path()).empty());
    int prompt = 0;
    for (int line = 1; line <= run.rows() && prompt == 0; ++line) {
      if (run.row_text(line).find("press Enter") != std::string::npos) prompt = line;
    }
    ASSERT_GT(prompt, 1) << run.screen_text();
    EXPECT_NE(run.row_text(prompt - 1).find(c.last_line), std::string::npos) << run.screen_text();
    run.send("\r");
    ASSERT_TRUE(run.wait_exit(wait_ms));
    EXPECT_EQ(run.exit_code(), c.status) << run.screen_text();
  }
}

// dbfpeek-open copied beside a stand-in for dbfpeek that records being started.
class BesideStandIn : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::copy_file(DBFPEEK_OPEN_BINARY, bin.path("dbfpeek-open"));
    bin.write("dbfpeek", "#!/bin/sh\necho started >" + bin.path("started") + "\n");
    ASSERT_EQ(::chmod(bin.path("dbfpeek").c_str(), 0755), 0);
  }
  // Runs the copy on `path`: its standard error is the pty, its output a file.
  std::string run_open(const std::string& path, int& status) {
    PtyOptions o;
    o.argv = {bin.path("dbfpeek-open"), path};
    o.env = {"TMPDIR=" + tmp.path().string()};
    o.stdout_path = files.path("stdout");
    PtySession run(o);
    EXPECT_TRUE(run.wait_exit(wait_ms));
    status = run.exit_code();
    EXPECT_EQ(read_file(files.path("stdout")), "");
    return run.raw_output();
  }
  TempDir bin, files, tmp;
};

// A file that may not be read; for root, whom no mode bit stops, a sysctl
// file that may only be written.
std::string unreadable_file(const TempDir& files) {
  if (::geteuid() != 0) {
    const std::string path = files.write("locked.dbf", "x");
    EXPECT_EQ(::chmod(path.c_str(), 0), 0);
    return path;
  }
  for (const char* path : {"/proc/sys/vm/compact_memory", "/proc/sys/vm/drop_caches"}) {
    struct stat st {};
    if (::stat(path, &st) == 0 && S_ISREG(st.st_mode) && ::access(path, R_OK) != 0) return path;
  }
  return "";
}

TEST_F(BesideStandIn, BadPathsGiveOneLineAndStatus2WithoutStartingDbfpeek) {
  files.directory("a directory");
  const std::string fifo = files.path("pipe.dbf");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  struct Bad {
    std::string path;
    const char* reason;
  };
  std::vector<Bad> cases = {
      {files.path("missing.dbf"), "No such file or directory"},
      {files.path("a directory"), "is a directory"},
      {fifo, "is not a regular file"},
      {files.path("missing dir/x.dbf"), "No such file or directory"},
      {files.path("a\nb.dbf"), "No such file or directory"},
  };
  const std::string unreadable = unreadable_file(files);
  if (!unreadable.empty()) cases.push_back({unreadable, "Permission denied"});
  for (const Bad& c : cases) {
    int status = 0;
    const std::string err = run_open(c.path, status);
    std::string shown = c.path;
    if (const size_t nl = shown.find('\n'); nl != std::string::npos) shown.replace(nl, 1, "\\012");
    EXPECT_EQ(err, "dbfpeek-open: " + shown + ": " + c.reason + "\r\n") << c.path;
    EXPECT_EQ(status, 2) << c.path;
    EXPECT_FALSE(bin.exists("started")) << c.path;
  }
  EXPECT_TRUE(entries(tmp.path()).empty());
  EXPECT_FALSE(unreadable.empty()) << "no unreadable file to try";
  // The stand-in does record a start: a good path starts it.
  int status = 0;
  run_open(files.write("good table.dbf", table_for("good")), status);
  EXPECT_EQ(status, 0);
  EXPECT_TRUE(bin.exists("started"));
  EXPECT_TRUE(entries(tmp.path()).empty());
}

}  // namespace
}  // namespace dbfpeek::testing
