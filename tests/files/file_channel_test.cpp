// The channel's reads, positions and states, on small files whose bytes the
// tests spell out.
#include "services/files/file_channel.h"

#include <gtest/gtest.h>

#include <fcntl.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "services/files/viewer_error.h"
#include "tests/harness/channel_reads.h"
#include "tests/harness/file_tree.h"
#include "tests/harness/raised_code.h"
#include "tests/harness/scripted_file_system.h"
#include "tests/harness/temp_dir.h"

namespace dbfpeek {
namespace {

using testing::HostCall;
using testing::raised_code;
using testing::read_text;
using testing::TextBefore;

// Drives one channel per test over the fixture's scripted host, which counts the calls made to it
// and records the offset of each read. Positions given to seek count from 1, while the host's
// offsets count from 0, so position 8 is offset 7. A read moves the position by the bytes
// delivered, and the next read goes on from there. Failures are compared as codes, with 0 for an
// action that raised nothing. The last test leaves the scripted host and uses a default channel.
class Channel : public testing::FileTree {
 protected:
  FileChannel channel{fs};

  void SetUp() override {
    FileTree::SetUp();
    tree.write("ten.dbf", "ABCDEFGHIJ");
    // The literal is split because a hex escape takes in every hex digit after it: joined, \x05
    // would swallow the digits of the text.
    tree.write("twenty.dbf",
               "\x03\x5f\x03\x05"
               "0123456789abcdef");
  }
};

TEST_F(Channel, BlocksAreCompletedWithZerosAtTheEnd) {
  channel.open_binary("TEN.DBF");
  EXPECT_EQ(channel.read_block(32), "ABCDEFGHIJ" + std::string(22, '\0'));
  EXPECT_EQ(channel.read_block(32), std::string(32, '\0'));
  // The position moved by the ten bytes that came, not by 32; the end is
  // known from a read that delivers nothing.
  ASSERT_EQ(fs.read_offsets.size(), 3u);
  EXPECT_EQ(fs.read_offsets[0], 0);
  // Still the first block: with 10 of its 32 bytes in, it reads on for the other 22, gets nothing
  // and is filled with zeros.
  EXPECT_EQ(fs.read_offsets[1], 10);
  EXPECT_EQ(fs.read_offsets[2], 10);
}

TEST_F(Channel, AShortHeaderBlockHoldsTheBytesTheFileHas) {
  channel.check_exists("TWENTY.DBF");
  channel.open_binary("TWENTY.DBF");
  // 4 bytes and 16 characters make 20, so 12 zeros complete the 32.
  EXPECT_EQ(channel.read_block(32), std::string("\x03\x5f\x03\x05"
                                                "0123456789abcdef") +
                                        std::string(12, '\0'));
}

// The working directory is the test's tree while it lives, for a channel on
// the real host.
class InTree {
 public:
  explicit InTree(const std::filesystem::path& tree) : before_(std::filesystem::current_path()) {
    std::filesystem::current_path(tree);
  }
  ~InTree() { std::filesystem::current_path(before_); }
  InTree(const InTree&) = delete;
  InTree& operator=(const InTree&) = delete;

