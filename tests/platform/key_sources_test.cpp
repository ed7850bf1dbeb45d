// The two key sources: the terminal's (decoded input, the wait for a lone
// ESC, SIGINT as Ctrl+Break, discarding) over a scripted terminal, and the
// redirected standard input's over a pipe.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <deque>
#include <string>
#include <vector>

#include "platform/key_codes.h"
#include "platform/restore_record.h"
#include "platform/signals.h"
#include "platform/stdin_keys.h"
#include "platform/terminal_keys.h"
#include "tests/harness/test_keys.h"

namespace dbfpeek::platform {
namespace {

using dbfpeek::testing::ch;
using dbfpeek::testing::ctrl_break;
using dbfpeek::testing::ext;

// A terminal whose input arrives in scripted pieces: each read_available
// takes the next piece that has arrived.
class ScriptedTerminal : public Terminal {
 public:
  std::string& pending() override { return pending_; }
  bool read_available() override {
    if (!arrived.empty()) {
      pending_ += arrived.front();
      arrived.pop_front();
    }
    return !pending_.empty();
  }
  bool wait_input(int timeout_ms) override {
    waits.push_back(timeout_ms);
    return !arrived.empty() || !pending_.empty();
  }
  void discard_input() override {
    pending_.clear();
    arrived.clear();
    ++discards;
  }

  std::deque<std::string> arrived;
  std::vector<int> waits;
  int discards = 0;

 private:
  std::string pending_;
};

struct TerminalKeysTest : ::testing::Test {
  ScriptedTerminal terminal;
  int64_t now = 1000;
  bool interrupt = false;
  TerminalKeys keys{terminal, TerminalKeys::Options{50,
                                                    [this] {
                                                      const bool was = interrupt;
                                                      interrupt = false;
                                                      return was;
                                                    },
                                                    [this] { return now; }}};

