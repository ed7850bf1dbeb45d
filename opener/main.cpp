// dbfpeek-open: opens a table by any path, whatever its file name. dbfpeek's
// name rules take only short names, so the file is shown to dbfpeek under its
// 8.3 form: a symbolic link in a private temporary directory, which is
// dbfpeek's working directory while it runs. dbfpeek shares this process's
// terminal, standard streams and process group; its exit status is passed
// on, a death by a signal as that same death. The link and the directory are
// removed on every end (docs/dbfpeek-open.md).
#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "opener/short_name.h"

namespace {

using dbfpeek::opener::short_name;

// Exit status of dbfpeek-open's own failures: a bad path or command line, or
// nowhere to put the link. Every other status is dbfpeek's.
constexpr int exit_failure = 2;
// The status a shell gives a program it could not start.
constexpr int exit_not_started = 127;
constexpr int exit_by_signal_base = 128;
// The longest qualified name dbfpeek takes: "C:", the working directory with
// its separators, a separator, the name.
constexpr size_t longest_qualified_name = 129;
constexpr std::string_view drive_prefix = "C:";
constexpr std::string_view temp_pattern = "/dbfpeek-open.XXXXXX";
constexpr std::string_view fallback_temp_root = "/tmp";

constexpr std::string_view help_text =
    "Usage: dbfpeek-open [--hold] PATH\n"
    "Shows the dBASE table at PATH with dbfpeek, whatever the file is called:\n"
    "dbfpeek sees it under its 8.3 short name (NE_110M_.DBF for\n"
    "ne_110m_admin_0_countries.dbf), through a symbolic link in a private\n"
    "temporary directory that is removed at the end. The screens, the keys and\n"
    "the exit status are dbfpeek's.\n"
    "\n"
    "  --hold     at the end, keep the last screen until Enter is pressed\n"
    "             (for a window that closes when the program ends)\n"
    "  --help     show this text and end\n"
    "  --version  show the version and end\n"
    "\n"
    "A PATH that is not a readable regular file ends with a message and status 2.\n"
    "See dbfpeek-open(1) and dbfpeek(1).\n";

// --hold: a window opened for the program (the desktop's terminal) closes
// as soon as it ends; the last screen stays until Enter. Keys typed before
// the question (for dbfpeek) do not answer it. A death by a signal (the
// window closed) is passed on at once.
constexpr std::string_view hold_prompt = "dbfpeek-open: press Enter to close";

void wait_for_enter() {
  if (::isatty(STDIN_FILENO)) ::tcflush(STDIN_FILENO, TCIFLUSH);
  std::fwrite(hold_prompt.data(), 1, hold_prompt.size(), stdout);
  std::fflush(stdout);
  for (;;) {
    char c = 0;
    const ssize_t n = ::read(STDIN_FILENO, &c, 1);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0 || c == '\n' || c == '\r') return;
  }
}

int held(bool hold, int status) {
  if (hold) wait_for_enter();
  return status;
}

// The signals passed on to dbfpeek while it runs. A SIGINT from the
// terminal's keyboard reaches dbfpeek itself (the same process group), so
// only one sent by a process is passed on.
constexpr std::array forwarded_signals = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
std::array<struct sigaction, forwarded_signals.size()> start_actions{};
std::array<bool, forwarded_signals.size()> installed{};
volatile sig_atomic_t child = 0;

void forward(int sig, siginfo_t* info, void*) {
  if (sig == SIGINT && info->si_code == SI_KERNEL) return;
  const int saved = errno;
  if (child > 0) ::kill(static_cast<pid_t>(child), sig);
  errno = saved;
}

// The path as it is shown in a message: control bytes as octal escapes, so
// the message stays one line and sends the terminal no control sequence.
std::string shown(std::string_view path) {
  std::string out;
  for (const char c : path) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7f) {
      char escape[5];
      std::snprintf(escape, sizeof escape, "\\%03o", byte);
      out += escape;
    } else {
      out += c;
    }
  }
  return out;
}

