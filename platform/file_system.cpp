// The real host's file calls: thin wrappers over the system calls.
#include "platform/file_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace dbfpeek::platform {

namespace {

// Shared by status and status_of, so a path and an open descriptor are classed alike. FIFOs,
// devices and sockets come out as `other`.
FileStatus status_from(const struct stat& st) {
  FileStatus out;
  if (S_ISREG(st.st_mode)) {
    out.kind = FileKind::regular;
  } else if (S_ISDIR(st.st_mode)) {
    out.kind = FileKind::directory;
  } else {
    out.kind = FileKind::other;
  }
  out.size = static_cast<int64_t>(st.st_size);
  return out;
}

}  // namespace

int HostFileSystem::open_read(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  return fd >= 0 ? fd : -errno;
}

int HostFileSystem::status(const std::string& path, FileStatus& out) {
  struct stat st;
  // On failure `out` keeps what the caller had in it.
  if (::stat(path.c_str(), &st) != 0) return -errno;
  out = status_from(st);
  return 0;
}

int HostFileSystem::status_of(int fd, FileStatus& out) {
  struct stat st;
  if (::fstat(fd, &st) != 0) return -errno;
  out = status_from(st);
  return 0;
}

int64_t HostFileSystem::read_at(int fd, char* buffer, std::size_t n, int64_t offset) {
  // pread leaves the descriptor's own file position alone, so reads at different offsets do not
  // disturb each other. The count may be less than n.
  const ssize_t k = ::pread(fd, buffer, n, static_cast<off_t>(offset));
  return k >= 0 ? static_cast<int64_t>(k) : -errno;
}

int HostFileSystem::close(int fd) {
  return ::close(fd) == 0 ? 0 : -errno;
}

int HostFileSystem::list_directory(const std::string& path, std::vector<std::string>& names) {
  names.clear();
  DIR* dir = ::opendir(path.c_str());
  if (dir == nullptr) return -errno;
  int result = 0;
  for (;;) {
    // readdir returns null both at the end and on an error, and leaves errno alone at the end.
    // Clearing it before each call tells the two apart.
    errno = 0;
    const dirent* entry = ::readdir(dir);
    if (entry == nullptr) {
      // Taken before closedir, which may change errno. After an error, the names read so far stay
      // in `names`.
      result = -errno;  // 0 at the end of the directory
      break;
    }
    if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
    names.emplace_back(entry->d_name);
  }
  ::closedir(dir);
  return result;
}

int HostFileSystem::current_directory(std::string& out) {
  std::string buffer(256, '\0');
  for (;;) {
    if (::getcwd(buffer.data(), buffer.size()) != nullptr) {
      out.assign(buffer.c_str());
      return 0;
    }
    // ERANGE means the path and its ending NUL did not fit: 255 characters fit the first buffer,
    // 256 need the doubling to 512. Any other error ends the loop.
    if (errno != ERANGE) return -errno;
    buffer.resize(buffer.size() * 2);
  }
}

bool HostFileSystem::exists_as_given(const std::string& path) {
  struct stat st;
  // Every failure of stat, a denied search permission included, counts as false.
  return ::stat(path.c_str(), &st) == 0;
}

HostFileSystem& host_file_system() {
  static HostFileSystem host;
  return host;
}

}  // namespace dbfpeek::platform
