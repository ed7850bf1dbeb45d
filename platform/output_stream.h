// Standard output as a byte stream (the console's stream route): bytes are
// gathered in a buffer and written out by flush(). A failed write (a full
// disk, a closed pipe) is not reported; the bytes are dropped.
#pragma once

#include <string>
#include <string_view>

namespace dbfpeek::platform {

class OutputStream {
 public:
  explicit OutputStream(int fd = 1) : fd_(fd) {}
  ~OutputStream();
  OutputStream(const OutputStream&) = delete;
  OutputStream& operator=(const OutputStream&) = delete;

  void write(std::string_view bytes);
  void write_byte(char byte);
  void flush();

 private:
  int fd_;
  std::string buffer_;
};

// Writes all bytes to fd, retrying after signals and short writes; false when
// the descriptor refuses them. Async-signal-safe.
bool write_all(int fd, const char* data, size_t size);

}  // namespace dbfpeek::platform
