// Faults of a running process, on the real program: standard descriptors
// closed at start, signals from outside and from the program's own faults,
// a file size limit on standard output, and a flood of typed-ahead input.
// Each run starts through sh, which closes descriptors or sets limits before
// it hands over to the program in the example's directory.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "tests/harness/pty_session.h"
#include "tests/harness/sanitizer.h"
#include "tests/harness/temp_dir.h"

namespace dbfpeek::testing {
namespace {

const std::string examples = std::string(DBFPEEK_SOURCE_DIR) + "/examples";

// The program with `args`, started by sh after `prelude` (limits) and with
// `redirections` (closed descriptors) applied to it.
PtyOptions through_shell(const std::string& prelude, const std::vector<std::string>& args,
                         const std::string& redirections = "") {
  PtyOptions o;
  std::string script = prelude + " cd \"$1\" && shift && exec \"$@\" " + redirections;
  o.argv = {"/bin/sh", "-c", script, "sh", examples, DBFPEEK_BINARY};
  o.argv.insert(o.argv.end(), args.begin(), args.end());
  // No core files from the signals that would write them; a sanitizer leaves
  // the faults to the program's own handlers.
  o.env = {
      "ASAN_OPTIONS=detect_leaks=0:handle_segv=0:handle_sigbus=0:handle_sigfpe=0:"
      "handle_sigill=0:handle_abort=0"};
  return o;
}

TEST(ClosedDescriptors, ClosedInputIsAnEmptyOne) {
  // Output into a file: the key wait meets the end of the input and the run
  // ends normally after the report.
  TempDir dir;
  PtyOptions o = through_shell("", {"sales"}, "<&-");
  o.stdout_path = dir.path("out");
  PtySession run(o);
  ASSERT_TRUE(run.wait_exit());
  EXPECT_EQ(run.exit_code(), 0);
  EXPECT_NE(read_file(o.stdout_path).find("List records (Y/N)? "), std::string::npos);

  // On the terminal: the name asked for meets the end of the input.
  PtySession asked(through_shell("", {}, "<&-"));
  ASSERT_TRUE(asked.wait_exit());
  EXPECT_EQ(asked.exit_code(), 1);
  EXPECT_NE(asked.screen_text().find("Unrecoverable error  62  -- Program aborted"),
            std::string::npos)
      << asked.screen_text();
}

TEST(ClosedDescriptors, ClosedOutputIsASinkAndNothingReachesTheTerminal) {
  PtySession run(through_shell("", {"sales"}, ">&-"));
  run.send("n");
  ASSERT_TRUE(run.wait_exit());
  EXPECT_EQ(run.exit_code(), 0);
  EXPECT_EQ(run.raw_output().find("Total Records"), std::string::npos) << run.raw_output();
  EXPECT_EQ(first_unexpected_sequence(run.raw_output()), "");
}

// Every signal whose default action ends the process gives the terminal
// back first and then ends it by the same signal.
TEST(Signals, EndingSignalsRestoreTheTerminal) {
  for (int sig : {SIGTERM, SIGHUP,  SIGQUIT, SIGXCPU,   SIGUSR1,      SIGUSR2, SIGALRM, SIGVTALRM,
                  SIGPROF, SIGPOLL, SIGPWR,  SIGSTKFLT, SIGSEGV,      SIGBUS,  SIGFPE,  SIGILL,
                  SIGABRT, SIGSYS,  SIGTRAP, SIGRTMIN,  SIGRTMIN + 5, SIGRTMAX}) {
    PtySession run(through_shell("ulimit -c 0;", {"sales"}));
    ASSERT_TRUE(run.wait_for_text("List records (Y/N)?")) << strsignal(sig);
    EXPECT_FALSE(run.cursor_visible());
    run.signal(sig);
    ASSERT_TRUE(run.wait_exit()) << strsignal(sig);
    EXPECT_EQ(run.exit_signal(), sig) << strsignal(sig);
    EXPECT_TRUE(run.cursor_visible()) << strsignal(sig);
    EXPECT_EQ(run.row_text(14).rfind("List records (Y/N)?", 0), 0u) << strsignal(sig);
    expect_settings_restored(run, strsignal(sig));
  }
}

// Keys through a FIFO the test writes, the screen on the terminal.
class KeysThroughAPipe {
 public:
  KeysThroughAPipe() : path_(dir_.path("keys")) {
    EXPECT_EQ(::mkfifo(path_.c_str(), 0600), 0);
    // Held for reading and writing, so that the program's open does not wait.
    fd_ = ::open(path_.c_str(), O_RDWR);
    EXPECT_GE(fd_, 0);
  }
  ~KeysThroughAPipe() { ::close(fd_); }
  const std::string& path() const { return path_; }
  void send(std::string_view keys) {
    EXPECT_EQ(::write(fd_, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
  }

 private:
  TempDir dir_;
  std::string path_;
  int fd_ = -1;
};

// A signal ignored when the program starts (by nohup, or by a shell for a
// background job) stays ignored: the run goes on to its normal end.
TEST(Signals, IgnoredAtStartStayIgnored) {
  for (int sig : {SIGHUP, SIGINT, SIGQUIT, SIGTERM}) {
    KeysThroughAPipe keys;
    PtyOptions o = through_shell(std::string("trap '' ") + sigabbrev_np(sig) + ";", {"sales"});
    o.stdin_path = keys.path();
    PtySession run(o);
    ASSERT_TRUE(run.wait_for_text("List records (Y/N)?")) << strsignal(sig);
    run.signal(sig);
    keys.send("n");
    ASSERT_TRUE(run.wait_exit()) << strsignal(sig);
    EXPECT_EQ(run.exit_signal(), 0) << strsignal(sig);
    EXPECT_EQ(run.exit_code(), 0) << strsignal(sig);
  }
}

// Output stopped by Ctrl+S (the terminal's flow control, on while the keys
// come from elsewhere): an ending signal still gives the terminal back and
// ends the run, without waiting for Ctrl+Q.
TEST(Signals, EndingSignalsDoNotWaitForStoppedOutput) {
  for (int sig : {SIGTERM, SIGHUP, SIGINT, SIGQUIT}) {
    KeysThroughAPipe keys;
    PtyOptions o = through_shell("ulimit -c 0;", {"sales"});
    o.stdin_path = keys.path();
    PtySession run(o);
    ASSERT_TRUE(run.wait_for_text("List records (Y/N)?")) << strsignal(sig);
    EXPECT_FALSE(run.cursor_visible());
    run.send("\x13");
    run.signal(sig);
    ASSERT_TRUE(run.wait_exit()) << strsignal(sig);
    EXPECT_EQ(run.exit_signal(), sig) << strsignal(sig);
    EXPECT_TRUE(run.cursor_visible()) << strsignal(sig);
  }
}

// Standard input a terminal open only for writing, and no controlling
// terminal to read keys from: the keyboard is an empty input, so the run
// meets its end at the first key it waits for.
TEST(ClosedDescriptors, UnreadableKeyboardIsAnEmptyInput) {
  PtyOptions o;
  o.argv = {"/bin/sh", "-c",     "cd \"$1\" && shift && exec setsid -w \"$@\" 0>/proc/self/fd/1",
            "sh",      examples, DBFPEEK_BINARY,
            "sales"};
  PtySession run(o);
  ASSERT_TRUE(run.wait_exit());
  EXPECT_EQ(run.exit_code(), 0);
  EXPECT_NE(run.screen_text().find("List records (Y/N)?"), std::string::npos) << run.screen_text();
  expect_settings_restored(run);
}

// Standard output into a file that may not grow: the writes fail and the run
// goes on as after any failed write.
TEST(Signals, FileSizeLimitOnOutputOnlyMakesWritesFail) {
  TempDir dir;
  PtyOptions o = through_shell("ulimit -f 0;", {"sales"});
  o.stdout_path = dir.path("out");
  PtySession run(o);
  run.send("yn");
  ASSERT_TRUE(run.wait_exit());
  EXPECT_EQ(run.exit_signal(), 0);
  EXPECT_EQ(run.exit_code(), 0);
  EXPECT_EQ(read_file(o.stdout_path), "");
}

// Ten megabytes typed ahead at the name prompt (Ctrl+J, which the line editor
// ignores) are taken as they come, in a few thousand at a time, while the
// rest waits in the terminal: the program runs on in 32 MB of address space.
TEST(TypeAhead, AFloodStaysInTheTerminal) {
  if (address_sanitizer) GTEST_SKIP() << "the sanitizer needs more address space";
  PtySession run(through_shell("ulimit -v 32768;", {}));
  ASSERT_TRUE(run.wait_for_text("Enter .DBF File Name: "));
  const std::string chunk(64 * 1024, '\n');
  for (int i = 0; i < 160 && !run.exited(); ++i) {
    run.send(chunk);
    run.pump(0);
  }
  run.send("\r");
  ASSERT_TRUE(run.wait_exit(60000));
  EXPECT_EQ(run.exit_code(), 1);
  EXPECT_NE(run.screen_text().find("Invalid file name -- Program aborted"), std::string::npos)
      << run.screen_text();
}

}  // namespace
}  // namespace dbfpeek::testing
