// The host's file calls, behind one small interface: the real host, or a test
// double that injects a failure into any one call. Knows nothing of tables or
// of the name rules; every call reports a failure as a negative errno value
// and retries nothing (EINTR included), so the caller decides.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace dbfpeek::platform {

enum class FileKind { regular, directory, other };

struct FileStatus {
  FileKind kind = FileKind::other;
  int64_t size = 0;
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;

  // Opens for reading only, never creating, never becoming the controlling
  // terminal, never blocking (a FIFO opens at once). A descriptor, or -errno.
  virtual int open_read(const std::string& path) = 0;
  // What the path names, following symbolic links. 0, or -errno.
  virtual int status(const std::string& path, FileStatus& out) = 0;
  // What an open descriptor is. 0, or -errno.
  virtual int status_of(int fd, FileStatus& out) = 0;
  // One positioned read of up to n bytes into buffer: the byte count (0 at
  // and beyond the end), or -errno.
  virtual int64_t read_at(int fd, char* buffer, std::size_t n, int64_t offset) = 0;
  // Releases the descriptor. 0, or -errno (after -EINTR it is released too).
  virtual int close(int fd) = 0;
  // The entry names of a directory, "." and ".." left out, in the host's
  // order. 0, or -errno.
  virtual int list_directory(const std::string& path, std::vector<std::string>& names) = 0;
  // The process's working directory, an absolute path. 0, or -errno.
  virtual int current_directory(std::string& out) = 0;
  // Whether the path, taken byte for byte, names something that exists
  // (symbolic links followed). Only a shortcut past looking names up: false
  // whenever that is not known for sure, never a failure.
  virtual bool exists_as_given(const std::string& path) {
    (void)path;
    return false;
  }
};

// The real host. Holds no state; tests derive from it to change one call.
class HostFileSystem : public FileSystem {
 public:
  int open_read(const std::string& path) override;
  int status(const std::string& path, FileStatus& out) override;
  int status_of(int fd, FileStatus& out) override;
  int64_t read_at(int fd, char* buffer, std::size_t n, int64_t offset) override;
  int close(int fd) override;
  int list_directory(const std::string& path, std::vector<std::string>& names) override;
  int current_directory(std::string& out) override;
  bool exists_as_given(const std::string& path) override;
};

// The one real host file system of the process.
HostFileSystem& host_file_system();

}  // namespace dbfpeek::platform
