// dbfpeek-open: opens a table by any path, whatever its file name. dbfpeek's
// name rules take only short names, so the file is shown to dbfpeek under its
// 8.3 form: a symbolic link in a private temporary directory, which is
// dbfpeek's working directory while it runs. dbfpeek shares this process's
// terminal, standard streams and process group; its exit status is passed
// on, a death by a signal as that same death. The link and the directory are
// removed on every end (docs/dbfpeek-open.md).
#include <dirent.h>
#include <fcntl.h>
#include <langinfo.h>
#include <limits.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <clocale>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "opener/short_name.h"
#include "platform/file_system.h"
#include "platform/restore_record.h"
#include "platform/signal_calls.h"
#include "platform/signals.h"
#include "services/files/sidecar.h"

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
// The private directory's name in its root: the prefix and this many random
// characters, as mkdtemp makes them.
constexpr std::string_view temp_prefix = "dbfpeek-open.";
constexpr size_t temp_random_chars = 6;
constexpr int temp_name_tries = 100;
constexpr mode_t private_mode = 0700;
constexpr std::string_view fallback_temp_root = "/tmp";
// Where dbfpeek finds the table this program opened and checked: the
// descriptor it inherits, named from its own side.
constexpr std::string_view own_descriptors = "/proc/self/fd/";
// The lowest descriptor the table may take: never a standard stream that
// was closed at start.
constexpr int first_free_descriptor = 3;
// What dbfpeek gets when this program is killed outright (SIGKILL): it gives
// the terminal back and ends.
constexpr int parent_death_signal = SIGTERM;

constexpr std::string_view help_text =
    "Usage: dbfpeek-open [--hold] [--encoding NAME] PATH\n"
    "Shows the dBASE table at PATH with dbfpeek, whatever the file is called:\n"
    "dbfpeek sees it under its 8.3 short name (NE_110M_.DBF for\n"
    "ne_110m_admin_0_countries.dbf), through a symbolic link in a private\n"
    "temporary directory that is removed at the end. The screens, the keys and\n"
    "the exit status are dbfpeek's.\n"
    "\n"
    "  --hold     at the end, keep the last screen until Enter is pressed\n"
    "             (for a window that closes when the program ends)\n"
    "  --encoding NAME\n"
    "             the character set of the table's text (an iconv name such as\n"
    "             GBK or KOI8-R, or a code page number such as 1251), over its\n"
    "             .cpg file and its header: DBFPEEK_ENCODING for dbfpeek\n"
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

// The signals passed on to dbfpeek while it runs: every one whose default
// action ends a process (the table dbfpeek's own handlers follow), the
// stops, and SIGCONT. A SIGINT from the terminal's keyboard reaches dbfpeek
// itself (the same process group), so only one sent by a process is passed
// on. A signal ignored at start stays ignored, by both programs.
bool passed_on(int sig) {
  return dbfpeek::platform::ends_by_default(sig) || sig == SIGTSTP || sig == SIGTTIN ||
         sig == SIGTTOU || sig == SIGCONT;
}

// The faults of the program's own, which a handler cannot return from.
bool is_fault(int sig) {
  return sig == SIGSEGV || sig == SIGBUS || sig == SIGFPE || sig == SIGILL || sig == SIGTRAP ||
         sig == SIGSYS;
}

struct Started {
  struct sigaction action {};
  dbfpeek::platform::KernelAction kernel;  // of the library's own signals
  bool installed = false;
};
Started start_actions[NSIG];
// dbfpeek's PID while it may be signalled: it is cleared, with every signal
// held, before dbfpeek is reaped, so that no signal reaches a process that
// took the PID over.
std::atomic<pid_t> child{0};

void pass_on(int sig) {
  const int saved = errno;
  const pid_t to = child.load();
  if (to > 0) ::kill(to, sig);
  errno = saved;
}

void forward(int sig, siginfo_t* info, void*) {
  if (sig == SIGINT && info->si_code == SI_KERNEL) return;
  pass_on(sig);
  // A fault of this program itself comes back when the handler returns:
  // then with the default action, which ends it (and dbfpeek has it too).
  if (is_fault(sig) && info->si_code > 0) dbfpeek::platform::set_default_action(sig);
}

void forward_library_signal(int sig) {
  pass_on(sig);
}

// Whether the message may show the locale's characters: in a UTF-8 locale
// the characters from U+00A0 stay as they are; elsewhere every byte from
// 0x80 is escaped, as its meaning is unknown.
bool utf8_messages = false;

