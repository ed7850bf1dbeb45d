// The buffered byte stream of standard output, and the one write loop that
// every output of the program goes through.
#include "platform/output_stream.h"

#include <cerrno>

#include <unistd.h>

namespace dbfpeek::platform {
namespace {
// Large reports are written out in pieces of this size even without a flush.
constexpr size_t flush_threshold = 64 * 1024;
}  // namespace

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

void OutputStream::append(std::string_view bytes) {
  if (!to_terminal_) {
    buffer_.append(bytes);
    return;
  }
  while (!bytes.empty()) {
    std::size_t n = 0;
    while (n < bytes.size() && !drives_terminal(bytes[n])) ++n;
    buffer_.append(bytes.substr(0, n));
    if (n == bytes.size()) break;
    buffer_.push_back('?');
    bytes.remove_prefix(n + 1);
  }
}

void OutputStream::write(std::string_view bytes) {
  append(bytes);
  if (buffer_.size() >= flush_threshold) flush();
}

void OutputStream::write_byte(char byte) {
  append(std::string_view(&byte, 1));
  if (buffer_.size() >= flush_threshold) flush();
}

void OutputStream::flush() {
  if (buffer_.empty()) return;
  write_all(fd_, buffer_.data(), buffer_.size());
  buffer_.clear();
}

}  // namespace dbfpeek::platform
