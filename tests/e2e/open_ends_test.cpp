// dbfpeek-open's guarantees at its edges, on the real programs: the private
// directory cannot be taken over through its root or its name, every
// signal that ends a process ends the job as one and leaves nothing behind,
// dbfpeek's status is never lost, and a message sends the terminal no
// control. dbfpeek's own end for the signals the C library keeps and for a
// terminal that takes no output is here too.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/signal_calls.h"
#include "platform/signals.h"
#include "tests/harness/child_process.h"
#include "tests/harness/dbf_fixture.h"
#include "tests/harness/host_faults.h"
#include "tests/harness/pty_session.h"
#include "tests/harness/sanitizer.h"
#include "tests/harness/temp_dir.h"

namespace dbfpeek::testing {
namespace {

constexpr int wait_ms = 20000;
constexpr std::string_view first_question = "List records (Y/N)?";
// A user id no one on the test machine has: the owner of directories made
// "by another user".
constexpr uid_t other_user = 48127;

std::vector<std::string> entries(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir)) names.push_back(e.path().string());
  return names;
}

// The opener under a pty with TMPDIR given, run from `cwd`.
PtyOptions opener(const std::string& path, const std::string& tmpdir,
                  std::vector<std::string> before = {}) {
  PtyOptions o;
  o.argv = std::move(before);
  o.argv.push_back(DBFPEEK_OPEN_BINARY);
  o.argv.push_back(path);
  o.env = {"TMPDIR=" + tmpdir};
  return o;
}

// Whether the process runs the program (has made its exec).
bool runs_program(pid_t pid, const char* program) {
  std::error_code error;
  const auto exe = std::filesystem::read_symlink("/proc/" + std::to_string(pid) + "/exe", error);
  return !error && exe == std::filesystem::canonical(program);
}

// dbfpeek, once the opener has started it (0 when it did not within the
// wait): the opener's one child, running dbfpeek's program. For a run under
// a shell, the opener: the shell's child, running the opener's program.
pid_t dbfpeek_of(PtySession& run) {
  pid_t found = 0;
  const std::string self = std::to_string(run.pid());
  run.wait_for([&] {
    found = std::atoi(read_file("/proc/" + self + "/task/" + self + "/children").c_str());
    if (found <= 0) return false;
    return runs_program(found, DBFPEEK_BINARY) || runs_program(found, DBFPEEK_OPEN_BINARY);
  });
  return found;
}

std::string cwd_of(pid_t pid) {
  std::error_code error;
  return std::filesystem::read_symlink("/proc/" + std::to_string(pid) + "/cwd", error).string();
}

// No process is left in the run's process group (the opener's, which
// dbfpeek shares): nothing lives on after the opener's end.
bool group_gone(const PtySession& run) {
  return ::kill(-run.pid(), 0) != 0 && errno == ESRCH;
}

// The state and the place of every process of the run's group, for a run
// that did not end.
std::string group_states(const PtySession& run) {
  std::string states;
  for (const auto& e : std::filesystem::directory_iterator("/proc")) {
    const std::string pid = e.path().filename().string();
    if (pid.find_first_not_of("0123456789") != std::string::npos) continue;
    if (::getpgid(std::stoi(pid)) != run.pid()) continue;
    states += read_file(e.path() / "stat") + " wchan " + read_file(e.path() / "wchan") +
              " syscall " + read_file(e.path() / "syscall") + "\n";
  }
  return states;
}

// Waits until pred() holds, looking every few milliseconds; false when it
// did not within timeout_ms. For conditions no output announces.
template <typename Pred>
bool eventually(Pred pred, int timeout_ms) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  while (!pred()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    ::poll(nullptr, 0, 2);
  }
  return true;
}

// Waits until the process has ended, without reaping it or reading its
// terminal: true when it ended within timeout_ms.
bool ends_unread(pid_t pid, int timeout_ms) {
  const int fd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
  if (fd < 0) return false;
  pollfd p{fd, POLLIN, 0};
  const bool ended = ::poll(&p, 1, timeout_ms) == 1;
  ::close(fd);
  return ended;
}

