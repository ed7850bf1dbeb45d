// The program as a child process of the test, with standard input and output
// on descriptors the test holds (files, pipes, sockets), and what /proc tells
// of it while it runs.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

#include "tests/harness/temp_dir.h"

namespace dbfpeek::testing {

// The state letter of a process in /proc (R, S, T, Z ...), or 0.
inline char process_state(pid_t pid) {
  const std::string stat = read_file("/proc/" + std::to_string(pid) + "/stat");
  const size_t close = stat.rfind(')');
  return close == std::string::npos || close + 2 >= stat.size() ? 0 : stat[close + 2];
}

// Starts the program with `args` on the given standard input and output in
// the test's working directory; standard error goes to `err_fd`, or to
// /dev/null when it is -1.
inline pid_t start_with_descriptors(const std::vector<std::string>& args, int in_fd, int out_fd,
                                    int err_fd = -1) {
  std::vector<std::string> argv_strings = {DBFPEEK_BINARY};
  argv_strings.insert(argv_strings.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& a : argv_strings) argv.push_back(a.data());
  argv.push_back(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    if (dup2(in_fd, 0) < 0 || dup2(out_fd, 1) < 0) _exit(126);
    const int err = err_fd >= 0 ? err_fd : ::open("/dev/null", O_WRONLY);
    if (err < 0 || dup2(err, 2) < 0) _exit(126);
    ::close_range(3, ~0U, 0);
    ::signal(SIGPIPE, SIG_DFL);
    execv(argv[0], argv.data());
    _exit(127);
  }
  return pid;
}

// Waits for the child's end; its wait status, or -1 (the child killed) when
// it did not end within timeout_ms.
inline int wait_for_end(pid_t pid, int timeout_ms) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  int status = 0;
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      return -1;
    }
    // Waiting on the child's end, checked every few milliseconds.
    usleep(2000);
  }
  return status;
}

inline int run_with_descriptors(const std::vector<std::string>& args, int in_fd, int out_fd,
                                int timeout_ms = 20000) {
  return wait_for_end(start_with_descriptors(args, in_fd, out_fd), timeout_ms);
}

// What a run with redirected streams left: its standard output and error,
// and its wait status (-1 when it was killed at the timeout).
struct Finished {
  std::string out;
  std::string err;
  int wait_status = -1;
  // The status as a shell gives it in $?: the exit status, or 128 and the
  // signal that ended the program.
  int exit_code() const {
    if (WIFEXITED(wait_status)) return WEXITSTATUS(wait_status);
    return WIFSIGNALED(wait_status) ? 128 + WTERMSIG(wait_status) : -1;
  }
};

// Where the redirected keys come from: a file, or a pipe the keys were
// written into and whose writing end is closed.
enum class KeysFrom { file, pipe };

// Runs the program with `args` in the working directory, `keys` as its
// standard input and its standard output and error going to files in `dir`.
inline Finished run_piped(const TempDir& dir, const std::vector<std::string>& args,
                          const std::string& keys, KeysFrom from = KeysFrom::file,
                          int timeout_ms = 20000) {
  int in_fd = -1;
  if (from == KeysFrom::file) {
    dir.write("keys", keys);
    in_fd = ::open(dir.path("keys").c_str(), O_RDONLY | O_CLOEXEC);
  } else {
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) return {};
    // The keys a test types fit in the pipe's buffer.
    if (::write(ends[1], keys.data(), keys.size()) != static_cast<ssize_t>(keys.size())) return {};
    ::close(ends[1]);
    in_fd = ends[0];
  }
  const int out_fd =
      ::open(dir.path("out").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  const int err_fd =
      ::open(dir.path("err").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  Finished f;
  if (in_fd >= 0 && out_fd >= 0 && err_fd >= 0) {
    f.wait_status = wait_for_end(start_with_descriptors(args, in_fd, out_fd, err_fd), timeout_ms);
  }
  for (const int fd : {in_fd, out_fd, err_fd}) {
    if (fd >= 0) ::close(fd);
  }
  f.out = read_file(dir.path() / "out");
  f.err = read_file(dir.path() / "err");
  return f;
}

}  // namespace dbfpeek::testing
