// A host file system for tests: its working directory is set by the test and
// its calls can be made to fail one by one.
#pragma once

#include <cerrno>
#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "platform/file_system.h"

namespace dbfpeek::testing {

enum class HostCall { open, status, status_of, read, close, list, cwd };

// The real host, with an injected working directory and scripted failures:
// each call takes the next errno queued for it, if any, instead of going to
// the host (a queued 0 lets that call through; a scripted close still
// releases the descriptor).
class ScriptedFileSystem : public platform::HostFileSystem {
 public:
  std::string cwd = "/";
  std::map<HostCall, std::deque<int>> failures;
  std::map<HostCall, int> calls;
  std::vector<int64_t> read_offsets;
  int last_fd = -1;

  void fail(HostCall call, int error, int times = 1) {
    for (int i = 0; i < times; ++i) failures[call].push_back(error);
  }

  int open_read(const std::string& path) override {
    if (int e = next(HostCall::open)) return -e;
    return last_fd = HostFileSystem::open_read(path);
  }
  int status(const std::string& path, platform::FileStatus& out) override {
    if (int e = next(HostCall::status)) return -e;
    return HostFileSystem::status(path, out);
  }
  int status_of(int fd, platform::FileStatus& out) override {
    if (int e = next(HostCall::status_of)) return -e;
    return HostFileSystem::status_of(fd, out);
  }
  int64_t read_at(int fd, char* buffer, std::size_t n, int64_t offset) override {
    if (int e = next(HostCall::read)) return -e;
    read_offsets.push_back(offset);
    return HostFileSystem::read_at(fd, buffer, n, offset);
  }
  int close(int fd) override {
    int e = next(HostCall::close);
    int r = HostFileSystem::close(fd);
    return e ? -e : r;
  }
  int list_directory(const std::string& path, std::vector<std::string>& names) override {
    if (int e = next(HostCall::list)) return -e;
    return HostFileSystem::list_directory(path, names);
  }
  int current_directory(std::string& out) override {
    if (int e = next(HostCall::cwd)) return -e;
    out = cwd;
    return 0;
  }

 private:
  int next(HostCall call) {
    ++calls[call];
    auto& queue = failures[call];
    if (queue.empty()) return 0;
    int e = queue.front();
    queue.pop_front();
    return e;
  }
};

}  // namespace dbfpeek::testing