// The path as it is shown in a message: control bytes as octal escapes, so
// the message stays one line and sends the terminal no control sequence.
// The controls are those of 7 bits, DEL, those of 8 bits (0x80 to 0x9F, CSI
// among them) and, in a UTF-8 locale, the characters U+0080 to U+009F.
std::string shown(std::string_view path) {
  constexpr unsigned char first_c1 = 0x80;
  constexpr unsigned char last_c1 = 0x9f;
  constexpr unsigned char utf8_c1_lead = 0xc2;
  std::string out;
  for (size_t i = 0; i < path.size(); ++i) {
    const auto byte = static_cast<unsigned char>(path[i]);
    const auto next = i + 1 < path.size() ? static_cast<unsigned char>(path[i + 1]) : 0;
    const bool control = byte < 0x20 || byte == 0x7f || (byte >= first_c1 && byte <= last_c1);
    const bool c1_character = byte == utf8_c1_lead && next >= first_c1 && next <= last_c1;
    if (control || c1_character || (!utf8_messages && byte >= first_c1)) {
      char escape[5];
      std::snprintf(escape, sizeof escape, "\\%03o", byte);
      out += escape;
    } else {
      out += path[i];
    }
  }
  return out;
}

int fail(std::string_view what, std::string_view reason) {
  const std::string line = "dbfpeek-open: " + std::string(what) + ": " + std::string(reason) + "\n";
  std::fputs(line.c_str(), stderr);
  return exit_failure;
}

// Opens `path` for dbfpeek: a readable regular file, held open on `fd` (not
// closed on exec, above the standard streams). Gives why not, or empty. A
// FIFO or device is never opened; the open does not block.
std::string open_table(const std::string& path, int& fd) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return std::strerror(errno);
  if (S_ISDIR(st.st_mode)) return "is a directory";
  if (!S_ISREG(st.st_mode)) return "is not a regular file";
  const int opened = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (opened < 0) return std::strerror(errno);
  const bool regular = ::fstat(opened, &st) == 0 && S_ISREG(st.st_mode);
  fd = regular ? ::fcntl(opened, F_DUPFD, first_free_descriptor) : -1;
  const int error = errno;
  ::close(opened);
  if (!regular) return "is not a regular file";
  return fd < 0 ? std::strerror(error) : "";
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

// The base of a file name: up to its last period (a name that starts with
// its only period is all base).
std::string_view base_of(std::string_view name) {
  const size_t dot = name.rfind('.');
  return dot == std::string_view::npos || dot == 0 ? name : name.substr(0, dot);
}

// The table's .cpg as dbfpeek looks for one (find_sidecar), its path with
// links resolved, or empty for none. dbfpeek looks for it beside the name it
// is given, so a link to it goes beside the table's link.
std::string sidecar_of(const std::string& path) {
  const std::optional<std::string> found =
      dbfpeek::find_sidecar(dbfpeek::platform::host_file_system(), path, dbfpeek::charset_sidecar);
  if (!found) return "";
  std::string target(PATH_MAX, '\0');
  if (::realpath(found->c_str(), target.data()) == nullptr) return "";
  target.resize(std::strlen(target.c_str()));
  return target;
}

