// Support for the fuzz targets: taking typed values off the front of a fuzz
// input, a file in memory for a target's output, and the errno values of the
// host calls they make fail (through the tests' scripted file system, over a
// tree in memory).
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
#include <string>
#include <string_view>

// A property of the run that must hold: on failure it names itself and
// aborts, which the fuzzer reports as a crash with the input. Built into the
// seeded test of the normal builds (DBFPEEK_FUZZ_CHECK_THROWS) it throws
// instead, so that the test can say which input of which target failed.
#ifdef DBFPEEK_FUZZ_CHECK_THROWS
#include <stdexcept>
namespace dbfpeek::fuzz {
struct CheckFailed : std::logic_error {
  using std::logic_error::logic_error;
};
}  // namespace dbfpeek::fuzz
#define FUZZ_CHECK(condition)                                                              \
  do {                                                                                     \
    if (!(condition))                                                                      \
      throw ::dbfpeek::fuzz::CheckFailed(std::string("check failed: " #condition " (") +   \
                                         __FILE__ + ":" + std::to_string(__LINE__) + ")"); \
  } while (0)
#else
#define FUZZ_CHECK(condition)                                                             \
  do {                                                                                    \
    if (!(condition)) {                                                                   \
      std::fprintf(stderr, "check failed: %s (%s:%d)\n", #condition, __FILE__, __LINE__); \
      std::abort();                                                                       \
    }                                                                                     \
  } while (0)
#endif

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

// The errno values a host call may fail with, for the injected failures.
inline constexpr int host_errors[] = {
    EIO,   EACCES, EPERM,  ENOENT,  ENOTDIR, EMFILE,       ENFILE,    ENOMEM, EINTR,  EAGAIN,
    EBUSY, ENXIO,  ENODEV, ETXTBSY, ELOOP,   ENAMETOOLONG, EOVERFLOW, EROFS,  ESTALE, EBADF};

}  // namespace dbfpeek::fuzz