int fail(std::string_view what, std::string_view reason) {
  const std::string line = "dbfpeek-open: " + std::string(what) + ": " + std::string(reason) + "\n";
  std::fputs(line.c_str(), stderr);
  return exit_failure;
}

// Why `path` is not a readable regular file, or empty when it is one. A FIFO
// or device is never opened; the open that tests readability does not block.
std::string unreadable_reason(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return std::strerror(errno);
  if (S_ISDIR(st.st_mode)) return "is a directory";
  if (!S_ISREG(st.st_mode)) return "is not a regular file";
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return std::strerror(errno);
  const bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  ::close(fd);
  return regular ? "" : "is not a regular file";
}

bool is_program(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

// dbfpeek beside this program (the build tree, any installation), else where
// the build installs it. PATH is never searched.
std::string dbfpeek_program() {
  std::string self(PATH_MAX, '\0');
  const ssize_t length = ::readlink("/proc/self/exe", self.data(), self.size());
  if (length > 0) {
    self.resize(static_cast<size_t>(length));
    const std::string beside = self.substr(0, self.rfind('/') + 1) + "dbfpeek";
    if (is_program(beside)) return beside;
  }
  return is_program(DBFPEEK_INSTALLED_PROGRAM) ? DBFPEEK_INSTALLED_PROGRAM : "";
}

// The names in the directory that holds `path` (none when it cannot be read).
std::vector<std::string> siblings(const std::string& path) {
  const size_t slash = path.rfind('/');
  const std::string dir = slash == std::string::npos ? "." : path.substr(0, slash + 1);
  std::vector<std::string> names;
  DIR* listing = ::opendir(dir.c_str());
  if (listing == nullptr) return names;
  while (const dirent* entry = ::readdir(listing)) {
    const std::string_view name = entry->d_name;
    if (name != "." && name != "..") names.emplace_back(name);
  }
  ::closedir(listing);
  return names;
}

// The private directory and the link in it; remove() undoes both.
struct LinkDir {
  std::string dir;
  std::string link;
  void remove() {
    if (!link.empty()) ::unlink(link.c_str());
    if (!dir.empty()) ::rmdir(dir.c_str());
    link.clear();
    dir.clear();
  }
  ~LinkDir() { remove(); }
};

// A temporary directory (TMPDIR, else /tmp) short enough that dbfpeek's
// qualified name of `name` in it stays within its limit; mode 0700. The
// root is resolved first: dbfpeek counts its working directory as the host
// gives it, links resolved.
std::string make_private_dir(const std::string& name) {
  std::vector<std::string> roots;
  const char* tmpdir = std::getenv("TMPDIR");
  if (tmpdir != nullptr && tmpdir[0] == '/') roots.emplace_back(tmpdir);
  roots.emplace_back(fallback_temp_root);
  errno = ENAMETOOLONG;
  for (const std::string& given : roots) {
    std::string root(PATH_MAX, '\0');
    if (::realpath(given.c_str(), root.data()) == nullptr) continue;
    root.resize(std::strlen(root.c_str()));
    if (root == "/") root.clear();
    std::string pattern = root + std::string(temp_pattern);
    if (drive_prefix.size() + pattern.size() + 1 + name.size() > longest_qualified_name) continue;
    if (::mkdtemp(pattern.data()) != nullptr) return pattern;
  }
  return "";
}

void install_forwarding() {
  for (size_t i = 0; i < forwarded_signals.size(); ++i) {
    struct sigaction action {};
    action.sa_sigaction = forward;
    action.sa_flags = SA_SIGINFO | SA_RESTART;
    sigemptyset(&action.sa_mask);
    ::sigaction(forwarded_signals[i], nullptr, &start_actions[i]);
    // A signal ignored at start (a background job's SIGINT) stays ignored.
    if (start_actions[i].sa_handler == SIG_IGN) continue;
    installed[i] = ::sigaction(forwarded_signals[i], &action, nullptr) == 0;
  }
}

void restore_start_actions() {
  for (size_t i = 0; i < forwarded_signals.size(); ++i)
    if (installed[i]) ::sigaction(forwarded_signals[i], &start_actions[i], nullptr);
}

// Ends this process as dbfpeek ended: by the same signal (its default
// action), or, should that not end it, with 128 + the signal's number.
int die_like(int sig) {
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  ::sigaction(sig, &action, nullptr);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, sig);
  ::raise(sig);
  ::sigprocmask(SIG_UNBLOCK, &only, nullptr);
  return exit_by_signal_base + sig;
}

