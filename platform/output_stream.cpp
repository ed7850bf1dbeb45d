// The buffered byte stream of standard output, and the one write loop that
// every output of the program goes through.
#include "platform/output_stream.h"

#include <algorithm>
#include <cerrno>

#include <unistd.h>

namespace dbfpeek::platform {

bool write_all(int fd, const char* data, size_t size) {
  while (size > 0) {
    ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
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
// control, other than the line ends, tab, bell, VT and FF.
bool drives_terminal(char c) {
  const auto b = static_cast<unsigned char>(c);
  const bool kept = b == 7 || (b >= 9 && b <= 13);
  return (b < 32 && !kept) || b == 127;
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

void OutputStream::append(std::string_view bytes) {
  if (!to_terminal_) {
    copy_in(bytes);
    return;
  }
  // Runs of harmless bytes at once, each control between them as '?'.
  while (!bytes.empty()) {
    std::size_t n = 0;
    while (n < bytes.size() && !drives_terminal(bytes[n])) ++n;
    copy_in(bytes.substr(0, n));
    if (n == bytes.size()) break;
    copy_in("?");
    bytes.remove_prefix(n + 1);
  }
}

void OutputStream::flush() {
  if (used_ == 0) return;
  write_all(fd_, block_.get(), used_);
  used_ = 0;
}

}  // namespace dbfpeek::platform
