// Preloaded into dbfpeek by end-to-end tests: one fault of the host, chosen
// by DBFPEEK_FAULT, that a real system shows only now and then.
//
//   nonblocking     standard output is O_NONBLOCK from the start (as a shell or
//                   pager can leave a shared pipe or terminal), and every other
//                   write to it finds no room (EAGAIN) and writes nothing;
//   short_reads     a positioned read of a file whose name ends in ".DBF"
//                   delivers at most three bytes, as network and FUSE file
//                   systems may;
//   raise_after_raw SIGTERM arrives right after the first change of the
//                   terminal to non-canonical input;
//   raise_in_restore SIGTERM arrives as the bytes that give the screen back
//                   are written (they start by resetting the scroll region),
//                   before they go out;
//   overflow_stack  the first sleep for a key (a poll without a timeout) runs
//                   the stack out, as a deep recursion would;
//   close_fails     the second close of a file whose name ends in ".DBF" (the
//                   table's channel; the first is the existence check's)
//                   reports EIO, as a network file system can; the
//                   descriptor is released all the same, as Linux does;
//   enter_fails     entering a directory (chdir, fchdir) is refused with
//                   EACCES, as a file system may refuse the search of a
//                   directory its owner just made (for dbfpeek-open);
//   signal_at_reap  right after a wait that reaps a child, SIGTERM is sent to
//                   the process, as a signal may arrive at any moment; a kill
//                   of the reaped PID that follows is not made but written to
//                   standard error as "kill of a reaped PID" (the PID may be
//                   another process's by then) (for dbfpeek-open).
#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

enum class Fault {
  none,
  nonblocking,
  short_reads,
  raise_after_raw,
  raise_in_restore,
  overflow_stack,
  close_fails,
  enter_fails,
  signal_at_reap
};

Fault chosen() {
  static const Fault fault = [] {
    const char* name = std::getenv("DBFPEEK_FAULT");
    if (name == nullptr) return Fault::none;
    if (std::strcmp(name, "nonblocking") == 0) return Fault::nonblocking;
    if (std::strcmp(name, "short_reads") == 0) return Fault::short_reads;
    if (std::strcmp(name, "raise_after_raw") == 0) return Fault::raise_after_raw;
    if (std::strcmp(name, "raise_in_restore") == 0) return Fault::raise_in_restore;
    if (std::strcmp(name, "overflow_stack") == 0) return Fault::overflow_stack;
    if (std::strcmp(name, "close_fails") == 0) return Fault::close_fails;
    if (std::strcmp(name, "enter_fails") == 0) return Fault::enter_fails;
    if (std::strcmp(name, "signal_at_reap") == 0) return Fault::signal_at_reap;
    return Fault::none;
  }();
  return fault;
}

template <typename F>
F next(const char* name) {
  return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

bool is_table(int fd) {
  char link[64];
  char path[4096];
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  const ssize_t n = readlink(link, path, sizeof path - 1);
  return n > 4 && std::memcmp(path + n - 4, ".DBF", 4) == 0;
}

constexpr char restore_start[] = "\x1b[r\x1b[";

__attribute__((constructor)) void set_up() {
  if (chosen() == Fault::nonblocking) fcntl(1, F_SETFL, fcntl(1, F_GETFL) | O_NONBLOCK);
}

}  // namespace

extern "C" ssize_t write(int fd, const void* data, size_t size) {
  using Write = ssize_t (*)(int, const void*, size_t);
  static const Write real = next<Write>("write");
  static bool refuse = false;
  if (chosen() == Fault::nonblocking && fd == 1 && size > 0 &&
      (fcntl(fd, F_GETFL) & O_NONBLOCK) != 0) {
    refuse = !refuse;
    if (refuse) {
      errno = EAGAIN;
      return -1;
    }
  }
  static bool raised = false;
  if (chosen() == Fault::raise_in_restore && !raised && size >= sizeof restore_start - 1 &&
      std::memcmp(data, restore_start, sizeof restore_start - 1) == 0) {
    raised = true;
    raise(SIGTERM);
  }
  return real(fd, data, size);
}

namespace {
size_t shortened(int fd, size_t size) {
  return chosen() == Fault::short_reads && size > 3 && is_table(fd) ? 3 : size;
}
}  // namespace

