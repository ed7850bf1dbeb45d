// The byte stream of standard output: bytes pass unchanged into a file or a
// pipe; onto a terminal without screen handling every byte that a terminal
// acts on as a control becomes '?'.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "platform/output_stream.h"
#include "tests/harness/plain_output.h"

namespace dbfpeek::platform {
namespace {

// What the stream writes for `bytes`, read back through a pipe.
std::string written(const std::string& bytes, bool to_terminal) {
  int fds[2];
  EXPECT_EQ(::pipe(fds), 0);
  {
    OutputStream stream(fds[1], to_terminal);
    stream.write(bytes);
  }
  ::close(fds[1]);
  std::string out;
  char buffer[512];
  for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;) out.append(buffer, n);
  ::close(fds[0]);
  return out;
}

TEST(OutputStream, EveryByteGoesUnchangedIntoAFileOrPipe) {
  std::string all;
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  EXPECT_EQ(written(all, false), all);
}

TEST(OutputStream, OntoADumbTerminalControlsBecomeStandIns) {
  struct Case {
    const char* what;
    std::string in;
    std::string out;
  };
  const Case cases[] = {
      {"ESC starts no sequence", "\x1b[2J", "?[2J"},
      {"C0 controls but BEL, TAB, LF, VT, FF, CR", std::string("\x00\x01\x08\x0e\x0f\x1f", 6),
       "??????"},
      {"bell, tab and the line ends stay", "\x07\x09\x0a\x0b\x0c\x0d", "\x07\x09\x0a\x0b\x0c\x0d"},
      {"DEL", "\x7f", "?"},
      {"8-bit CSI, OSC, DCS and the rest of C1", "\x80\x84\x90\x9b\x9d\x9f", "??????"},
      {"bytes from 0xA0 on are characters", "\xa0\xc3\xa9\xff", "\xa0\xc3\xa9\xff"},
      {"an OSC title in 8-bit form",
       "\x9d"
       "0;owned\x9c",
       "?0;owned?"},
  };
  for (const Case& c : cases) EXPECT_EQ(written(c.in, true), c.out) << c.what;
}

// The whole byte range against a terminal's own parser: a byte goes out as
// itself exactly when the terminal takes it as plain output.
TEST(OutputStream, OntoADumbTerminalOnlyWhatATerminalActsOnBecomesAStandIn) {
  for (int b = 0; b < 256; ++b) {
    const std::string byte(1, static_cast<char>(b));
    EXPECT_EQ(written(byte, true), testing::plain_to_terminal(byte) ? byte : "?") << b;
  }
}

}  // namespace
}  // namespace dbfpeek::platform
