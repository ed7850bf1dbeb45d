// A test of the file services on a real directory tree of the test's own,
// which is the host's working directory through a scripted file system.
#pragma once

#include <string>

#include <gtest/gtest.h>

#include "services/files/file_channel.h"
#include "tests/harness/raised_code.h"
#include "tests/harness/scripted_file_system.h"
#include "tests/harness/temp_dir.h"

namespace dbfpeek::testing {

class FileTree : public ::testing::Test {
 protected:
  TempDir tree{"/tmp/dbfpeek.files.XXXXXX"};
  ScriptedFileSystem fs;

  void SetUp() override { fs.cwd = tree.path().string(); }

  // Opens the name as the viewer does (the check, then the open), reads the
  // first byte of the file into `first` and closes it: 0, or the code raised.
  int open_code(const std::string& name, char& first) {
    FileChannel channel(fs);
    return raised_code([&] {
      channel.check_exists(name);
      channel.open_binary(name);
      first = channel.read_block(1)[0];
      channel.close();
    });
  }

  // The first byte of the file the name opens, which tells the files apart.
  char open_first_byte(const std::string& name) {
    char first = 0;
    EXPECT_EQ(open_code(name, first), 0) << name;
    return first;
  }
};

}  // namespace dbfpeek::testing
