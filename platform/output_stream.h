// Standard output as a byte stream (the console's stream route): bytes are
// gathered in a buffer and written out by flush(). A failed write (a full
// disk, a closed pipe) is not reported; the bytes are dropped.
#pragma once

#include <string>
#include <string_view>

namespace dbfpeek::platform {

class OutputStream {
 public:
  // `to_terminal`: the stream is a terminal that gets no screen handling (TERM
  // dumb). Control bytes that a terminal would act on (ESC and so escape
  // sequences, character-set shifts, backspace, DEL, and the 8-bit controls
  // 0x80 to 0x9F) are then written as '?', so that no table byte can drive
  // it; the line ends, tab, bell, VT and FF stay.
  explicit OutputStream(int fd = 1, bool to_terminal = false)
      : fd_(fd), to_terminal_(to_terminal) {}
  ~OutputStream();
  OutputStream(const OutputStream&) = delete;
  OutputStream& operator=(const OutputStream&) = delete;

  void write(std::string_view bytes);
  void write_byte(char byte);
  void flush();

 private:
  void append(std::string_view bytes);

  int fd_;
  bool to_terminal_;
  std::string buffer_;
};

// Writes all bytes to fd, retrying after signals and short writes; false when
// the descriptor refuses them. Async-signal-safe.
bool write_all(int fd, const char* data, size_t size);

}  // namespace dbfpeek::platform
