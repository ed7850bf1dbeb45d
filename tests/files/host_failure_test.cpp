// Each host failure, injected through the file-system seam, and the code it
// becomes; EINTR is made again and never fails.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

#include "services/files/file_channel.h"
#include "services/files/viewer_error.h"
#include "tests/harness/channel_reads.h"
#include "tests/harness/file_tree.h"
#include "tests/harness/raised_code.h"
#include "tests/harness/scripted_file_system.h"
#include "tests/harness/temp_dir.h"

namespace dbfpeek {
namespace {

using testing::HostCall;
using testing::read_text;

// Drives file channels over a scripted file system whose host calls fail on demand, and compares
// the raised codes, the channel's state and the bytes read with what is expected. A test queues
// errors under a kind of host call, and the channel's next calls of that kind meet them in order,
// so an error must be queued after any step that should not meet it. The fixture's file holds ten
// digits equal to their own offsets, so text read back shows where the read began. The last test
// replaces the fixture's file system with one that also shortens reads.
enum class Op { check_exists, open_binary };

class HostFailures : public testing::FileTree {
 protected:
  void SetUp() override {
    FileTree::SetUp();
    tree.directory("data");
    tree.write("data/t.dbf", "0123456789");
  }

  // Returns the raised code, or 0 when the operation succeeds. A new channel is used for every
  // call, so no state carries over between cases. A failed operation must also leave the channel
  // closed; success is not checked that way, because check_exists closes its file while
  // open_binary keeps it open.
  int open_code(Op op, const std::string& name = "DATA\\T.DBF") {
    FileChannel channel(fs);
    const int code = testing::raised_code([&] {
      if (op == Op::check_exists) {
        channel.check_exists(name);
      } else {
        channel.open_binary(name);
      }
    });
    if (code != 0) {
      EXPECT_FALSE(channel.is_open());
    }
    return code;
  }
};

TEST_F(HostFailures, Opens) {
  struct Row {
    HostCall call;
    int error;
    int check_code;
    int open_code;
  };
  // The two operations differ in few rows. Running out of descriptors (EMFILE, ENFILE) or a link
  // loop (ELOOP) gives 53 from check_exists but 75 from open_binary. The call matters as well as
  // the errno: ENOENT gives 53 from open or status, 76 from list and 68 from cwd.
  const Row rows[] = {
      {HostCall::open, ENOENT, 53, 53},  // vanished between lookup and open: never created
      {HostCall::open, ENOTDIR, 76, 76},
      {HostCall::open, EACCES, 75, 75},
      {HostCall::open, EPERM, 75, 75},
      {HostCall::open, EAGAIN, 70, 70},
      {HostCall::open, ETXTBSY, 70, 70},
      {HostCall::open, EIO, 57, 57},
      {HostCall::open, ENOMEDIUM, 71, 71},
      {HostCall::open, EMEDIUMTYPE, 72, 72},
      {HostCall::open, ENXIO, 68, 68},
      {HostCall::open, ENODEV, 68, 68},
      {HostCall::open, EMFILE, 53, 75},
      {HostCall::open, ENFILE, 53, 75},
      {HostCall::open, ELOOP, 53, 75},
      {HostCall::open, ENOMEM, 7, 7},
      {HostCall::status, EACCES, 75, 75},
      {HostCall::status, EIO, 57, 57},
      {HostCall::status, ENOENT, 53, 53},
      {HostCall::status, ENOTDIR, 76, 76},
      {HostCall::status, ENOMEDIUM, 71, 71},
      {HostCall::status_of, EIO, 57, 57},
      {HostCall::list, ENOENT, 76, 76},
      {HostCall::list, ENOTDIR, 76, 76},
      {HostCall::list, EIO, 57, 57},
      {HostCall::list, EMFILE, 53, 75},
      {HostCall::list, ENOMEDIUM, 71, 71},
      {HostCall::cwd, ENOENT, 68, 68},  // the current directory cannot be obtained
      {HostCall::cwd, EACCES, 68, 68},
      {HostCall::close, EIO, 57, 0},  // only check_exists closes at once
  };
  for (const Row& row : rows) {
    for (Op op : {Op::check_exists, Op::open_binary}) {
      // Drops a failure the previous round did not meet, which would otherwise spill into this
      // one.
      fs.failures.clear();
      fs.fail(row.call, row.error);
      int expected = op == Op::check_exists ? row.check_code : row.open_code;
      EXPECT_EQ(open_code(op), expected) << "call " << static_cast<int>(row.call) << " errno "
                                         << row.error << " op " << static_cast<int>(op);
    }
  }
  EXPECT_FALSE(tree.exists("DATA")) << "nothing is ever created";
  EXPECT_FALSE(tree.exists("data/T.DBF"));
}

TEST_F(HostFailures, ADirectoryThatCannotBeListedIsSearchedByTheTypedName) {
  tree.write("data/EXACT.DBF", "e");
  for (int error : {EACCES, EPERM}) {
    // The working directory is listed; data is not.
    fs.failures.clear();
    // Error 0 lets one call through. The first listing therefore succeeds and turns DATA into
    // data, and the second, of data itself, fails. The later opens append to the same queue
    // without clearing it, so they rely on this one having used up both entries.
    fs.fail(HostCall::list, 0);
    fs.fail(HostCall::list, error);
    EXPECT_EQ(open_code(Op::open_binary, "DATA\\EXACT.DBF"), 0) << error;
    fs.fail(HostCall::list, 0);
    fs.fail(HostCall::list, error);
    EXPECT_EQ(open_code(Op::open_binary, "DATA\\T.DBF"), ErrorCode::file_not_found)
        << error;  // only t.dbf exists
    // Here the first listing, of the working directory, already fails. NODIR is then tried as
    // typed and does not exist, so the missing part is a directory and the code is the path's, not
    // the file's.
    fs.fail(HostCall::list, error);
    EXPECT_EQ(open_code(Op::open_binary, "NODIR\\T.DBF"), ErrorCode::path_not_found) << error;
  }
}

TEST_F(HostFailures, InterruptedCallsAreMadeAgain) {
  // Close is left out because it must not be repeated after EINTR; the next test covers it.
  for (HostCall call : {HostCall::open, HostCall::status, HostCall::status_of, HostCall::list,
                        HostCall::cwd, HostCall::read}) {
    fs.failures.clear();
    fs.fail(call, EINTR, 3);
    FileChannel channel(fs);
    channel.check_exists("DATA\\T.DBF");
    channel.open_binary("DATA\\T.DBF");
    EXPECT_EQ(channel.read_block(4), "0123") << static_cast<int>(call);
    // An empty queue proves that all three interruptions were met. Without this check the test
    // would also pass if the call were never made.
    EXPECT_TRUE(fs.failures[call].empty()) << static_cast<int>(call);
  }
}

TEST_F(HostFailures, AnInterruptedCloseHasReleasedTheFile) {
  FileChannel channel(fs);
  channel.open_binary("DATA\\T.DBF");
  // Resets the counts so that the check below sees only the calls made by close.
  fs.calls.clear();
  fs.fail(HostCall::close, EINTR);
  channel.close();
  // Exactly one call: on Linux the descriptor is gone even when close reports EINTR, and a second
  // close could hit a descriptor since given to another file.
  EXPECT_EQ(fs.calls[HostCall::close], 1);
  EXPECT_FALSE(channel.is_open());
}

TEST_F(HostFailures, ReadsAndCloses) {
  struct Row {
    int error;
    int code;
  };
  // One table serves read_block, read_text and close: the code depends on the errno, not on which
  // of them failed.
  const Row rows[] = {{EIO, 57},   {EAGAIN, 70}, {ENOMEDIUM, 71}, {EMEDIUMTYPE, 72},
                      {EBADF, 75}, {EINVAL, 75}, {EACCES, 75},    {EISDIR, 75}};
  for (const Row& row : rows) {
    FileChannel channel(fs);
    channel.open_binary("DATA\\T.DBF");
    // Positions count from 1, so 3 is the byte at offset 2, the digit 2.
    channel.seek(3);
    fs.fail(HostCall::read, row.error);
    try {
      channel.read_block(4);
      // Records a failure when nothing is raised; otherwise the missing exception would pass
      // unnoticed.
      ADD_FAILURE() << "read_block raised nothing for errno " << row.error;
    } catch (const ViewerError& e) {
      EXPECT_EQ(e.code(), row.code) << "read_block errno " << row.error;
    }
    for (const testing::TextBefore before : testing::both_text_states) {
      fs.fail(HostCall::read, row.error);
      try {
        read_text(channel, 4, before);
        ADD_FAILURE() << "read_text raised nothing for errno " << row.error;
      } catch (const ViewerError& e) {
        EXPECT_EQ(e.code(), row.code) << "read_text errno " << row.error;
      }
      // A failed read leaves the channel open and the position where it was.
      EXPECT_TRUE(channel.is_open());
      EXPECT_EQ(read_text(channel, 4, before), "2345") << row.error;
      // The successful read moved the position on to 7; the next round expects to start from 3
      // again.
      channel.seek(3);
    }

    fs.fail(HostCall::close, row.error);
    try {
      channel.close();
      ADD_FAILURE() << "close raised nothing for errno " << row.error;
    } catch (const ViewerError& e) {
      EXPECT_EQ(e.code(), row.code) << "close errno " << row.error;
    }
    // A close that raises still leaves the channel closed, so the second close below has nothing
    // to do and must not raise.
    EXPECT_FALSE(channel.is_open());
    channel.close();  // closed already: nothing
  }
}

// A host that delivers at most `most` bytes a read, as network and FUSE file
// systems may.
class ShortReads : public testing::ScriptedFileSystem {
 public:
  std::size_t most = 3;
  int64_t read_at(int fd, char* buffer, std::size_t n, int64_t offset) override {
    // Only the requested count is cut; queued failures still apply, since the call goes on to the
    // base class.
    return ScriptedFileSystem::read_at(fd, buffer, std::min(n, most), offset);
  }
};

// A text is read on from where a short or interrupted read left it, until
// it is whole or the file ends; the reads and their offsets are the ones
// needed, no more.
TEST_F(HostFailures, TextsAreReadOnAfterShortAndInterruptedReads) {
  struct Row {
    std::size_t most;  // bytes a read delivers at most
    int interruptions;
    int32_t position;
    std::string text;  // the text of 6 bytes read from there
    std::vector<int64_t> offsets;
    std::string next;  // the byte after it
  };
  // With at most 3 bytes a read, 6 bytes from position 3 take reads at offsets 2 and 5, and no
  // third once the text is whole. From position 8 only 3 bytes remain, so a further read at offset
  // 10 is needed to find the end. Interrupted tries add no offset: two interruptions still give
  // {2}.
  const Row rows[] = {
      {10, 0, 3, "234567", {2}, "8"},          {10, 2, 3, "234567", {2}, "8"},
      {3, 0, 3, "234567", {2, 5}, "8"},        {3, 1, 3, "234567", {2, 5}, "8"},
      {4, 0, 3, "234567", {2, 6}, "8"},        {3, 0, 8, "789", {7, 10}, ""},
      {10, 0, 8, "789", {7, 10}, ""},          {10, 1, 11, "", {10}, ""},
      {1, 0, 7, "6789", {6, 7, 8, 9, 10}, ""},
  };
  for (const Row& row : rows) {
    for (const testing::TextBefore before : testing::both_text_states) {
      // A new host for each round starts with no recorded offsets; it needs the fixture's working
      // directory to find the same file.
      ShortReads host;
      host.cwd = fs.cwd;
      host.most = row.most;
      FileChannel channel(host);
      channel.open_binary("DATA\\T.DBF");
      channel.seek(row.position);
      // Queued after open and seek, so that the interruptions fall on the text's reads.
      host.fail(HostCall::read, EINTR, row.interruptions);
      EXPECT_EQ(read_text(channel, 6, before), row.text) << row.most << " " << row.position;
      // Must come before the next read_text, which makes reads of its own. The exact match also
      // shows that opening and seeking read nothing.
      EXPECT_EQ(host.read_offsets, row.offsets) << row.most << " " << row.position;
      // The position follows the bytes delivered.
      EXPECT_EQ(read_text(channel, 1, before), row.next) << row.most << " " << row.position;
    }
  }
}

}  // namespace
}  // namespace dbfpeek