  std::vector<Key> take_all() {
    std::vector<Key> taken;
    while (auto key = keys.take_key()) taken.push_back(*key);
    return taken;
  }
};

TEST_F(TerminalKeysTest, KeysLeftPendingAtStartComeFirst) {
  terminal.pending() = "y";
  terminal.arrived = {"\x1bOP"};
  EXPECT_EQ(keys.take_key(), ch('y'));
  EXPECT_EQ(keys.take_key(), ext(platform::scan_code::f1));
  EXPECT_FALSE(keys.take_key());
}

TEST_F(TerminalKeysTest, SequenceInPiecesWaitsForItsRest) {
  terminal.arrived = {"\x1b[1;"};
  EXPECT_FALSE(keys.take_key());
  keys.wait();
  EXPECT_EQ(terminal.waits, std::vector<int>{50});
  now += 20;
  terminal.arrived = {"5D"};
  EXPECT_EQ(keys.take_key(), ext(platform::scan_code::ctrl_left));
}

TEST_F(TerminalKeysTest, LoneEscIsEscOnceItsWaitIsOver) {
  terminal.arrived = {"\x1b"};
  EXPECT_FALSE(keys.take_key());
  now += 30;
  keys.wait();
  EXPECT_EQ(terminal.waits, std::vector<int>{20});
  EXPECT_FALSE(keys.take_key());
  now += 20;
  EXPECT_EQ(keys.take_key(), ch(platform::control::esc));
  keys.wait();
  EXPECT_EQ(terminal.waits.back(), -1) << "nothing held: the wait has no limit";
}

// The clock decides whether an ESC and the key read after it came together:
// within the Alt window they are Alt+b, later they are Esc and b.
TEST_F(TerminalKeysTest, EscThenAKeyIsAltOnlyWithinTheAltWindow) {
  const Key alt_b = ext(48);
  const struct {
    int apart_ms;
    std::vector<Key> keys;
  } cases[] = {
      {0, {alt_b}},
      {10, {alt_b}},
      {11, {ch(platform::control::esc), ch('b')}},
      {40, {ch(platform::control::esc), ch('b')}},
  };
  for (const auto& c : cases) {
    keys.discard();
    terminal.arrived = {"\x1b"};
    EXPECT_FALSE(keys.take_key());
    now += c.apart_ms;
    terminal.arrived = {"b"};
    EXPECT_EQ(take_all(), c.keys) << c.apart_ms << " ms apart";
  }
}

TEST_F(TerminalKeysTest, InterruptIsCtrlBreakInOrder) {
  // Keys taken in before the signal come first; bytes read after it, later.
  terminal.arrived = {"ab", "cd"};
  EXPECT_EQ(keys.take_key(), ch('a'));
  interrupt = true;
  EXPECT_EQ(take_all(), (std::vector<Key>{ch('b'), ctrl_break, ch('c'), ch('d')}));
}

TEST_F(TerminalKeysTest, DiscardEmptiesTerminalDecoderAndQueue) {
  terminal.arrived = {"abc\x1b[1", "xyz"};
  EXPECT_EQ(keys.take_key(), ch('a'));
  keys.discard();
  EXPECT_EQ(terminal.discards, 1);
  EXPECT_FALSE(keys.take_key());
  terminal.arrived = {";5D"};
  EXPECT_EQ(take_all(), (std::vector<Key>{ch(';'), ch('5'), ch('D')}));
}

TEST(StdinKeysTest, BytesAreKeysUntilTheEnd) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  const std::string bytes = std::string("5\r\n\x1b[A") + '\0';
  ASSERT_EQ(write(fds[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  close(fds[1]);
  StdinKeys keys(fds[0], [] { return false; });
  EXPECT_TRUE(keys.redirected());
  std::vector<Key> taken;
  while (auto key = keys.take_key()) taken.push_back(*key);
  EXPECT_EQ(taken, (std::vector<Key>{ch('5'), ch(platform::control::carriage_return),
                                     ch(platform::control::line_feed), ch(platform::control::esc),
                                     ch('['), ch('A'), ch(platform::control::nul)}));
  EXPECT_TRUE(keys.at_end());
  EXPECT_FALSE(keys.take_key());
  close(fds[0]);
}

TEST(StdinKeysTest, InterruptArrivesAsCtrlBreak) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  ASSERT_EQ(write(fds[1], "x", 1), 1);
  bool interrupt = true;
  StdinKeys keys(fds[0], [&] {
    const bool was = interrupt;
    interrupt = false;
    return was;
  });
  EXPECT_EQ(keys.take_key(), ctrl_break);
  EXPECT_EQ(keys.take_key(), ch('x'));
  close(fds[1]);
  close(fds[0]);
}

// A regular file is read ahead, and its offset is put just after the last key
// taken: by a signal handler's give-back at any moment, and at the end.
TEST(StdinKeysTest, AFileReadAheadIsGivenBackJustAfterTheLastKeyTaken) {
  char path[] = "/tmp/dbfpeek.keys.XXXXXX";
  const int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  ::unlink(path);
  ASSERT_EQ(write(fd, "abcdef", 6), 6);
  ASSERT_EQ(lseek(fd, 1, SEEK_SET), 1);  // an earlier reader took the a
  {
    StdinKeys keys(fd, [] { return false; });
    EXPECT_TRUE(keys.key_ready());
    EXPECT_EQ(keys.take_key(), ch('b'));
    EXPECT_EQ(keys.take_key(), ch('c'));
    give_back_input_now();
    EXPECT_EQ(lseek(fd, 0, SEEK_CUR), 3);
    EXPECT_EQ(keys.take_key(), ch('d'));
  }
  EXPECT_EQ(lseek(fd, 0, SEEK_CUR), 4);
  give_back_input_now();  // disarmed with the keys: the offset stays
  char rest[8] = {};
  EXPECT_EQ(read(fd, rest, sizeof rest), 2);
  EXPECT_STREQ(rest, "ef");
  close(fd);
}

// A pipe is read only as far as the keys taken; whether a key is ready is
// what the pipe holds.
TEST(StdinKeysTest, APipeIsReadOnlyAsFarAsTheKeysTaken) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  {
    StdinKeys keys(fds[0], [] { return false; });
    EXPECT_FALSE(keys.key_ready());
    ASSERT_EQ(write(fds[1], "xyz", 3), 3);
    EXPECT_TRUE(keys.key_ready());
    EXPECT_EQ(keys.take_key(), ch('x'));
  }
  close(fds[1]);
  char rest[8] = {};
  EXPECT_EQ(read(fds[0], rest, sizeof rest), 2);
  EXPECT_STREQ(rest, "yz");
  close(fds[0]);
}

// The byte the key poll takes at once, if any.
std::optional<uint8_t> ready_byte(StdinBytes& bytes) {
  uint8_t byte = 0;
  if (!bytes.take_ready(byte)) return std::nullopt;
  return byte;
}

// The held bytes of a file are the keys take_key gives, in the same order and
// with the same offset to give back; a SIGINT that waits is answered by
// take_key first.
TEST(StdinKeysTest, ReadyBytesOfAFileAreTakenInTurnWithTakeKey) {
  char path[] = "/tmp/dbfpeek.keys.XXXXXX";
  const int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  ::unlink(path);
  ASSERT_EQ(write(fd, "abcdef", 6), 6);
  ASSERT_EQ(lseek(fd, 1, SEEK_SET), 1);
  install_signal_handlers(/*sigint_is_break=*/true, /*terminal=*/false);
  {
    StdinKeys keys(fd, [] { return take_interrupt(); });
    StdinBytes* held = keys.stdin_bytes();
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(ready_byte(*held), std::nullopt) << "nothing is read before take_key reads a block";
    EXPECT_EQ(keys.take_key(), ch('b'));
    EXPECT_EQ(ready_byte(*held), 'c');
    give_back_input_now();
    EXPECT_EQ(lseek(fd, 0, SEEK_CUR), 3);
    raise(SIGINT);
    EXPECT_EQ(ready_byte(*held), std::nullopt) << "a SIGINT waits";
    EXPECT_EQ(keys.take_key(), ctrl_break);
    EXPECT_EQ(ready_byte(*held), 'd');
    EXPECT_EQ(keys.take_key(), ch('e'));
    EXPECT_EQ(ready_byte(*held), 'f');
    give_back_input_now();
    EXPECT_EQ(lseek(fd, 0, SEEK_CUR), 6);
    EXPECT_EQ(ready_byte(*held), std::nullopt);
    EXPECT_FALSE(keys.take_key());
    EXPECT_TRUE(keys.at_end());
    EXPECT_EQ(lseek(fd, 2, SEEK_SET), 2);  // moved meanwhile: the end puts it back
  }
  remove_signal_handlers();
  EXPECT_EQ(lseek(fd, 0, SEEK_CUR), 6);
  close(fd);
}

// A byte FIONREAD counted is read at once, unless a signal waits for
// take_key to answer; a read that finds the end says so.
TEST(StdinKeysTest, APipesWaitingBytesAreReadAtOnce) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  install_signal_handlers(/*sigint_is_break=*/true, /*terminal=*/false);
  {
    StdinKeys keys(fds[0], [] { return take_interrupt(); });
    StdinBytes* bytes = keys.stdin_bytes();
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(ready_byte(*bytes), std::nullopt);
    ASSERT_EQ(write(fds[1], "xyz", 3), 3);
    EXPECT_EQ(ready_byte(*bytes), std::nullopt) << "not yet counted";
    EXPECT_TRUE(keys.key_ready());
    EXPECT_EQ(ready_byte(*bytes), 'x');
    raise(SIGINT);
    EXPECT_EQ(ready_byte(*bytes), std::nullopt);
    EXPECT_EQ(keys.take_key(), ctrl_break);
    EXPECT_EQ(ready_byte(*bytes), 'y');
    // Another reader takes the last byte counted: the read finds the end.
    char stolen = 0;
    ASSERT_EQ(read(fds[0], &stolen, 1), 1);
    close(fds[1]);
    EXPECT_FALSE(keys.at_end());
    EXPECT_EQ(ready_byte(*bytes), std::nullopt);
    EXPECT_TRUE(keys.at_end());
  }
  remove_signal_handlers();
  close(fds[0]);
}

}  // namespace
}  // namespace dbfpeek::platform
