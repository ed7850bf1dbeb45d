// Standard output as a byte stream (the console's stream route): bytes are
// gathered in a block of 64 KiB, written out when the block is full and by
// flush(). A failed write (a full disk, a closed pipe) is not reported; the
// bytes are dropped.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "platform/cell_face.h"

namespace dbfpeek::platform {

class GlyphSet;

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
      if (bytes.empty()) return;  // (an empty text may have no bytes to point at)
      std::memcpy(block_.get() + used_, bytes.data(), bytes.size());
      used_ += bytes.size();
      if (used_ == block_size) flush();
      return;
    }
    append(bytes);
  }
  void write_byte(char byte) { write(std::string_view(&byte, 1)); }
  // Room for the next n bytes in the block, for the caller to fill at once
  // and then hand on with claimed(); null when they do not fit in what is
  // left of the block, or the stream is a terminal (then write them).
  char* claim(std::size_t n) {
    if (to_terminal_ || n > block_size - used_) return nullptr;
    char* at = block_.get() + used_;
    used_ += n;
    return at;
  }
  void claimed() {
    if (used_ == block_size) flush();
  }
  void flush();
  // On a terminal: the bytes above 127, and the control bytes otherwise
  // written as '?', go out as their glyphs in `glyphs` (which stays the
  // caller's) instead.
  void show_glyphs(const GlyphSet* glyphs) { glyphs_ = glyphs; }
  // Whether the stream shows glyphs on a terminal (show_glyphs was given a
  // set): a decoded text is then written by its faces.
  bool shows_glyphs() const { return to_terminal_ && glyphs_ != nullptr; }
  // Writes the faces of a decoded text's cells (one a byte of `bytes`; a
  // byte_face cell as write would write its byte) in the terminal's set.
  void write_faces(std::string_view bytes, const CellFace* faces, const Clusters& clusters);

 private:
  // The way of every byte that does not simply go into the block.
  void append(std::string_view bytes);
  void copy_in(std::string_view bytes);

  int fd_;
  bool to_terminal_;
  const GlyphSet* glyphs_ = nullptr;
  std::string faced_;  // the bytes of write_faces, made anew each time
  std::unique_ptr<char[]> block_;
  std::size_t used_ = 0;
};

// Writes all bytes to fd, retrying after signals and short writes, and
// waiting for room on a non-blocking descriptor; false when the descriptor
// refuses them. Async-signal-safe.
bool write_all(int fd, const char* data, size_t size);

}  // namespace dbfpeek::platform
