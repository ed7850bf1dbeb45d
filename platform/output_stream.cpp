// The buffered byte stream of standard output, and the one write loop that
// every output of the program goes through.
#include "platform/output_stream.h"

#include <algorithm>
#include <cerrno>

#include <poll.h>
#include <unistd.h>

#include "platform/key_codes.h"
#include "platform/terminal_charset.h"

namespace dbfpeek::platform {

bool write_all(int fd, const char* data, size_t size) {
  while (size > 0) {
    ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      // A descriptor left non-blocking by whoever shares it (a shell, a
      // pager): no room now, so wait until there is.
      if (errno == EAGAIN || errno == EWOULDBLOCK) {
        pollfd room{fd, POLLOUT, 0};
        if (::poll(&room, 1, -1) < 0 && errno != EINTR) return false;
        continue;
      }
      return false;
    }
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

OutputStream::OutputStream(int fd, bool to_terminal)
    : fd_(fd), to_terminal_(to_terminal), block_(new char[block_size]) {}

OutputStream::~OutputStream() {
  flush();
}

namespace {

// On a terminal without screen handling: the bytes it would act on as a
// control. What stays: BEL, and HT to CR (tab, the line ends, VT and FF).
// 0x80 to 0x9F are the 8-bit controls (CSI, OSC, DCS among them) on
// terminals that honour them.
bool drives_terminal(char c) {
  const auto b = static_cast<unsigned char>(c);
  const bool kept = b == control::bel || (b >= control::tab && b <= control::carriage_return);
  return (b < ' ' && !kept) || b == control::del || (b >= 0x80 && b <= 0x9F);
}

}  // namespace

void OutputStream::copy_in(std::string_view bytes) {
  // More than the block has room for: fill it, write it out, go on.
  while (!bytes.empty()) {
    const std::size_t n = std::min(bytes.size(), block_size - used_);
    std::memcpy(block_.get() + used_, bytes.data(), n);
    used_ += n;
    bytes.remove_prefix(n);
    if (used_ == block_size) flush();
  }
}

void OutputStream::write_faces(std::string_view bytes, const CellFace* faces,
                               const Clusters& clusters) {
  if (!shows_glyphs()) {
    write(bytes);
    return;
  }
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (faces[i] == byte_face) {
      append(bytes.substr(i, 1));
      continue;
    }
    faced_.clear();
    glyphs_->append_face(faced_, faces[i], &clusters);
    copy_in(faced_);
  }
}

void OutputStream::append(std::string_view bytes) {
  if (!to_terminal_) {
    copy_in(bytes);
    return;
  }
  // Runs of harmless bytes at once, each control between them as '?', or as
  // its glyph, as every byte above 127.
  auto plain = [this](char c) {
    return glyphs_ != nullptr ? static_cast<unsigned char>(c) < 0x80 && !drives_terminal(c)
                              : !drives_terminal(c);
  };
  while (!bytes.empty()) {
    std::size_t n = 0;
    while (n < bytes.size() && plain(bytes[n])) ++n;
    copy_in(bytes.substr(0, n));
    if (n == bytes.size()) break;
    copy_in(glyphs_ != nullptr ? std::string_view((*glyphs_)[static_cast<uint8_t>(bytes[n])])
                               : std::string_view("?"));
    bytes.remove_prefix(n + 1);
  }
}

void OutputStream::flush() {
  if (used_ == 0) return;
  write_all(fd_, block_.get(), used_);
  used_ = 0;
}

}  // namespace dbfpeek::platform
