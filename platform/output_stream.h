// Standard output as a byte stream (the console's stream route): bytes are
// gathered in a block of 64 KiB, written out when the block is full and by
// flush(). A failed write (a full disk, a closed pipe) is not reported; the
// bytes are dropped.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>

namespace dbfpeek::platform {

class GlyphSet;

// n bytes, Word's size to twice that, as two words that may overlap.
template <typename Word>
inline void copy_two_words(char* to, const char* from, std::size_t n) {
  Word head, tail;
  std::memcpy(&head, from, sizeof head);
  std::memcpy(&tail, from + n - sizeof tail, sizeof tail);
  std::memcpy(to, &head, sizeof head);
  std::memcpy(to + n - sizeof tail, &tail, sizeof tail);
}

// Copies n bytes; the few bytes of most printed items without a call.
inline void copy_bytes(char* to, const char* from, std::size_t n) {
  if (n > 16) {
    std::memcpy(to, from, n);
  } else if (n >= 8) {
    copy_two_words<uint64_t>(to, from, n);
  } else if (n >= 4) {
    copy_two_words<uint32_t>(to, from, n);
  } else if (n > 0) {
    to[0] = from[0];
    to[n / 2] = from[n / 2];
    to[n - 1] = from[n - 1];
  }
}

class OutputStream {
 public:
  static constexpr std::size_t block_size = 64 * 1024;

  // `to_terminal`: the stream is a terminal that gets no screen handling (TERM
  // dumb). Control bytes that a terminal would act on (ESC and so escape
  // sequences, character-set shifts, backspace, DEL, and the 8-bit controls
  // 0x80 to 0x9F) are then written as '?', so that no table byte can drive
  // it; the line ends, tab, bell, VT and FF stay.
  explicit OutputStream(int fd = 1, bool to_terminal = false);
  ~OutputStream();
  OutputStream(const OutputStream&) = delete;
  OutputStream& operator=(const OutputStream&) = delete;

  void write(std::string_view bytes) {
    if (!to_terminal_ && bytes.size() <= block_size - used_) {
      copy_bytes(block_.get() + used_, bytes.data(), bytes.size());
      used_ += bytes.size();
      if (used_ == block_size) flush();
      return;
    }
    append(bytes);
  }
  void write_byte(char byte) { write(std::string_view(&byte, 1)); }
  void flush();
  // On a terminal: the bytes above 127, and the control bytes otherwise
  // written as '?', go out as their glyphs in `glyphs` (which stays the
  // caller's) instead.
  void show_glyphs(const GlyphSet* glyphs) { glyphs_ = glyphs; }

 private:
  // The way of every byte that does not simply go into the block.
  void append(std::string_view bytes);
  void copy_in(std::string_view bytes);

  int fd_;
  bool to_terminal_;
  const GlyphSet* glyphs_ = nullptr;
  std::unique_ptr<char[]> block_;
  std::size_t used_ = 0;
};

// Writes all bytes to fd, retrying after signals and short writes, and
// waiting for room on a non-blocking descriptor; false when the descriptor
// refuses them. Async-signal-safe.
bool write_all(int fd, const char* data, size_t size);

}  // namespace dbfpeek::platform