// The signal not ignored while it lives, so that the programs the test
// starts find it at its default (a signal ignored at start stays ignored by
// both programs, and make, for one, starts its commands with 32 and 33
// ignored).
class NotIgnored {
 public:
  explicit NotIgnored(int sig) : sig_(sig) {
    was_ignored_ = platform::read_kernel_action(sig, saved_) && saved_.handler == SIG_IGN;
    if (was_ignored_) platform::set_default_action(sig);
  }
  ~NotIgnored() {
    if (was_ignored_) platform::write_kernel_action(sig_, saved_);
  }
  NotIgnored(const NotIgnored&) = delete;
  NotIgnored& operator=(const NotIgnored&) = delete;

 private:
  int sig_;
  bool was_ignored_ = false;
  platform::KernelAction saved_;
};

// A run of the sales table through the opener, from its start to the first
// question.
struct OpenedTable {
  TempDir files, tmp;
  std::string path = files.write("Sales report 2024.dbf", build_table(sales()));
};

// The table through the opener, or dbfpeek itself on a short copy of it,
// run in the table's directory.
PtyOptions run_options(const OpenedTable& t, bool through_opener) {
  if (through_opener) return opener(t.path, t.tmp.path());
  EXPECT_EQ(::chdir(t.files.path().c_str()), 0);
  std::filesystem::copy_file(t.path, t.files.path("SALES.DBF"));
  PtyOptions o;
  o.argv = {DBFPEEK_BINARY, "SALES"};
  return o;
}

// The roots a private directory may and may not be made in: only one no
// other user can write, or a sticky one that belongs to this user or root.
TEST(OpenerRoots, OnlyARootNoOtherUserCanChangeHoldsTheDirectory) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root can give the roots to other users";
  struct Root {
    const char* what;
    uid_t owner;
    mode_t mode;
    bool used;
  };
  const std::vector<Root> roots = {
      {"another user's, everyone writes", other_user, 0777, false},
      {"another user's, sticky", other_user, 01777, false},
      {"another user's, only they write", other_user, 0755, false},
      {"root's, everyone writes, not sticky", 0, 0777, false},
      {"root's, the group writes", 0, 0775, false},
      {"root's, sticky", 0, 01777, true},
      {"own, private", 0, 0700, true},
  };
  for (const Root& r : roots) {
    SCOPED_TRACE(r.what);
    OpenedTable t;
    ASSERT_EQ(::chown(t.tmp.path().c_str(), r.owner, 0), 0);
    ASSERT_EQ(::chmod(t.tmp.path().c_str(), r.mode), 0);
    PtySession run(opener(t.path, t.tmp.path()));
    ASSERT_TRUE(run.wait_for_text(first_question, wait_ms)) << run.screen_text();
    const pid_t dbfpeek = dbfpeek_of(run);
    ASSERT_GT(dbfpeek, 0);
    const std::string cwd = cwd_of(dbfpeek);
    const std::string expected_root =
        r.used ? t.tmp.path().string() : std::filesystem::canonical("/tmp").string();
    EXPECT_EQ(cwd.rfind(expected_root + "/dbfpeek-open.", 0), 0u) << cwd;
    EXPECT_EQ(entries(t.tmp.path()).size(), r.used ? 1u : 0u);
    run.send("n");
    ASSERT_TRUE(run.wait_exit(wait_ms));
    EXPECT_EQ(run.exit_code(), 0);
    EXPECT_TRUE(entries(t.tmp.path()).empty());
    EXPECT_FALSE(std::filesystem::exists(cwd)) << cwd;
  }
}

// The directory's name swapped for a link to someone's data while dbfpeek
// runs: the end removes only what the opener made, through its descriptors,
// and leaves the data alone.
TEST(OpenerRoots, TheEndRemovesOnlyWhatItMadeWhateverStandsAtItsName) {
  OpenedTable t;
  TempDir victim;
  const std::string precious = victim.write("SALESREP.DBF", "precious");
  PtySession run(opener(t.path, t.tmp.path()));
  ASSERT_TRUE(run.wait_for_text(first_question, wait_ms));
  const std::vector<std::string> made = entries(t.tmp.path());
  ASSERT_EQ(made.size(), 1u);
  const std::string aside = t.tmp.path("aside");
  ASSERT_EQ(::rename(made[0].c_str(), aside.c_str()), 0);
  ASSERT_EQ(::symlink(victim.path().c_str(), made[0].c_str()), 0);
  run.send("n");
  ASSERT_TRUE(run.wait_exit(wait_ms));
  EXPECT_EQ(run.exit_code(), 0);
  EXPECT_EQ(read_file(precious), "precious");
  // The link in the directory moved aside is gone; the directory is not the
  // entry at its name, so it stays, empty.
  EXPECT_TRUE(std::filesystem::is_directory(aside));
  EXPECT_TRUE(entries(aside).empty());
  std::filesystem::remove(made[0]);
  std::filesystem::remove(aside);
}

