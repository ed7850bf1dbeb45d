// Support for the fuzz targets: taking typed values off the front of a fuzz
// input, a file in memory for a target's output, and a file system in memory that serves a small
// tree (the table image among it) and fails one chosen call, so that the real file channel, name
// rules and host mapping run without touching the host.
#pragma once

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_system.h"

// A property of the run that must hold: on failure it names itself and
// aborts, which the fuzzer reports as a crash with the input.
#define FUZZ_CHECK(condition)                                                             \
  do {                                                                                    \
    if (!(condition)) {                                                                   \
      std::fprintf(stderr, "check failed: %s (%s:%d)\n", #condition, __FILE__, __LINE__); \
      std::abort();                                                                       \
    }                                                                                     \
  } while (0)

namespace dbfpeek::fuzz {

// Reads the front of a fuzz input; past its end every value is zero.
class InputReader {
 public:
  InputReader(const uint8_t* data, size_t size)
      : data_(reinterpret_cast<const char*>(data), size) {}

  uint8_t byte() {
    if (data_.empty()) return 0;
    const auto b = static_cast<uint8_t>(data_.front());
    data_.remove_prefix(1);
    return b;
  }
  uint16_t u16() {
    const uint16_t low = byte();
    return static_cast<uint16_t>(low | (byte() << 8));
  }
  uint32_t u32() {
    const uint32_t low = u16();
    return low | (static_cast<uint32_t>(u16()) << 16);
  }
  // Up to n bytes.
  std::string bytes(size_t n) {
    n = std::min(n, data_.size());
    std::string s(data_.substr(0, n));
    data_.remove_prefix(n);
    return s;
  }
  // A piece whose length comes first, as one byte.
  std::string piece() { return bytes(byte()); }
  std::string rest() { return bytes(data_.size()); }
  bool empty() const { return data_.empty(); }

 private:
  std::string_view data_;
};

// A file in memory for what a target writes; kept for the whole run.
inline int memory_file(const char* name) {
  const int fd = memfd_create(name, 0);
  if (fd < 0) std::abort();
  return fd;
}

// What was written into the memory file since the last take; the file is
// empty again after it.
inline std::string take_written(int fd) {
  const off_t length = lseek(fd, 0, SEEK_CUR);
  std::string bytes(static_cast<size_t>(length), '\0');
  if (length > 0 && pread(fd, bytes.data(), bytes.size(), 0) != length) std::abort();
  if (ftruncate(fd, 0) != 0 || lseek(fd, 0, SEEK_SET) != 0) std::abort();
  return bytes;
}

// A tree of directories and files in memory. Paths are absolute host paths
// ("/", "/DATA/T.DBF"). One call, counted over all calls, may be made to fail
// with a chosen errno.
class MemoryFileSystem : public platform::FileSystem {
 public:
  std::string cwd = "/";
  int fail_at_call = -1;  // 0-based count of the call that fails; -1: none
  int fail_errno = EIO;
  int open_descriptors = 0;

  MemoryFileSystem() { dirs_["/"]; }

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
    if (int e = injected()) return -e;
    if (dirs_.count(strip(path))) return -EISDIR;
    auto it = files_.find(path);
    if (it == files_.end()) return -ENOENT;
    const int fd = next_fd_++;
    open_[fd] = path;
    ++open_descriptors;
    return fd;
  }
  int status(const std::string& path, platform::FileStatus& out) override {
    if (int e = injected()) return -e;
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
    if (int e = injected()) return -e;
    auto it = open_.find(fd);
    if (it == open_.end()) return -EBADF;
    out = {platform::FileKind::regular, static_cast<int64_t>(files_[it->second].size())};
    return 0;
  }
  int64_t read_at(int fd, char* buffer, std::size_t n, int64_t offset) override {
    if (int e = injected()) return -e;
    auto it = open_.find(fd);
    if (it == open_.end()) return -EBADF;
    if (offset < 0) return -EINVAL;
    const std::string& bytes = files_[it->second];
    if (static_cast<uint64_t>(offset) >= bytes.size()) return 0;
    const size_t k = std::min(n, bytes.size() - static_cast<size_t>(offset));
    std::memcpy(buffer, bytes.data() + offset, k);
    return static_cast<int64_t>(k);
  }
  int close(int fd) override {
    const int e = injected();
    if (open_.erase(fd) == 0) return -EBADF;
    --open_descriptors;
    return e ? -e : 0;
  }
  int list_directory(const std::string& path, std::vector<std::string>& names) override {
    if (int e = injected()) return -e;
    auto it = dirs_.find(strip(path));
    if (it == dirs_.end()) return files_.count(path) ? -ENOTDIR : -ENOENT;
    names = it->second;
    return 0;
  }
  int current_directory(std::string& out) override {
    if (int e = injected()) return -e;
    out = cwd;
    return 0;
  }

  // Whether `path` (as the channel builds it) names something in the tree.
  bool has(const std::string& path) const { return dirs_.count(strip(path)) || files_.count(path); }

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
  int injected() { return calls_++ == fail_at_call ? fail_errno : 0; }

  std::map<std::string, std::vector<std::string>> dirs_;
  std::map<std::string, std::string> files_;
  std::map<int, std::string> open_;
  int next_fd_ = 3;
  int calls_ = 0;
};

// The errno values a host call may fail with, for the injected failures.
inline constexpr int host_errors[] = {
    EIO,   EACCES, EPERM,  ENOENT,  ENOTDIR, EMFILE,       ENFILE,    ENOMEM, EINTR,  EAGAIN,
    EBUSY, ENXIO,  ENODEV, ETXTBSY, ELOOP,   ENAMETOOLONG, EOVERFLOW, EROFS,  ESTALE, EBADF};

}  // namespace dbfpeek::fuzz