int open_with_dbfpeek(const std::string& path) {
  const std::string program = dbfpeek_program();
  if (program.empty()) return fail("dbfpeek", "not found beside dbfpeek-open nor installed");
  std::string target(PATH_MAX, '\0');
  if (::realpath(path.c_str(), target.data()) == nullptr)
    return fail(shown(path), std::strerror(errno));
  target.resize(std::strlen(target.c_str()));
  const size_t slash = path.rfind('/');
  const std::string own_name = slash == std::string::npos ? path : path.substr(slash + 1);
  const std::string name = short_name(own_name, siblings(path));

  // From here to the child's start a signal waits, then goes to the child.
  sigset_t forwarded, start_mask;
  sigemptyset(&forwarded);
  for (const int sig : forwarded_signals) sigaddset(&forwarded, sig);
  ::sigprocmask(SIG_BLOCK, &forwarded, &start_mask);
  install_forwarding();

  LinkDir made;
  made.dir = make_private_dir(name);
  if (made.dir.empty()) return fail("cannot make a temporary directory", std::strerror(errno));
  const std::string link = made.dir + "/" + name;
  if (::symlink(target.c_str(), link.c_str()) != 0)
    return fail("cannot make the link " + shown(link), std::strerror(errno));
  made.link = link;

  std::string argument = name;
  std::vector<char*> argv = {const_cast<char*>(program.c_str()), argument.data(), nullptr};
  const pid_t pid = ::fork();
  if (pid < 0) return fail("cannot start dbfpeek", std::strerror(errno));
  if (pid == 0) {
    restore_start_actions();
    ::sigprocmask(SIG_SETMASK, &start_mask, nullptr);
    if (::chdir(made.dir.c_str()) == 0) ::execv(program.c_str(), argv.data());
    const std::string line =
        "dbfpeek-open: cannot start " + program + ": " + std::strerror(errno) + "\n";
    [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, line.data(), line.size());
    ::_exit(exit_not_started);
  }
  child = pid;
  ::sigprocmask(SIG_SETMASK, &start_mask, nullptr);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  // Signals after dbfpeek's end would find no one to pass them to.
  ::sigprocmask(SIG_BLOCK, &forwarded, nullptr);
  child = 0;
  made.remove();
  restore_start_actions();
  if (WIFSIGNALED(status)) return die_like(WTERMSIG(status));
  ::sigprocmask(SIG_SETMASK, &start_mask, nullptr);
  return WEXITSTATUS(status);
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> paths;
  bool options_end = false;
  bool hold = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (!options_end && arg == "--") {
      options_end = true;
    } else if (!options_end && (arg == "--help" || arg == "-h")) {
      std::fputs(help_text.data(), stdout);
      return std::fflush(stdout) == 0 ? 0 : exit_failure;
    } else if (!options_end && arg == "--version") {
      std::fputs("dbfpeek-open " DBFPEEK_VERSION "\n", stdout);
      return std::fflush(stdout) == 0 ? 0 : exit_failure;
    } else if (!options_end && arg == "--hold") {
      hold = true;
    } else if (!options_end && arg.size() > 1 && arg[0] == '-') {
      return fail(shown(arg), "unknown option (dbfpeek-open --help shows the usage)");
    } else {
      paths.emplace_back(arg);
    }
  }
  if (paths.size() != 1) {
    return held(hold,
                fail("usage", "dbfpeek-open PATH (one path; dbfpeek-open --help shows more)"));
  }
  const std::string reason = unreadable_reason(paths[0]);
  if (!reason.empty()) return held(hold, fail(shown(paths[0]), reason));
  return held(hold, open_with_dbfpeek(paths[0]));
}