// A root that takes the directory but not the link (no inode left) gives
// way to the next root, as one that takes no directory does.
TEST(OpenerRoots, ALinkThatCannotBeMadeTriesTheNextRoot) {
  OpenedTable t;
  const std::string full = t.tmp.path("full");
  ASSERT_EQ(::mkdir(full.c_str(), 0700), 0);
  // The root directory takes one inode, the private directory the other.
  if (::mount("dbfpeek-test", full.c_str(), "tmpfs", 0, "nr_inodes=2,mode=0700") != 0) {
    GTEST_SKIP() << "no tmpfs can be mounted here (" << std::strerror(errno)
                 << "): the fallback from a full root is not tried";
  }
  {
    PtySession run(opener(t.path, full));
    const bool shown = run.wait_for_text(first_question, wait_ms);
    EXPECT_TRUE(shown) << run.screen_text();
    const pid_t dbfpeek = shown ? dbfpeek_of(run) : 0;
    if (dbfpeek > 0) {
      EXPECT_EQ(cwd_of(dbfpeek).rfind(std::filesystem::canonical("/tmp").string() + "/", 0), 0u);
    }
    run.send("n");
    EXPECT_TRUE(run.wait_exit(wait_ms));
    EXPECT_EQ(run.exit_code(), 0);
    EXPECT_TRUE(entries(full).empty());
  }
  ASSERT_EQ(::umount(full.c_str()), 0);
}

// Files dbfpeek-open can read open, however they are named: a relative path
// whose absolute form is longer than PATH_MAX, and a deleted file still open,
// named through /proc.
TEST(OpenerPaths, AReadableFileOpensWhateverItsPathResolvesTo) {
  OpenedTable t;
  TempDir deep;
  // Made and entered a step at a time: no single path names the bottom.
  ASSERT_EQ(::chdir(deep.path().c_str()), 0);
  const std::string step(200, 'd');
  for (int i = 0; i < 25; ++i) {
    ASSERT_EQ(::mkdir(step.c_str(), 0700), 0);
    ASSERT_EQ(::chdir(step.c_str()), 0);
  }
  const int table = ::open(".", O_RDONLY | O_DIRECTORY);
  ASSERT_GE(table, 0);
  {
    const int fd = ::openat(table, "deep.dbf", O_WRONLY | O_CREAT, 0644);
    const std::string bytes = build_table(sales());
    ASSERT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    ::close(fd);
  }
  ::close(table);
  {
    PtySession run(opener("deep.dbf", t.tmp.path()));
    EXPECT_TRUE(run.wait_for_text("DEEP.DBF", wait_ms)) << run.screen_text();
    run.send("n");
    EXPECT_TRUE(run.wait_exit(wait_ms));
    EXPECT_EQ(run.exit_code(), 0);
  }
  // Taken down the way it was made.
  ASSERT_EQ(::unlink("deep.dbf"), 0);
  for (int i = 0; i < 25; ++i) {
    ASSERT_EQ(::chdir(".."), 0);
    ASSERT_EQ(::rmdir(step.c_str()), 0);
  }
  ASSERT_EQ(::chdir("/"), 0);

  // Deleted, and still open in this process.
  const int held = ::open(t.path.c_str(), O_RDONLY);
  ASSERT_GE(held, 0);
  ASSERT_EQ(::unlink(t.path.c_str()), 0);
  {
    PtySession run(opener("/proc/" + std::to_string(::getpid()) + "/fd/" + std::to_string(held),
                          t.tmp.path()));
    EXPECT_TRUE(run.wait_for_text(first_question, wait_ms)) << run.screen_text();
    run.send("n");
    EXPECT_TRUE(run.wait_exit(wait_ms));
    EXPECT_EQ(run.exit_code(), 0);
  }
  ::close(held);
  EXPECT_TRUE(entries(t.tmp.path()).empty());
}

