// Faults of a running process, on the real program: standard output that
// refuses every write, the table changing under the program between two keys,
// tight limits on descriptors and memory, a terminal that never answers the
// cursor position query, floods of signals while printing, and ending signals
// at random moments. Whatever happens, the program ends as it should (or goes
// on), never crashes, and gives the terminal back.
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/harness/child_process.h"
#include "tests/harness/dbf_fixture.h"
#include "tests/harness/host_faults.h"
#include "tests/harness/program_dir.h"
#include "tests/harness/pty_session.h"
#include "tests/harness/row_text.h"
#include "tests/harness/sanitizer.h"
#include "tests/harness/temp_dir.h"

namespace dbfpeek::testing {
namespace {

constexpr int generous_ms = 20000;

class Faults : public ProgramInDir {
 protected:
  void SetUp() override {
    dir.write("SALES.DBF", build_table(sales()));
    ProgramInDir::SetUp();
  }
  static PtyOptions options(std::vector<std::string> args) {
    PtyOptions o = program_options(std::move(args));
    o.default_timeout_ms = generous_ms;
    return o;
  }
  // The program started through prlimit with one resource limit.
  PtyOptions limited(const std::string& limit, std::vector<std::string> args) {
    PtyOptions o = options(std::move(args));
    o.argv.insert(o.argv.begin(), {"/usr/bin/prlimit", limit});
    return o;
  }
  int open_in(const std::string& name) {
    const int fd = ::open((dir.path() / name).c_str(), O_RDONLY);
    EXPECT_GE(fd, 0);
    return fd;
  }
};

// --- Standard output that refuses the bytes ---------------------------------

TEST_F(Faults, StandardOutputRefusingEveryWriteDoesNotStopTheRun) {
  // The keys take the run through the report and a record to the record
  // number prompt, where the input ends: 62 and the trap, status 1. The same
  // status with every write refused shows that the program went on through
  // the whole script.
  dir.write("keys", "yg");
  const int to_file = ::open((dir.path() / "out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  const int keys = open_in("keys");
  const int calm = run_with_descriptors({"sales"}, keys, to_file, generous_ms);
  ::close(to_file);
  ::close(keys);
  ASSERT_TRUE(WIFEXITED(calm));
  EXPECT_EQ(WEXITSTATUS(calm), 1);
  EXPECT_NE(read_file((dir.path() / "out").string()).find("Record Number? Unrecoverable error  62"),
            std::string::npos);

  struct Case {
    const char* what;
    int out_fd;
  };
  int no_reader[2];
  ASSERT_EQ(::pipe(no_reader), 0);
  ::close(no_reader[0]);  // writes get EPIPE (and SIGPIPE, which the program ignores)
  const int full = ::open("/dev/full", O_WRONLY);
  ASSERT_GE(full, 0);
  for (const Case& c : {Case{"/dev/full", full}, Case{"a pipe without a reader", no_reader[1]}}) {
    const int in = open_in("keys");
    const int status = run_with_descriptors({"sales"}, in, c.out_fd, generous_ms);
    ::close(in);
    ASSERT_NE(status, -1) << c.what << ": did not end";
    ASSERT_TRUE(WIFEXITED(status)) << c.what << ": ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 1) << c.what;
  }
  ::close(full);
  ::close(no_reader[1]);
}

TEST_F(Faults, KeysFromTheTerminalWhileStandardOutputRefusesWrites) {
  // Nothing can be seen, so the keys are typed ahead: the report's question,
  // G to record 2, and N there. The run ends normally.
  for (const char* out : {"/dev/full"}) {
    PtyOptions o = options({"sales"});
    o.stdout_path = out;
    PtySession run(o);
    ASSERT_TRUE(wait_for_raw_mode(run));
    run.send("yg2\rn");
    ASSERT_TRUE(run.wait_exit()) << out;
    EXPECT_EQ(run.exit_code(), 0) << out;
    expect_settings_restored(run, out);
  }
}

// A table whose report and records take several pages: 60 fields, 30
// records (or as many as asked for).
std::string long_table(int records = 30) {
  TableSpec t;
  for (int i = 0; i < 60; ++i) t.fields.push_back({"FIELD" + std::to_string(i), 'C', 12});
  for (int r = 0; r < records; ++r) {
    std::string record = " ";
    for (int i = 0; i < 60; ++i) {
      std::string value = "r" + std::to_string(r) + "f" + std::to_string(i);
      value.resize(12, ' ');
      record += value;
    }
    t.records.push_back(record);
  }
  return build_table(t);
}

// Pages through the report, shows records 1 and 2, goes to record 29 and
// pages to its end, where the question waits.
constexpr const char* long_keys = "   y  y  g29\r  ";

// Keys typed before the program has put the terminal in raw mode would be
// cooked by the terminal (a typed CR arriving as LF): the keys wait for raw
// mode.
void wait_until_raw(PtySession& run) {
  ASSERT_TRUE(wait_for_raw_mode(run));
}

// --- Host faults injected by a preload ---------------------------------------

// A FIFO in `dir` whose reading end the test holds: opened by the program as
// its standard output, it reads as a pipe.
class FifoReader {
 public:
  explicit FifoReader(const std::filesystem::path& path) : path_(path.string()) {
    EXPECT_EQ(::mkfifo(path_.c_str(), 0600), 0);
    fd_ = ::open(path_.c_str(), O_RDONLY | O_NONBLOCK);
    EXPECT_GE(fd_, 0);
  }
  ~FifoReader() { ::close(fd_); }
  const std::string& path() const { return path_; }
  // Everything the program writes, until it closes the FIFO (the program
  // writes something; before its first bytes the FIFO may have no writer
  // yet, which also reads as the end). Pumps the run meanwhile.
  std::string read_to_end(PtySession& run) {
    std::string all;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(generous_ms);
    while (std::chrono::steady_clock::now() < deadline) {
      char buffer[65536];
      const ssize_t n = ::read(fd_, buffer, sizeof buffer);
      if (n > 0) {
        all.append(buffer, static_cast<size_t>(n));
      } else if (n == 0 && !all.empty()) {
        break;
      } else {
        run.pump(10);
      }
    }
    return all;
  }

 private:
  std::string path_;
  int fd_ = -1;
};

TEST_F(Faults, NonBlockingPipeLosesNoOutput) {
  // Standard output a pipe left non-blocking, and full half of the time:
  // every byte still arrives, in order. Every record of a long table is
  // listed, far more than a pipe holds.
  dir.write("LONG.DBF", long_table(100));
  dir.write("keys", std::string(400, 'y'));
  PtyOptions calm = options({"long"});
  calm.stdin_path = (dir.path() / "keys").string();
  calm.stdout_path = (dir.path() / "calm").string();
  PtySession first(calm);
  ASSERT_TRUE(first.wait_exit());
  const std::string expected = read_file(calm.stdout_path);
  ASSERT_GT(expected.size(), 65536u);

  FifoReader pipe(dir.path() / "pipe");
  PtyOptions o = with_fault(calm, "nonblocking");
  o.stdout_path = pipe.path();
  PtySession run(o);
  const std::string arrived = pipe.read_to_end(run);
  ASSERT_TRUE(run.wait_exit());
  EXPECT_EQ(run.exit_code(), first.exit_code());
  EXPECT_EQ(arrived.size(), expected.size());
  EXPECT_TRUE(arrived == expected);
}

TEST_F(Faults, NonBlockingTerminalShowsEveryScreenAndIsGivenBack) {
  auto last_screen = [&](const std::string& fault) {
    PtyOptions o = options({"sales"});
    if (!fault.empty()) o = with_fault(o, fault);
    PtySession run(o);
    wait_until_raw(run);
    run.send("yy");
    EXPECT_TRUE(run.wait_for_text("Record Number  2 ")) << run.screen_text();
    EXPECT_TRUE(run.wait_for_text("Continue")) << run.screen_text();
    run.pump(100);
    const std::string screen = run.screen_text();
    run.send("n");
    EXPECT_TRUE(run.wait_exit());
    EXPECT_EQ(run.exit_code(), 0);
    EXPECT_TRUE(run.cursor_visible()) << fault;
    expect_settings_restored(run, fault);
    return screen;
  };
  EXPECT_EQ(last_screen("nonblocking"), last_screen(""));
}

TEST_F(Faults, ShortReadsOfTheTableReadTheWholeTable) {
  dir.write("keys", "yyn");
  auto output = [&](const std::string& fault) {
    PtyOptions o = options({"sales"});
    if (!fault.empty()) o = with_fault(o, fault);
    o.stdin_path = (dir.path() / "keys").string();
    o.stdout_path = (dir.path() / ("out" + fault)).string();
    PtySession run(o);
    EXPECT_TRUE(run.wait_exit());
    EXPECT_EQ(run.exit_code(), 0) << fault;
    return read_file(o.stdout_path);
  };
  const std::string calm = output("");
  EXPECT_NE(calm.find("NAME       Mary Major"), std::string::npos) << calm;
  EXPECT_EQ(output("short_reads"), calm);
}

TEST_F(Faults, SignalRightAfterTheFirstChangeOfTheSettingsGivesThemBack) {
  // The first change is raw mode when the keys come from the terminal, and
  // the quiet settings of the position question when they come from a file
  // (a name that cannot be opened: its line comes before any clear, so the
  // position is asked).
  dir.write("keys", "n");
  for (const bool keys_from_file : {false, true}) {
    PtyOptions o = with_fault(options({keys_from_file ? "missing" : "sales"}), "raise_after_raw");
    if (keys_from_file) o.stdin_path = (dir.path() / "keys").string();
    PtySession run(o);
    ASSERT_TRUE(run.wait_exit());
    EXPECT_EQ(run.exit_signal(), SIGTERM) << keys_from_file;
    expect_settings_restored(run, keys_from_file ? "keys from a file" : "keys on the terminal");
  }
}

TEST_F(Faults, StackOverflowGivesTheTerminalBack) {
  // The handler of the fault has a stack of its own to run on.
  PtyOptions o = with_fault(options({"sales"}), "overflow_stack");
  o.env.back() = "ASAN_OPTIONS=verify_asan_link_order=0:detect_leaks=0:handle_segv=0";
  PtySession run(o);
  ASSERT_TRUE(run.wait_exit());
  EXPECT_EQ(run.exit_signal(), SIGSEGV);
  EXPECT_TRUE(run.cursor_visible());
  expect_settings_restored(run);
}

TEST_F(Faults, SignalWhileTheScreenIsGivenBackWaitsForTheRestore) {
  // The run ends normally; SIGTERM arrives while the bytes that give the
  // screen back are being written. They still go out, and the signal then
  // ends the process.
  PtySession run(with_fault(options({"sales"}), "raise_in_restore"));
  ASSERT_TRUE(run.wait_for_text("List records (Y/N)?"));
  EXPECT_FALSE(run.cursor_visible());
  run.send("n");
  ASSERT_TRUE(run.wait_exit());
  EXPECT_EQ(run.exit_signal(), SIGTERM);
  EXPECT_TRUE(run.cursor_visible());
  expect_settings_restored(run);
}

// --- The table changing between two keys ------------------------------------

class TableChanges : public Faults {
 protected:
  // Starts on the report and waits for its question.
  void start(PtySession& run) { ASSERT_TRUE(run.wait_for_text("List records (Y/N)?")); }
  // Types the keys and waits for the screen of record n and its question.
  void show_record(PtySession& run, const std::string& keys, int n) {
    const std::string heading = "Record Number  " + std::to_string(n) + " ";
    const size_t before = run.raw_output().size();
    run.send(keys);
    ASSERT_TRUE(run.wait_for([&] {
      return run.raw_output().size() > before && run.row_text(1).rfind(heading, 0) == 0 &&
             run.screen_text().find("Continue") != std::string::npos;
    })) << run.screen_text();
  }
  void end(PtySession& run) {
    run.send("n");
    ASSERT_TRUE(run.wait_exit());
    EXPECT_EQ(run.exit_code(), 0);
    expect_settings_restored(run);
  }
  std::string path() const { return (dir.path() / "SALES.DBF").string(); }
};

TEST_F(TableChanges, RewrittenInPlaceShowsTheNewBytes) {
  PtySession run(options({"sales"}));
  start(run);
  // The first record's name, overwritten where it stands.
  std::fstream f(path(), std::ios::in | std::ios::out | std::ios::binary);
  f.seekp(32 * 3 + 33 + 1);
  f << "Jane Doe  ";
  f.close();
  show_record(run, "y", 1);
  EXPECT_EQ(run.row_text(2), padded("NAME       Jane Doe"));
  end(run);
}

TEST_F(TableChanges, TruncatedShowsEmptyRecords) {
  PtySession run(options({"sales"}));
  start(run);
  show_record(run, "y", 1);
  EXPECT_EQ(run.row_text(2), padded("NAME       John Smith"));
  // Only the header and the field descriptors are left.
  std::filesystem::resize_file(path(), 32 * 3 + 33);
  show_record(run, "y", 2);
  EXPECT_EQ(run.row_text(1), padded("Record Number  2                       Total  3"));
  EXPECT_EQ(run.row_text(2), padded("NAME"));
  EXPECT_EQ(run.row_text(3), padded("AMOUNT"));
  // And nothing at all: even the deletion flag is gone.
  std::filesystem::resize_file(path(), 0);
  show_record(run, "g1\r", 1);
  EXPECT_EQ(run.row_text(2), padded("NAME"));
  end(run);
}

TEST_F(TableChanges, GrownShowsTheRecordsAddedSinceTheStart) {
  // The header promises five records; the file holds three when the program
  // starts and five when they are shown.
  TableSpec t = sales();
  t.record_count = 5;
  const std::string five = [&] {
    TableSpec all = t;
    all.records.push_back(sales_record("Late Comer", "  1.00", 'F'));
    all.records.push_back(sales_record("Last One", "  2.00", 'T'));
    return build_table(all);
  }();
  std::string three = build_table(t);
  three.pop_back();  // no end-of-file mark yet
  dir.write("SALES.DBF", three);
  PtySession run(options({"sales"}));
  start(run);
  show_record(run, "yg4\r", 4);
  EXPECT_EQ(run.row_text(2), padded("NAME"));  // not there yet
  dir.write("SALES.DBF", five);
  show_record(run, "g4\r", 4);
  EXPECT_EQ(run.row_text(1), padded("Record Number  4                       Total  5"));
  EXPECT_EQ(run.row_text(2), padded("NAME       Late Comer"));
  end(run);
}

TEST_F(TableChanges, ReplacedOrDeletedByNameGoesOnWithTheTableOpened) {
  // The program reads through the descriptor it opened: a new file put in the
  // table's place, or the name removed, changes nothing of what it reads.
  for (const bool replace : {true, false}) {
    dir.write("SALES.DBF", build_table(sales()));
    PtySession run(options({"sales"}));
    start(run);
    if (replace) {
      TableSpec other = sales();
      other.records = {sales_record("Other Table", "  0.00", 'F')};
      dir.write("NEW.DBF", build_table(other));
      std::filesystem::rename(dir.path() / "NEW.DBF", path());
    } else {
      std::filesystem::remove(path());
    }
    show_record(run, "y", 1);
    EXPECT_EQ(run.row_text(2), padded("NAME       John Smith")) << replace;
    show_record(run, "g2\r", 2);
    EXPECT_EQ(run.row_text(2), padded("NAME       Mary Major")) << replace;
    end(run);
  }
}

// --- Limits -----------------------------------------------------------------

TEST_F(Faults, FourDescriptorsAreEnoughOnTheTerminal) {
  if (address_sanitizer) GTEST_SKIP() << "the sanitizers' runtime needs descriptors of its own";
  // Standard input, output and error take three; the table takes the fourth.
  // The signal wake pipe does not fit; keys and signals still work.
  PtySession run(limited("--nofile=4", {"sales"}));
  ASSERT_TRUE(run.wait_for_text("List records (Y/N)?")) << run.screen_text();
  run.send("y");
  ASSERT_TRUE(run.wait_for_text("NAME       John Smith"));
  run.send("n");
  ASSERT_TRUE(run.wait_exit());
  EXPECT_EQ(run.exit_code(), 0);
  expect_settings_restored(run);
}

TEST_F(Faults, FourDescriptorsWithRedirectedOutputEndInTheTrapsLine) {
  if (address_sanitizer) GTEST_SKIP() << "the sanitizers' runtime needs descriptors of its own";
  // Output to a file with the keys on the terminal: the terminal is opened
  // for the screen and takes the fourth descriptor, so the table cannot be
  // opened. Running out of descriptors is the "File not found" of the check.
  PtyOptions o = limited("--nofile=4", {"sales"});
  o.stdout_path = (dir.path() / "out").string();
  PtySession run(o);
  ASSERT_TRUE(run.wait_exit());
  EXPECT_EQ(run.exit_code(), 1);
  EXPECT_EQ(read_file(o.stdout_path), "Invalid file name -- Program aborted\r\n");
  expect_settings_restored(run);
}

TEST_F(Faults, FiveDescriptorsOpenTheTableWithKeysAndOutputRedirected) {
  if (address_sanitizer) GTEST_SKIP() << "the sanitizers' runtime needs descriptors of its own";
  // No terminal is opened: standard input, output and error and the table
  // take four, and the program's own descriptors leave the table its one.
  dir.write("keys", "yn");
  PtyOptions o = limited("--nofile=5", {"sales"});
  o.stdin_path = (dir.path() / "keys").string();
  o.stdout_path = (dir.path() / "out").string();
  PtySession run(o);
  ASSERT_TRUE(run.wait_exit());
  EXPECT_EQ(run.exit_code(), 0);
  const std::string out = read_file(o.stdout_path);
  EXPECT_NE(out.find("NAME       John Smith"), std::string::npos) << out;
}

TEST_F(Faults, SixtyFourMegabytesOfAddressSpace) {
  if (address_sanitizer)
    GTEST_SKIP() << "the address sanitizer's shadow memory needs far more address space";
  // The widest records and the most fields a table can have.
  TableSpec t;
  for (int i = 0; i < 15; ++i) t.fields.push_back({"F" + std::to_string(i), 'C', 255});
  t.records = {" " + std::string(15 * 255, 'w'), " " + std::string(15 * 255, 'v')};
  dir.write("WIDE.DBF", build_table(t));
  PtySession run(limited("--as=67108864", {"wide"}));
  ASSERT_TRUE(run.wait_for_text("Press any key to continue....")) << run.screen_text();
  run.send(" ");
  ASSERT_TRUE(run.wait_for_text("List records (Y/N)?"));
  run.send("y");
  ASSERT_TRUE(run.wait_for_text("Record Number  1"));
  // Through the record's pages to its question, which N answers.
  for (int i = 0; i < 20 && !run.exited(); ++i) {
    run.send("n");
    run.wait_exit(300);
  }
  ASSERT_TRUE(run.wait_exit());
  EXPECT_EQ(run.exit_code(), 0);
  expect_settings_restored(run);
}

// --- A terminal that does not answer ----------------------------------------

TEST_F(Faults, TerminalThatNeverAnswersThePositionQuery) {
  // Output before the first clear asks where the cursor stands; without an
  // answer the trap's line is drawn at the terminal's cursor, under the
  // command, and the line the shell goes on at follows it.
  {
    PtyOptions o = options({"missing"});
    o.answer_cursor_query = false;
    o.before_start = "earlier output\r\n$ dbfpeek missing\r\n";
    PtySession run(o);
    ASSERT_TRUE(run.wait_exit());
    EXPECT_EQ(run.exit_code(), 1);
    EXPECT_EQ(run.row_text(1), padded("earlier output"));
    EXPECT_EQ(run.row_text(2), padded("$ dbfpeek missing"));
    EXPECT_EQ(run.row_text(3), padded("Invalid file name -- Program aborted"));
    EXPECT_EQ(run.cursor_line(), 4);
    EXPECT_EQ(run.cursor_column(), 1);
    EXPECT_EQ(first_unexpected_sequence(run.raw_output()), "");
    expect_settings_restored(run);
  }
  // A run whose first output is a clear never asks.
  {
    PtyOptions o = options({"sales"});
    o.answer_cursor_query = false;
    PtySession run(o);
    ASSERT_TRUE(run.wait_for_text("List records (Y/N)? "));
    run.send("n");
    ASSERT_TRUE(run.wait_exit());
    EXPECT_EQ(run.exit_code(), 0);
    EXPECT_EQ(run.raw_output().find("\x1b[6n"), std::string::npos);
    expect_settings_restored(run);
  }
  // An ending signal while the answer is waited for gives the settings back.
  for (int sig : {SIGTERM, SIGHUP, SIGQUIT}) {
    PtyOptions o = options({"missing"});
    o.answer_cursor_query = false;
    PtySession run(o);
    ASSERT_TRUE(run.wait_for_output("\x1b[6n"));
    run.signal(sig);
    ASSERT_TRUE(run.wait_exit());
    EXPECT_EQ(run.exit_signal(), sig);
    expect_settings_restored(run, strsignal(sig));
  }
}

// --- Signals ----------------------------------------------------------------

bool at_last_question(const PtySession& run) {
  const std::string screen = run.screen_text();
  return screen.find("Record Number  29 ") != std::string::npos &&
         screen.find("Continue") != std::string::npos;
}

TEST_F(Faults, ResizeAndContinueFloodsWhilePrinting) {
  dir.write("LONG.DBF", long_table());
  auto final_screen = [&](bool flood) {
    PtySession run(options({"long"}));
    wait_until_raw(run);
    std::string screen;
    std::mt19937 random(7);
    for (const char* k = long_keys; *k; ++k) {
      run.send(std::string(1, *k));
      if (flood) {
        for (int i = 0; i < 40; ++i) {
          run.signal(random() % 2 ? SIGWINCH : SIGCONT);
          run.pump(0);
        }
      }
    }
    EXPECT_TRUE(run.wait_for([&] { return at_last_question(run); })) << run.screen_text();
    if (flood) {
      // The last redraw asked for is done before the program sleeps again.
      for (int i = 0; i < 20; ++i) run.signal(SIGWINCH);
      const size_t before = run.raw_output().size();
      run.wait_for([&] { return run.raw_output().size() > before; }, 2000);
      run.pump(200);
    }
    screen = run.screen_text();
    run.send("n");
    EXPECT_TRUE(run.wait_exit());
    EXPECT_EQ(run.exit_code(), 0);
    expect_settings_restored(run);
    return screen;
  };
  const std::string calm = final_screen(false);
  EXPECT_EQ(final_screen(true), calm);
}

class RandomMoments : public Faults, public ::testing::WithParamInterface<int> {};

// The signal arrives once the program has written a number of bytes chosen
// from a fixed seed: anywhere from its first output (the position query,
// sent once the handlers are in place) to its last screen, where it waits. The keys are typed
// ahead, so the program runs on by itself to its last question and waits.
TEST_P(RandomMoments, TerminalRestoredEveryTime) {
  const int sig = GetParam();
  dir.write("LONG.DBF", long_table());
  size_t total = 0;
  {
    PtySession calm(options({"long"}));
    wait_until_raw(calm);
    calm.send(long_keys);
    ASSERT_TRUE(calm.wait_for([&] { return at_last_question(calm); }));
    total = calm.raw_output().size();
  }
  std::mt19937 random(static_cast<uint32_t>(sig) * 7919u);
  for (int i = 0; i < 100; ++i) {
    const size_t moment = 1 + random() % total;
    const std::string what =
        "run " + std::to_string(i) + ", after " + std::to_string(moment) + " bytes";
    PtySession run(options({"long"}));
    wait_until_raw(run);
    run.send(long_keys);
    // How much is written depends on how the typed-ahead keys meet the
    // screens (a screen passed over while keys wait is not drawn), so a run
    // can reach its last question with fewer bytes than the calm run wrote.
    ASSERT_TRUE(run.wait_for([&] {
      return run.raw_output().size() >= moment || at_last_question(run);
    })) << what
        << ": the output stopped at " << run.raw_output().size() << " bytes\n"
        << run.screen_text();
    run.signal(sig);
    if (sig == SIGTSTP) {
      // Stopped (or, in the test's orphaned process group, the stop is
      // dropped by the kernel): either way the settings are the start ones
      // while stopped, and the run goes on after SIGCONT.
      run.wait_for([&] { return process_state(run.pid()) == 'T'; }, 50);
      if (process_state(run.pid()) == 'T') expect_settings_restored(run, what);
      run.signal(SIGCONT);
      ASSERT_TRUE(run.wait_for([&] { return at_last_question(run); })) << what << "\n"
                                                                       << run.screen_text();
      run.send("n");
      ASSERT_TRUE(run.wait_exit()) << what;
      EXPECT_EQ(run.exit_code(), 0) << what;
    } else {
      ASSERT_TRUE(run.wait_exit()) << what;
      EXPECT_EQ(run.exit_signal(), sig) << what;
    }
    EXPECT_TRUE(run.cursor_visible()) << what;
    expect_settings_restored(run, what);
    if (HasFailure()) break;
  }
}

INSTANTIATE_TEST_SUITE_P(Signals, RandomMoments,
                         ::testing::Values(SIGTERM, SIGHUP, SIGQUIT, SIGTSTP, SIGTRAP, SIGRTMIN,
                                           SIGRTMIN + 5, SIGRTMAX),
                         [](const ::testing::TestParamInfo<int>& info) {
                           if (info.param == SIGRTMIN) return std::string("RTMIN");
                           if (info.param == SIGRTMAX) return std::string("RTMAX");
                           if (info.param > SIGRTMIN && info.param < SIGRTMAX) {
                             return "RTMINplus" + std::to_string(info.param - SIGRTMIN);
                           }
                           return std::string(sigabbrev_np(info.param));
                         });

}  // namespace
}  // namespace dbfpeek::testing
