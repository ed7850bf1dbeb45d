// The one host file system of the tests and the fuzz targets: the real host
// or a tree held in memory behind it, its working directory set by the test,
// its calls counted and made to fail one by one. Header-only and free of the
// test framework, so that the libFuzzer build takes it as it is.
#pragma once

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "platform/file_system.h"

namespace dbfpeek::testing {

enum class HostCall { open, status, status_of, read, close, list, cwd };

// Directories and files in memory under absolute host paths ("/",
// "/DATA/T.DBF"), so that a fuzz target reaches the real file channel, name
// rules and host mapping without touching the host.
class MemoryTree : public platform::FileSystem {
 public:
  MemoryTree() { dirs_["/"]; }

  void add_directory(const std::string& path) {
    dirs_[path];
    dirs_[parent(path)].push_back(base(path));
  }
  void add_file(const std::string& path, std::string bytes) {
    files_[path] = std::move(bytes);
    dirs_[parent(path)].push_back(base(path));
  }
  std::string& file(const std::string& path) { return files_[path]; }

  int open_read(const std::string& path) override {
    if (dirs_.count(strip(path))) return -EISDIR;
    if (!files_.count(path)) return -ENOENT;
    const int fd = next_fd_++;
    open_[fd] = path;
    return fd;
  }
  int status(const std::string& path, platform::FileStatus& out) override {
    if (dirs_.count(strip(path))) {
      out = {platform::FileKind::directory, 0};
      return 0;
    }
    auto it = files_.find(path);
    if (it == files_.end()) return path.back() == '/' ? -ENOTDIR : -ENOENT;
    out = {platform::FileKind::regular, static_cast<int64_t>(it->second.size())};
    return 0;
  }
  int status_of(int fd, platform::FileStatus& out) override {
    auto it = open_.find(fd);
    if (it == open_.end()) return -EBADF;
    out = {platform::FileKind::regular, static_cast<int64_t>(files_[it->second].size())};
    return 0;
  }
  int64_t read_at(int fd, char* buffer, std::size_t n, int64_t offset) override {
    auto it = open_.find(fd);
    if (it == open_.end()) return -EBADF;
    if (offset < 0) return -EINVAL;
    const std::string& bytes = files_[it->second];
    if (static_cast<uint64_t>(offset) >= bytes.size()) return 0;
    const size_t k = std::min(n, bytes.size() - static_cast<size_t>(offset));
    std::memcpy(buffer, bytes.data() + offset, k);
    return static_cast<int64_t>(k);
  }
  int close(int fd) override { return open_.erase(fd) ? 0 : -EBADF; }
  int list_directory(const std::string& path, std::vector<std::string>& names) override {
    auto it = dirs_.find(strip(path));
    if (it == dirs_.end()) return files_.count(path) ? -ENOTDIR : -ENOENT;
    names = it->second;
    return 0;
  }
  int current_directory(std::string& out) override {
    out = "/";
    return 0;
  }

 private:
  static std::string strip(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
  }
  static std::string parent(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == 0 ? "/" : path.substr(0, slash);
  }
  static std::string base(const std::string& path) { return path.substr(path.rfind('/') + 1); }

  std::map<std::string, std::vector<std::string>> dirs_;
  std::map<std::string, std::string> files_;
  std::map<int, std::string> open_;
  int next_fd_ = 3;
};

// The real host, or the tree in memory, with an injected working directory
// and scripted failures: each call takes the next errno queued for it, if
// any, instead of going on (a queued 0 lets that call through); the call
// counted `fail_at_call` over all calls fails with `fail_errno`. A scripted
// close still releases the descriptor.
class ScriptedFileSystem : public platform::FileSystem {
 public:
  enum class Backing { host, memory };
  explicit ScriptedFileSystem(Backing backing = Backing::host)
      : backing_(backing == Backing::memory ? static_cast<platform::FileSystem&>(tree)
                                            : platform::host_file_system()) {}
  ScriptedFileSystem(const ScriptedFileSystem&) = delete;
  ScriptedFileSystem& operator=(const ScriptedFileSystem&) = delete;

  std::string cwd = "/";
  std::map<HostCall, std::deque<int>> failures;
  int fail_at_call = -1;  // 0-based count over all calls; -1: none
  int fail_errno = EIO;
  std::map<HostCall, int> calls;
  std::vector<int64_t> read_offsets;
  int last_fd = -1;
  int open_descriptors = 0;
  MemoryTree tree;  // what Backing::memory serves

  void fail(HostCall call, int error, int times = 1) {
    for (int i = 0; i < times; ++i) failures[call].push_back(error);
  }

  int open_read(const std::string& path) override {
    if (int e = next(HostCall::open)) return -e;
    const int fd = backing_.open_read(path);
    if (fd >= 0) ++open_descriptors;
    return last_fd = fd;
  }
  int status(const std::string& path, platform::FileStatus& out) override {
    if (int e = next(HostCall::status)) return -e;
    return backing_.status(path, out);
  }
  int status_of(int fd, platform::FileStatus& out) override {
    if (int e = next(HostCall::status_of)) return -e;
    return backing_.status_of(fd, out);
  }
  int64_t read_at(int fd, char* buffer, std::size_t n, int64_t offset) override {
    if (int e = next(HostCall::read)) return -e;
    read_offsets.push_back(offset);
    return backing_.read_at(fd, buffer, n, offset);
  }
  int close(int fd) override {
    const int e = next(HostCall::close);
    const int r = backing_.close(fd);
    if (r != -EBADF) --open_descriptors;  // released on every other outcome
    return e ? -e : r;
  }
  int list_directory(const std::string& path, std::vector<std::string>& names) override {
    if (int e = next(HostCall::list)) return -e;
    return backing_.list_directory(path, names);
  }
  int current_directory(std::string& out) override {
    if (int e = next(HostCall::cwd)) return -e;
    out = cwd;
    return 0;
  }
  bool exists_as_given(const std::string& path) override { return backing_.exists_as_given(path); }

 private:
  int next(HostCall call) {
    ++calls[call];
    if (total_calls_++ == fail_at_call) return fail_errno;
    auto& queue = failures[call];
    if (queue.empty()) return 0;
    int e = queue.front();
    queue.pop_front();
    return e;
  }

  platform::FileSystem& backing_;
  int total_calls_ = 0;
};

}  // namespace dbfpeek::testing