// What the link points at: the table's descriptor as dbfpeek will hold it,
// where /proc shows this process the same file there; else the file's path,
// links resolved (empty when it has none).
std::string link_target(const std::string& path, int fd) {
  const std::string own = std::string(own_descriptors) + std::to_string(fd);
  struct stat held {
  }, named{};
  if (::fstat(fd, &held) == 0 && ::stat(own.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
      held.st_ino == named.st_ino) {
    return own;
  }
  std::string target(PATH_MAX, '\0');
  if (::realpath(path.c_str(), target.data()) == nullptr) return "";
  target.resize(std::strlen(target.c_str()));
  return target;
}

bool same_file(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// The private directory and the link in it, held by descriptors: the root
// it was made in, and the directory itself. remove() undoes both through
// them, whatever has been put at their names since.
struct PrivateDir {
  int root_fd = -1;
  int dir_fd = -1;
  std::string name;     // in the root
  std::string path;     // the root's path and the name, as dbfpeek counts it
  std::string link;     // in the directory; empty until it is made
  std::string sidecar;  // the link to the table's .cpg beside it, if made

  void remove() {
    for (std::string* made : {&link, &sidecar}) {
      if (dir_fd >= 0 && !made->empty()) ::unlinkat(dir_fd, made->c_str(), 0);
      made->clear();
    }
    struct stat held {
    }, there{};
    if (dir_fd >= 0 && root_fd >= 0 && ::fstat(dir_fd, &held) == 0 &&
        ::fstatat(root_fd, name.c_str(), &there, AT_SYMLINK_NOFOLLOW) == 0 &&
        same_file(held, there)) {
      ::unlinkat(root_fd, name.c_str(), AT_REMOVEDIR);
    }
    for (int* fd : {&dir_fd, &root_fd}) {
      if (*fd >= 0) ::close(*fd);
      *fd = -1;
    }
  }
  ~PrivateDir() { remove(); }
};

// Whether no other user can take away or replace what is made in the root:
// it belongs to this user or to root, and no one else may write in it unless
// it is sticky (as /tmp is).
bool safe_root(const struct stat& st) {
  const bool owner = st.st_uid == ::geteuid() || st.st_uid == 0;
  const bool others_write = (st.st_mode & (S_IWGRP | S_IWOTH)) != 0;
  return S_ISDIR(st.st_mode) && owner && (!others_write || (st.st_mode & S_ISVTX) != 0);
}

// A new name for the private directory.
std::string random_name() {
  constexpr std::string_view letters =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  unsigned char bytes[temp_random_chars] = {};
  size_t got = 0;
  while (got < sizeof bytes) {
    const ssize_t n = ::getrandom(bytes + got, sizeof bytes - got, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<size_t>(n);
  }
  std::string name(temp_prefix);
  for (const unsigned char byte : bytes) name += letters[byte % letters.size()];
  return name;
}

// Why making the directory or its link failed, for the message when every
// root failed.
struct Failure {
  std::string what = "cannot make a temporary directory";
  int error = ENAMETOOLONG;
};

// Makes the private directory in `root` (a resolved path) and the link
// `name` to `target` in it; false, with `failure` set, when the root cannot
// take them.
bool make_in_root(const std::string& root, const std::string& name, const std::string& target,
                  PrivateDir& made, Failure& failure) {
  failure = Failure{};
  const std::string shown_root = root.empty() ? "/" : root;
  made.root_fd = ::open(shown_root.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  struct stat st {};
  if (made.root_fd < 0 || ::fstat(made.root_fd, &st) != 0) {
    failure.error = errno;
    return false;
  }
  if (!safe_root(st)) {
    failure.what = "cannot make a temporary directory in " + shown(shown_root);
    failure.error = EPERM;
    return false;
  }
  int made_dir = -1;
  for (int tries = 0; tries < temp_name_tries && made_dir != 0; ++tries) {
    made.name = random_name();
    // The mode is the private one whatever the umask.
    const mode_t mask = ::umask(~private_mode & 0777);
    made_dir = ::mkdirat(made.root_fd, made.name.c_str(), private_mode);
    failure.error = errno;
    ::umask(mask);
    if (made_dir != 0 && failure.error != EEXIST) break;
  }
  if (made_dir != 0) return false;
  made.dir_fd =
      ::openat(made.root_fd, made.name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (made.dir_fd < 0 || ::fstat(made.dir_fd, &st) != 0) {
    failure.error = errno;
    return false;
  }
  if (st.st_uid != ::geteuid() || (st.st_mode & 07777) != private_mode) {
    failure.error = EPERM;
    return false;
  }
  made.path = root + "/" + made.name;
  if (::symlinkat(target.c_str(), made.dir_fd, name.c_str()) != 0) {
    failure.what = "cannot make the link " + shown(made.path + "/" + name);
    failure.error = errno;
    return false;
  }
  made.link = name;
  return true;
}

// The private directory and the link in it, in the first root (TMPDIR, else
// /tmp) that is safe, short enough that dbfpeek's qualified name of `name`
// in it stays within its limit, and takes both. A root is resolved first:
// dbfpeek counts its working directory as the host gives it, links
// resolved.
bool make_private_dir(const std::string& name, const std::string& target, PrivateDir& made,
                      Failure& failure) {
  std::vector<std::string> roots;
  const char* tmpdir = std::getenv("TMPDIR");
  if (tmpdir != nullptr && tmpdir[0] == '/') roots.emplace_back(tmpdir);
  roots.emplace_back(fallback_temp_root);
  const size_t own_length = 1 + temp_prefix.size() + temp_random_chars;
  for (const std::string& given : roots) {
    std::string root(PATH_MAX, '\0');
    if (::realpath(given.c_str(), root.data()) == nullptr) {
      failure.error = errno;
      continue;
    }
    root.resize(std::strlen(root.c_str()));
    if (root == "/") root.clear();
    if (drive_prefix.size() + root.size() + own_length + 1 + name.size() > longest_qualified_name) {
      failure = Failure{};
      continue;
    }
    if (make_in_root(root, name, target, made, failure)) return true;
    made.remove();
  }
  return false;
}

// The terminal's settings at start, put back by an end that cannot be the
// death dbfpeek had.
struct StartTerminal {
  int fd = -1;
  termios settings{};
} start_terminal;

void read_start_terminal() {
  for (const int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
    if (::isatty(fd) && ::tcgetattr(fd, &start_terminal.settings) == 0) {
      start_terminal.fd = fd;
      return;
    }
  }
}

void put_back_start_terminal() {
  const int fd = start_terminal.fd;
  if (fd >= 0 && dbfpeek::platform::terminal_in_front(fd)) {
    ::tcsetattr(fd, TCSANOW, &start_terminal.settings);
  }
}

// Every signal that is passed on, as a mask.
std::uint64_t passed_on_mask() {
  std::uint64_t mask = 0;
  for (int sig = 1; sig < NSIG; ++sig) {
    if (passed_on(sig)) mask |= dbfpeek::platform::signal_bit(sig);
  }
  return mask;
}

void install_forwarding() {
  using dbfpeek::platform::library_reserved;
  // SIGCONT first: it is always handled, and the library's own signals take
  // its way of return.
  std::vector<int> order = {SIGCONT};
  for (int sig = 1; sig < NSIG; ++sig) {
    if (sig != SIGCONT && passed_on(sig)) order.push_back(sig);
  }
  for (const int sig : order) {
    Started& start = start_actions[sig];
    if (library_reserved(sig)) {
      if (!dbfpeek::platform::read_kernel_action(sig, start.kernel)) continue;
      if (start.kernel.handler == SIG_IGN) continue;
      start.installed = dbfpeek::platform::set_handler_like(sig, forward_library_signal, SIGCONT);
      continue;
    }
    if (::sigaction(sig, nullptr, &start.action) != 0) continue;
    // A signal ignored at start (a background job's SIGINT) stays ignored.
    if (!(start.action.sa_flags & SA_SIGINFO) && start.action.sa_handler == SIG_IGN) continue;
    struct sigaction action {};
    action.sa_sigaction = forward;
    action.sa_flags = SA_SIGINFO | SA_RESTART;
    sigfillset(&action.sa_mask);
    start.installed = ::sigaction(sig, &action, nullptr) == 0;
  }
}

void restore_start_actions() {
  for (int sig = 1; sig < NSIG; ++sig) {
    Started& start = start_actions[sig];
    if (!start.installed) continue;
    if (dbfpeek::platform::library_reserved(sig)) {
      dbfpeek::platform::write_kernel_action(sig, start.kernel);
    } else {
      ::sigaction(sig, &start.action, nullptr);
    }
    start.installed = false;
  }
}

// Ends this process as dbfpeek ended: by the same signal (its default
// action), or, should that not end it, with the terminal's settings of the
// start and 128 + the signal's number.
int die_like(int sig) {
  dbfpeek::platform::set_default_action(sig);
  dbfpeek::platform::deliver_to_self(sig);
  put_back_start_terminal();
  return exit_by_signal_base + sig;
}

// In the child: the opener's end ends dbfpeek too; the actions and the mask
// of the start back; into the private directory; dbfpeek. Returns only on a
// failure, with the status to end with.
int start_dbfpeek(pid_t opener, const PrivateDir& made, const std::string& program,
                  std::vector<char*>& argv, std::uint64_t start_mask) {
  ::prctl(PR_SET_PDEATHSIG, parent_death_signal);
  // The opener has gone already: no one waits for dbfpeek.
  if (::getppid() != opener) return exit_failure;
  restore_start_actions();
  dbfpeek::platform::set_signal_mask(start_mask);
  std::string line;
  int status = exit_not_started;
  if (::fchdir(made.dir_fd) != 0) {
    line = "dbfpeek-open: cannot enter the temporary directory " + shown(made.path) + ": " +
           std::strerror(errno) + "\n";
    status = exit_failure;
  } else {
    ::execv(program.c_str(), argv.data());
    line = "dbfpeek-open: cannot start " + program + ": " + std::strerror(errno) + "\n";
  }
  [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, line.data(), line.size());
  return status;
}

// Waits for dbfpeek's end without reaping it, so that its PID stays its own
// while a signal may still be passed to it. A stop of dbfpeek stops this
// program too, so that the shell sees the job stopped; a continue of this
// program is passed on. False, with errno, when the wait fails.
bool wait_for_end(pid_t pid) {
  for (;;) {
    siginfo_t info{};
    if (::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WSTOPPED | WNOWAIT) != 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (info.si_code != CLD_STOPPED) return true;
    // Taken, then this program stops as dbfpeek did.
    siginfo_t taken{};
    while (::waitid(P_PID, static_cast<id_t>(pid), &taken, WSTOPPED) != 0 && errno == EINTR) {
    }
    ::raise(SIGSTOP);
  }
}

int open_with_dbfpeek(const std::string& path, int table_fd) {
  const std::string program = dbfpeek_program();
  if (program.empty()) return fail("dbfpeek", "not found beside dbfpeek-open nor installed");
  const std::string target = link_target(path, table_fd);
  if (target.empty()) return fail(shown(path), std::strerror(errno));
  const size_t slash = path.rfind('/');
  const std::string own_name = slash == std::string::npos ? path : path.substr(slash + 1);
  const std::string name = short_name(own_name, siblings(path));
  const std::string sidecar = sidecar_of(path);

  // From here to the child's start a signal waits, then goes to the child.
  const std::uint64_t forwarded = passed_on_mask();
  const std::uint64_t start_mask = dbfpeek::platform::block_signals(forwarded);
  install_forwarding();

  PrivateDir made;
  Failure failure;
  if (!make_private_dir(name, target, made, failure))
    return fail(failure.what, std::strerror(failure.error));
  // Without the link dbfpeek shows the table by its header alone.
  const std::string sidecar_link =
      std::string(base_of(name)) + "." + std::string(dbfpeek::charset_sidecar);
  if (!sidecar.empty() && ::symlinkat(sidecar.c_str(), made.dir_fd, sidecar_link.c_str()) == 0) {
    made.sidecar = sidecar_link;
  }

  std::string argument = name;
  std::vector<char*> argv = {const_cast<char*>(program.c_str()), argument.data(), nullptr};
  const pid_t opener = ::getpid();
  const pid_t pid = ::fork();
  if (pid < 0) return fail("cannot start dbfpeek", std::strerror(errno));
  if (pid == 0) ::_exit(start_dbfpeek(opener, made, program, argv, start_mask));
  ::close(table_fd);
  child.store(pid);
  dbfpeek::platform::set_signal_mask(start_mask);
  const bool ended = wait_for_end(pid);
  const int wait_error = errno;
  // Signals after dbfpeek's end would find no one to pass them to.
  dbfpeek::platform::block_signals(forwarded);
  child.store(0);
  int status = 0;
  while (ended && ::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  made.remove();
  restore_start_actions();
  if (!ended) {
    dbfpeek::platform::set_signal_mask(start_mask);
    return fail("cannot wait for dbfpeek", std::strerror(wait_error));
  }
  if (WIFSIGNALED(status)) return die_like(WTERMSIG(status));
  dbfpeek::platform::set_signal_mask(start_mask);
  return WEXITSTATUS(status);
}

}  // namespace

int main(int argc, char** argv) {
  // A SIGCHLD ignored by whoever started this program would have dbfpeek's
  // end reaped by the kernel, and its status lost.
  ::signal(SIGCHLD, SIG_DFL);
  std::setlocale(LC_CTYPE, "");
  utf8_messages = std::strcmp(::nl_langinfo(CODESET), "UTF-8") == 0;
  read_start_terminal();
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
    } else if (!options_end && (arg == "--encoding" || arg.rfind("--encoding=", 0) == 0)) {
      // dbfpeek takes the set from its environment.
      std::string name;
      if (arg == "--encoding") {
        if (i + 1 >= argc)
          return held(hold, fail("--encoding", "a character set name must follow"));
        name = argv[++i];
      } else {
        name = std::string(arg.substr(std::string_view("--encoding=").size()));
      }
      ::setenv(dbfpeek::encoding_variable, name.c_str(), 1);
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
  int table_fd = -1;
  const std::string reason = open_table(paths[0], table_fd);
  if (!reason.empty()) return held(hold, fail(shown(paths[0]), reason));
  return held(hold, open_with_dbfpeek(paths[0], table_fd));
}