extern "C" ssize_t pread(int fd, void* buffer, size_t size, off_t offset) {
  using Pread = ssize_t (*)(int, void*, size_t, off_t);
  static const Pread real = next<Pread>("pread");
  return real(fd, buffer, shortened(fd, size), offset);
}

extern "C" ssize_t pread64(int fd, void* buffer, size_t size, off64_t offset) {
  using Pread = ssize_t (*)(int, void*, size_t, off64_t);
  static const Pread real = next<Pread>("pread64");
  return real(fd, buffer, shortened(fd, size), offset);
}

extern "C" int tcsetattr(int fd, int when, const struct termios* settings) {
  using Tcsetattr = int (*)(int, int, const struct termios*);
  static const Tcsetattr real = next<Tcsetattr>("tcsetattr");
  static bool raised = false;
  const int result = real(fd, when, settings);
  if (chosen() == Fault::raise_after_raw && !raised && result == 0 &&
      (settings->c_lflag & ICANON) == 0) {
    raised = true;
    raise(SIGTERM);
  }
  return result;
}

namespace {
// Deeper than any stack the process can have; each call keeps a kilobyte.
__attribute__((noinline)) int descend(int depth) {
  volatile char frame[1024];
  frame[0] = static_cast<char>(depth);
  if (depth > (1 << 30)) return frame[0];
  return descend(depth + 1) + frame[0];
}
}  // namespace

extern "C" int poll(struct pollfd* fds, nfds_t count, int timeout) {
  using Poll = int (*)(struct pollfd*, nfds_t, int);
  static const Poll real = next<Poll>("poll");
  if (chosen() == Fault::overflow_stack && timeout < 0) return descend(0);
  return real(fds, count, timeout);
}

extern "C" int close(int fd) {
  using Close = int (*)(int);
  static const Close real = next<Close>("close");
  static int table_closes = 0;
  // Asked before the close, while the descriptor still names the file.
  const bool table = chosen() == Fault::close_fails && is_table(fd);
  const int result = real(fd);
  if (table && ++table_closes == 2) {
    errno = EIO;
    return -1;
  }
  return result;
}

extern "C" int chdir(const char* path) {
  using Chdir = int (*)(const char*);
  static const Chdir real = next<Chdir>("chdir");
  if (chosen() == Fault::enter_fails) {
    errno = EACCES;
    return -1;
  }
  return real(path);
}

extern "C" int fchdir(int fd) {
  using Fchdir = int (*)(int);
  static const Fchdir real = next<Fchdir>("fchdir");
  if (chosen() == Fault::enter_fails) {
    errno = EACCES;
    return -1;
  }
  return real(fd);
}

namespace {
volatile pid_t reaped_pid = 0;

void after_reap(pid_t pid) {
  if (chosen() != Fault::signal_at_reap || pid <= 0) return;
  reaped_pid = pid;
  raise(SIGTERM);
}
}  // namespace

extern "C" pid_t waitpid(pid_t pid, int* status, int options) {
  using Waitpid = pid_t (*)(pid_t, int*, int);
  static const Waitpid real = next<Waitpid>("waitpid");
  const pid_t got = real(pid, status, options);
  const int saved = errno;
  if (got > 0 && status && (WIFEXITED(*status) || WIFSIGNALED(*status))) after_reap(got);
  errno = saved;
  return got;
}

extern "C" int waitid(idtype_t type, id_t id, siginfo_t* info, int options) {
  using Waitid = int (*)(idtype_t, id_t, siginfo_t*, int);
  static const Waitid real = next<Waitid>("waitid");
  const int got = real(type, id, info, options);
  const int saved = errno;
  if (got == 0 && (options & WNOWAIT) == 0 && info &&
      (info->si_code == CLD_EXITED || info->si_code == CLD_KILLED || info->si_code == CLD_DUMPED)) {
    after_reap(info->si_pid);
  }
  errno = saved;
  return got;
}

extern "C" int kill(pid_t pid, int sig) {
  using Kill = int (*)(pid_t, int);
  static const Kill real = next<Kill>("kill");
  if (chosen() == Fault::signal_at_reap && pid > 0 && pid == reaped_pid) {
    static const char said[] = "kill of a reaped PID\n";
    if (::write(STDERR_FILENO, said, sizeof said - 1) < 0) return -1;
    errno = ESRCH;
    return -1;
  }
  return real(pid, sig);
}
