// The cursor position report taken out of the bytes a terminal sent, on
// arbitrary bytes: when a report is found, its numbers are those of a run
// ESC [ digits ; digits R in the bytes, and the bytes left are the bytes
// without exactly that run, in their order; when none is found, the bytes
// are left as they were and hold no such run of at most six digits each.
//
// Input: the terminal's bytes.
#include <string>

#include "platform/terminal_tty.h"
#include "tests/fuzz/fuzz_support.h"

namespace dbfpeek::fuzz {
namespace {

// The digits from `at`, at most six; their count, and the number they make.
size_t digits_at(const std::string& bytes, size_t at, int& number) {
  size_t n = 0;
  number = 0;
  while (at + n < bytes.size() && n < 6 && bytes[at + n] >= '0' && bytes[at + n] <= '9') {
    number = number * 10 + (bytes[at + n] - '0');
    ++n;
  }
  return n;
}

// The length of a report starting at `at`, or 0.
size_t report_at(const std::string& bytes, size_t at, int& line, int& column) {
  if (bytes.compare(at, 2, "\x1b[") != 0) return 0;
  size_t k = at + 2;
  const size_t a = digits_at(bytes, k, line);
  if (a == 0 || k + a >= bytes.size() || bytes[k + a] != ';') return 0;
  k += a + 1;
  const size_t b = digits_at(bytes, k, column);
  if (b == 0 || k + b >= bytes.size() || bytes[k + b] != 'R') return 0;
  return k + b + 1 - at;
}

}  // namespace
}  // namespace dbfpeek::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace dbfpeek::fuzz;
  const std::string sent(reinterpret_cast<const char*>(data), size);
  std::string bytes = sent;
  int line = -1;
  int column = -1;
  const bool found = dbfpeek::platform::take_cursor_report(bytes, line, column);
  if (!found) {
    FUZZ_CHECK(bytes == sent);
    for (size_t at = 0; at < sent.size(); ++at) {
      int l = 0;
      int c = 0;
      FUZZ_CHECK(report_at(sent, at, l, c) == 0);
    }
    return 0;
  }
  FUZZ_CHECK(bytes.size() < sent.size());
  bool matches = false;
  for (size_t at = 0; at < sent.size() && !matches; ++at) {
    int l = 0;
    int c = 0;
    const size_t n = report_at(sent, at, l, c);
    matches = n > 0 && l == line && c == column && n == sent.size() - bytes.size() &&
              sent.substr(0, at) + sent.substr(at + n) == bytes;
  }
  FUZZ_CHECK(matches);
  return 0;
}