// A private directory that cannot be entered is told as such, a failure of
// dbfpeek-open's own (status 2), not as a failed start of dbfpeek.
TEST(OpenerStatus, ADirectoryThatCannotBeEnteredIsSaidSo) {
  OpenedTable t;
  const PtyOptions o = with_fault(opener(t.path, t.tmp.path()), "enter_fails");
  PtySession run(o);
  ASSERT_TRUE(run.wait_exit(wait_ms));
  EXPECT_EQ(run.exit_code(), 2);
  const std::string expected = "dbfpeek-open: cannot enter the temporary directory " +
                               std::filesystem::canonical(t.tmp.path()).string() + "/dbfpeek-open.";
  EXPECT_EQ(run.raw_output().rfind(expected, 0), 0u) << run.raw_output();
  EXPECT_NE(run.raw_output().find(": Permission denied\r\n"), std::string::npos)
      << run.raw_output();
  EXPECT_TRUE(entries(t.tmp.path()).empty());
}

// A signal that comes right as dbfpeek is reaped is not passed on to its
// PID, which another process may have taken by then: the opener forgets the
// PID before it reaps it. (The preload sends SIGTERM right after the reap
// and tells of a kill of that PID instead of making it.)
TEST(OpenerStatus, NoSignalReachesTheReapedPid) {
  OpenedTable t;
  const PtyOptions o = with_fault(opener(t.path, t.tmp.path()), "signal_at_reap");
  PtySession run(o);
  ASSERT_TRUE(run.wait_for_text("List records (Y/N)? "));
  run.send("n");
  ASSERT_TRUE(run.wait_exit(wait_ms));
  EXPECT_EQ(run.raw_output().find("kill of a reaped PID"), std::string::npos) << run.raw_output();
  EXPECT_TRUE(entries(t.tmp.path()).empty());
}

// dbfpeek's status reaches the shell even when SIGCHLD was ignored by
// whoever started dbfpeek-open (the kernel would reap dbfpeek itself).
TEST(OpenerStatus, DbfpeeksStatusWithSigchldIgnoredAtStart) {
  OpenedTable t;
  const std::string broken = t.files.write("broken table.dbf", "no table here");
  PtySession run(opener(broken, t.tmp.path(), {"/usr/bin/env", "--ignore-signal=CHLD"}));
  ASSERT_TRUE(run.wait_exit(wait_ms));
  EXPECT_EQ(run.exit_code(), 1) << run.screen_text();
  EXPECT_TRUE(entries(t.tmp.path()).empty());
}