 private:
  std::filesystem::path before_;
};

// The same reads on the tests' host and on the real one, into an empty text
// and into one of the size asked for.
TEST_F(Channel, TextsAreShortOrEmptyAtTheEnd) {
  InTree in_tree(tree.path());
  FileChannel on_host;
  for (FileChannel* c : {&channel, &on_host}) {
    for (const TextBefore before : testing::both_text_states) {
      c->open_binary("TEN.DBF");
      c->seek(8);
      EXPECT_EQ(read_text(*c, 10, before), "HIJ");
      EXPECT_EQ(read_text(*c, 10, before), "");
      c->seek(1000);
      EXPECT_EQ(read_text(*c, 1, before), "");
      c->seek(2147483647);
      EXPECT_EQ(c->read_block(2), std::string(2, '\0'));
      c->seek(1);
      EXPECT_EQ(read_text(*c, 1, before), "A");
      EXPECT_EQ(read_text(*c, 3, before), "BCD");
      c->close();
    }
  }
}

TEST_F(Channel, OneHostReadPerReadAndNoneForAnEmptyText) {
  channel.open_binary("TEN.DBF");
  for (const TextBefore before : testing::both_text_states) {
    fs.calls.clear();
    channel.seek(2);
    EXPECT_EQ(read_text(channel, 0, before), "");
    EXPECT_EQ(fs.calls[HostCall::read], 0);
    EXPECT_EQ(read_text(channel, 1, before), "B");
    EXPECT_EQ(read_text(channel, 4, before), "CDEF");
    EXPECT_EQ(channel.read_block(2), "GH");
    EXPECT_EQ(fs.calls[HostCall::read], 3);
  }
}

TEST_F(Channel, RaisesForItsStatesAndArguments) {
  struct Case {
    const char* what;
    bool open_first;
    std::function<void(FileChannel&)> action;
    int code;
  };
  const Case cases[] = {
      {"seek(0)", true, [](FileChannel& c) { c.seek(0); }, 63},
      {"seek(-5)", true, [](FileChannel& c) { c.seek(-5); }, 63},
      {"seek(1)", true, [](FileChannel& c) { c.seek(1); }, 0},
      {"seek closed", false, [](FileChannel& c) { c.seek(1); }, 52},
      {"seek(0) closed", false, [](FileChannel& c) { c.seek(0); }, 52},
      {"read_block closed", false, [](FileChannel& c) { c.read_block(32); }, 52},
      {"read_text closed", false, [](FileChannel& c) { read_text(c, 1); }, 52},
      {"read_text closed, sized text", false,
       [](FileChannel& c) { read_text(c, 1, TextBefore::sized); }, 52},
      {"read_text(0) closed", false, [](FileChannel& c) { read_text(c, 0); }, 52},
      {"read_block(-1)", true, [](FileChannel& c) { c.read_block(-1); }, 5},
      {"read_text(-1)", true, [](FileChannel& c) { read_text(c, -1); }, 5},
      {"open twice", true, [](FileChannel& c) { c.open_binary("TEN.DBF"); }, 55},
      {"check while open", true, [](FileChannel& c) { c.check_exists("TEN.DBF"); }, 55},
      {"empty name while open", true, [](FileChannel& c) { c.open_binary(""); }, 52},
      {"bad name while open", true, [](FileChannel& c) { c.check_exists("A|B"); }, 64},
      {"device while open", true, [](FileChannel& c) { c.open_binary("COM1:"); }, 55},
      {"close twice", false, [](FileChannel& c) { c.close(); }, 0},
  };
  for (const Case& c : cases) {
    FileChannel ch(fs);
    if (c.open_first) ch.open_binary("TEN.DBF");
    EXPECT_EQ(raised_code([&] { c.action(ch); }), c.code) << c.what;
    EXPECT_EQ(ch.is_open(), c.open_first) << c.what << ": the channel's state is unchanged";
  }
}

TEST_F(Channel, CheckExistsLeavesTheChannelClosedAndCreatesNothing) {
  channel.check_exists("TEN.DBF");
  EXPECT_FALSE(channel.is_open());
  EXPECT_EQ(raised_code([&] { channel.check_exists("NEW.DBF"); }), ErrorCode::file_not_found);
  EXPECT_EQ(raised_code([&] { channel.open_binary("NEW.DBF"); }), ErrorCode::file_not_found);
  EXPECT_FALSE(tree.exists("NEW.DBF"));
  // Both spellings are looked for, since on a case-sensitive disk a created file could bear
  // either.
  EXPECT_FALSE(tree.exists("new.dbf"));
  EXPECT_FALSE(channel.is_open());
}

TEST_F(Channel, OpensForReadingOnlyAndClosesOnce) {
  ASSERT_EQ(::chmod(tree.path("ten.dbf").c_str(), 0444), 0);
  channel.open_binary("TEN.DBF");
  ASSERT_GE(fs.last_fd, 0);
  // Read while the descriptor is still open, as its entry goes with the close. The flags there are
  // written in octal, hence the base 8 below.
  std::ifstream info("/proc/self/fdinfo/" + std::to_string(fs.last_fd));
  std::string line;
  long flags = -1;
  while (std::getline(info, line)) {
    if (line.rfind("flags:", 0) == 0) flags = std::stol(line.substr(6), nullptr, 8);
  }
  ASSERT_NE(flags, -1);
  // O_RDONLY is 0 on Linux and cannot be tested as a bit, so the access mode is masked out and
  // compared.
  EXPECT_EQ(flags & O_ACCMODE, O_RDONLY);
  EXPECT_NE(flags & O_CLOEXEC, 0);
  EXPECT_EQ(flags & (O_CREAT | O_TRUNC), 0);
  fs.calls.clear();
  channel.close();
  channel.close();
  EXPECT_EQ(fs.calls[HostCall::close], 1);
  EXPECT_FALSE(channel.is_open());
  EXPECT_EQ(raised_code([&] { read_text(channel, 1); }), ErrorCode::bad_file_name_or_number);
  // Closed, the channel opens again at position 1.
  channel.open_binary("TEN.DBF");
  EXPECT_EQ(read_text(channel, 2), "AB");
}

TEST_F(Channel, TheDefaultChannelUsesTheRealHost) {
  FileChannel real;
  EXPECT_FALSE(real.is_open());
  // The directory /proc/self exists and only the file is missing; in the next check the directory
  // itself is missing, which gives the other code.
  EXPECT_EQ(raised_code([&] { real.check_exists("\\PROC\\SELF\\NOSUCH.DBF"); }),
            ErrorCode::file_not_found);
  EXPECT_EQ(raised_code([&] { real.check_exists("\\PROC\\NOSUCH\\X.DBF"); }),
            ErrorCode::path_not_found);
}

}  // namespace
}  // namespace dbfpeek
