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

// Starts the program with `args` on the given standard input and output
// (standard error goes to /dev/null) in the test's working directory.
inline pid_t start_with_descriptors(const std::vector<std::string>& args, int in_fd, int out_fd) {
  std::vector<std::string> argv_strings = {DBFPEEK_BINARY};
  argv_strings.insert(argv_strings.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& a : argv_strings) argv.push_back(a.data());
  argv.push_back(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    if (dup2(in_fd, 0) < 0 || dup2(out_fd, 1) < 0) _exit(126);
    const int null = ::open("/dev/null", O_WRONLY);
    if (null < 0 || dup2(null, 2) < 0) _exit(126);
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

}  // namespace dbfpeek::testing