// A path's controls of 8 bits, as bytes and as UTF-8 characters, are
// escaped in the message; outside a UTF-8 locale every byte from 0x80 is.
TEST(OpenerMessages, NoControlOfEightBitsReachesTheTerminal) {
  struct Case {
    const char* locale;
    std::string name;
    std::string shown;
  };
  const std::vector<Case> cases = {
      {"C.UTF-8",
       "a\x9b"
       "2J.dbf",
       "a\\2332J.dbf"},
      {"C.UTF-8",
       "a\xc2\x9b"
       "2J.dbf",
       "a\\302\\2332J.dbf"},
      {"C.UTF-8", "a\xc2\x85.dbf", "a\\302\\205.dbf"},
      {"C.UTF-8", "caf\xc3\xa9.dbf", "caf\xc3\xa9.dbf"},
      {"C.UTF-8", "caf\xe9.dbf", "caf\xe9.dbf"},
      {"C", "caf\xc3\xa9.dbf", "caf\\303\\251.dbf"},
      {"C", "caf\xe9\x9b.dbf", "caf\\351\\233.dbf"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    TempDir files, tmp;
    PtyOptions o = opener(files.path(c.name), tmp.path());
    o.env.push_back(std::string("LC_ALL=") + c.locale);
    PtySession run(o);
    ASSERT_TRUE(run.wait_exit(wait_ms));
    EXPECT_EQ(run.exit_code(), 2);
    EXPECT_EQ(run.raw_output(),
              "dbfpeek-open: " + files.path(c.shown) + ": No such file or directory\r\n");
  }
}

// The two signals the C library keeps (32 and 33) end dbfpeek as every
// other ending signal does: the terminal given back, the death by that
// signal; through the opener as well, sent to either program.
TEST(LibrarySignals, EndWithTheTerminalGivenBack) {
  for (const int sig : {__SIGRTMIN, __SIGRTMIN + 1}) {
    const NotIgnored found_default(sig);
    for (const int route : {0, 1, 2}) {  // dbfpeek alone; the opener; dbfpeek under it
      SCOPED_TRACE("signal " + std::to_string(sig) + ", route " + std::to_string(route));
      OpenedTable t;
      PtySession run(run_options(t, route != 0));
      ASSERT_TRUE(run.wait_for_text(first_question, wait_ms));
      ASSERT_TRUE(wait_for_raw_mode(run));
      const pid_t to = route == 2 ? dbfpeek_of(run) : run.pid();
      ASSERT_GT(to, 0);
      ASSERT_EQ(::kill(to, sig), 0);
      ASSERT_TRUE(run.wait_exit(wait_ms));
      EXPECT_EQ(run.exit_signal(), sig);
      EXPECT_TRUE(run.cursor_visible());
      expect_settings_restored(run);
      EXPECT_TRUE(group_gone(run));
      EXPECT_TRUE(entries(t.tmp.path()).empty());
      ASSERT_EQ(::chdir("/"), 0);
    }
  }
}

// A terminal that reads nothing more (a frozen emulator, a stalled link):
// an ending signal still ends dbfpeek, and its settings are put back.
TEST(StalledTerminal, AnEndingSignalEndsAndPutsTheSettingsBack) {
  for (const bool through_opener : {false, true}) {
    SCOPED_TRACE(through_opener ? "through the opener" : "dbfpeek");
    OpenedTable t;
    PtySession run(run_options(t, through_opener));
    ASSERT_TRUE(run.wait_for_text(first_question, wait_ms));
    ASSERT_TRUE(wait_for_raw_mode(run));
    const pid_t dbfpeek = through_opener ? dbfpeek_of(run) : run.pid();
    ASSERT_GT(dbfpeek, 0);
    // The terminal's output queue filled to the brim, never read from here.
    const int slave = ::open(("/proc/" + std::to_string(dbfpeek) + "/fd/1").c_str(),
                             O_WRONLY | O_NONBLOCK | O_NOCTTY);
    ASSERT_GE(slave, 0);
    // The pty moves its buffer on to the reading side in steps, so room comes
    // back a few times after a write found none: filled until no room has
    // come for a while.
    const std::string filler(4096, 'x');
    constexpr int quiet_ms = 200;
    for (pollfd room{slave, POLLOUT, 0}; ::poll(&room, 1, quiet_ms) == 1; room.revents = 0) {
      while (::write(slave, filler.data(), filler.size()) > 0) {
      }
      ASSERT_EQ(errno, EAGAIN);
    }
    ::close(slave);
    run.signal(SIGTERM);
    EXPECT_TRUE(ends_unread(run.pid(), wait_ms));
    ASSERT_TRUE(run.wait_exit(wait_ms));
    EXPECT_EQ(run.exit_signal(), SIGTERM);
    expect_settings_restored(run);
    EXPECT_TRUE(group_gone(run));
    EXPECT_TRUE(entries(t.tmp.path()).empty());
    ASSERT_EQ(::chdir("/"), 0);
  }
}

// The opener killed outright: dbfpeek does not live on. The opener runs as
// a job of a shell with job control, in a process group of its own, as from
// an interactive shell: with the opener gone, that group is orphaned and no
// hang-up reaches dbfpeek. (The terminal's settings are then the shell's to
// put back, as a shell does for a job killed by a signal: dbfpeek may find
// itself in the background by the time it ends.)
TEST(OpenerKilled, DbfpeekDoesNotLiveOn) {
  OpenedTable t;
  PtyOptions o = opener(t.path, t.tmp.path(), {"/bin/sh", "-c", "set -m; \"$0\" \"$1\"; read x"});
  PtySession run(o);
  ASSERT_TRUE(run.wait_for_text(first_question, wait_ms));
  ASSERT_TRUE(wait_for_raw_mode(run));
  const pid_t open = dbfpeek_of(run);  // the shell's child is the opener
  ASSERT_GT(open, 0);
  ASSERT_NE(::getpgid(open), ::getpgid(run.pid()));
  const std::string self = std::to_string(open);
  const pid_t dbfpeek =
      std::atoi(read_file("/proc/" + self + "/task/" + self + "/children").c_str());
  ASSERT_GT(dbfpeek, 0);
  ASSERT_EQ(::kill(open, SIGKILL), 0);
  EXPECT_TRUE(eventually(
      [&] {
        const char state = process_state(dbfpeek);
        return state == 0 || state == 'Z';
      },
      wait_ms));
  ::kill(dbfpeek, SIGKILL);
  run.send("\n");
  EXPECT_TRUE(run.wait_exit(wait_ms));
  // What the opener would have removed stays (nothing ran to remove it);
  // the test's directory takes it away.
}

// The opener stopped alone in an interactive shell, then brought back with
// fg: dbfpeek, left running in the background, stops at its next read of
// the terminal; after fg it sets raw mode again and takes keys, rather than
// waiting in the read on the shell's line rules.
TEST(OpenerStopped, FgBringsTheJobBackWhole) {
  OpenedTable t;
  PtyOptions o;
  o.argv = {"/bin/bash", "--norc", "--noprofile", "-i"};
  o.env = {"TMPDIR=" + t.tmp.path().string(), "PS1=$ ", "HISTFILE=/dev/null"};
  PtySession run(o);
  ASSERT_TRUE(run.wait_for_text("$", wait_ms));
  run.send(std::string("'") + DBFPEEK_OPEN_BINARY + "' '" + t.path + "'\r");
  ASSERT_TRUE(run.wait_for_text(first_question, wait_ms)) << run.screen_text();
  ASSERT_TRUE(wait_for_raw_mode(run));
  const pid_t open = dbfpeek_of(run);
  ASSERT_GT(open, 0);
  const std::string self = std::to_string(open);
  const pid_t dbfpeek =
      std::atoi(read_file("/proc/" + self + "/task/" + self + "/children").c_str());
  ASSERT_GT(dbfpeek, 0);
  ASSERT_EQ(::kill(open, SIGSTOP), 0);
  ASSERT_TRUE(run.wait_for_text("Stopped", wait_ms)) << run.screen_text();
  // A key typed for the shell wakes dbfpeek, whose read in the background
  // stops it (SIGTTIN).
  for (int i = 0; i < 50 && process_state(dbfpeek) != 'T'; ++i) {
    run.send("x");
    eventually([&] { return process_state(dbfpeek) == 'T'; }, 200);
  }
  ASSERT_EQ(process_state(dbfpeek), 'T');
  run.send(
      "\x15"
      "fg\r");
  // dbfpeek's raw mode: also without the signal keys, which the shell's line
  // editor keeps.
  ASSERT_TRUE(run.wait_for([&] {
    termios settings{};
    return run.terminal_settings(settings) && (settings.c_lflag & (ICANON | ECHO | ISIG)) == 0;
  })) << run.screen_text();
  run.send("n");
  EXPECT_TRUE(
      eventually([&] { return process_state(open) == 0 || process_state(open) == 'Z'; }, wait_ms))
      << run.screen_text();
  run.send("exit\r");
  EXPECT_TRUE(run.wait_exit(wait_ms));
  EXPECT_TRUE(entries(t.tmp.path()).empty());
}

// Every signal the opener passes on.
std::vector<int> passed_on_signals() {
  std::vector<int> signals;
  for (int sig = 1; sig < NSIG; ++sig) {
    if (platform::ends_by_default(sig) || sig == SIGTSTP || sig == SIGTTIN || sig == SIGTTOU ||
        sig == SIGCONT) {
      signals.push_back(sig);
    }
  }
  return signals;
}

bool is_fault(int sig) {
  return sig == SIGSEGV || sig == SIGBUS || sig == SIGFPE || sig == SIGILL || sig == SIGTRAP ||
         sig == SIGSYS || sig == SIGABRT;
}

// Signals that end dbfpeek wherever they arrive (its handlers die by them).
bool always_ends(int sig) {
  return platform::ends_by_default(sig) && sig != SIGINT && sig != SIGPIPE && sig != SIGXFSZ;
}

class OpenerSignals : public ::testing::TestWithParam<int> {};

// The signal arrives at a moment chosen from a fixed seed: at once (anywhere
// in the opener's start or dbfpeek's), or once dbfpeek has written a number
// of bytes, up to its first question, where it waits. Every run ends with
// the settings of the start, nothing left in TMPDIR and no process left.
// A signal that does not end dbfpeek is followed by SIGCONT and SIGTERM.
TEST_P(OpenerSignals, TheJobEndsAsOneAndLeavesNothing) {
  const int sig = GetParam();
  const NotIgnored found_default(sig);
  const rlimit no_core{0, 0};
  rlimit saved_core{};
  ::getrlimit(RLIMIT_CORE, &saved_core);
  ::setrlimit(RLIMIT_CORE, &no_core);
  OpenedTable t;
  size_t total = 0;
  {
    PtySession calm(opener(t.path, t.tmp.path()));
    ASSERT_TRUE(calm.wait_for_text(first_question, wait_ms));
    total = calm.raw_output().size();
    calm.send("n");
    ASSERT_TRUE(calm.wait_exit(wait_ms));
  }
  std::mt19937 random(static_cast<uint32_t>(sig) * 7919u);
  for (int i = 0; i < 200; ++i) {
    const size_t moment = random() % 4 == 0 ? 0 : 1 + random() % total;
    const auto pause = std::chrono::microseconds(random() % 2000);
    const std::string what =
        "run " + std::to_string(i) + ", after " + std::to_string(moment) + " bytes";
    PtyOptions o = opener(t.path, t.tmp.path());
    // The sanitizer's own handlers of the faults stay out of the way: one
    // that reports a fault in a child between fork and exec may never end.
    if (address_sanitizer) {
      o.env.push_back(
          "ASAN_OPTIONS=detect_leaks=0:handle_segv=0:handle_sigbus=0:handle_sigfpe=0:handle_abort="
          "0");
    }
    PtySession run(o);
    if (moment == 0) {
      // Once the opener runs: before its exec the child is the harness's.
      ASSERT_TRUE(
          eventually([&] { return runs_program(run.pid(), DBFPEEK_OPEN_BINARY); }, wait_ms));
      std::this_thread::sleep_for(pause);
    } else {
      ASSERT_TRUE(run.wait_for([&] { return run.raw_output().size() >= moment || run.exited(); }))
          << what;
    }
    run.signal(sig);
    if (!always_ends(sig)) {
      ::kill(-run.pid(), SIGCONT);
      run.signal(SIGTERM);
    }
    ASSERT_TRUE(run.wait_exit(wait_ms)) << what << "\n" << group_states(run);
    // Under the sanitizer a fault that comes before the program's own
    // handlers may be the sanitizer's to report, with its own status.
    if (always_ends(sig) && !(is_fault(sig) && address_sanitizer)) {
      EXPECT_EQ(run.exit_signal(), sig) << what;
    } else if (always_ends(sig)) {
      EXPECT_TRUE(run.exit_signal() == sig || run.exit_code() != 0) << what;
    }
    EXPECT_TRUE(eventually([&] { return group_gone(run); }, wait_ms)) << what;
    expect_settings_restored(run, what);
    EXPECT_TRUE(entries(t.tmp.path()).empty()) << what;
    if (HasFailure()) break;
  }
  ::setrlimit(RLIMIT_CORE, &saved_core);
}

INSTANTIATE_TEST_SUITE_P(Passed, OpenerSignals, ::testing::ValuesIn(passed_on_signals()),
                         [](const ::testing::TestParamInfo<int>& info) {
                           const char* name =
                               info.param < __SIGRTMIN ? sigabbrev_np(info.param) : nullptr;
                           return name != nullptr ? std::string(name)
                                                  : "S" + std::to_string(info.param);
                         });

}  // namespace
}  // namespace dbfpeek::testing
