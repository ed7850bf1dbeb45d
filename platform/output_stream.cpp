// The buffered byte stream of standard output, and the one write loop that
// every output of the program goes through.
#include "platform/output_stream.h"

#include <cerrno>

#include <unistd.h>

#include "platform/key_codes.h"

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

void OutputStream::append(std::string_view bytes) {
  if (!to_terminal_) {
    buffer_.append(bytes);
    return;
  }
  for (char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    // What stays: BEL, and HT to CR (tab, the line ends, VT and FF). 0x80 to
    // 0x9F are the 8-bit controls (CSI, OSC, DCS among them) on terminals
    // that honour them.
    const bool kept = b == control::bel || (b >= control::tab && b <= control::carriage_return);
    const bool acts = (b < ' ' && !kept) || b == control::del || (b >= 0x80 && b <= 0x9F);
    buffer_.push_back(acts ? '?' : c);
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
