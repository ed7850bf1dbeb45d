// How often the name lookup lists a directory, seen through the file-system
// seam: a directory beside many other entries costs the open a listing only
// when the table's name is not on disk exactly as qualified, and then once
// for the existence check and the open together.
#include <gtest/gtest.h>

#include <string>

#include "services/files/file_channel.h"
#include "services/files/viewer_error.h"
#include "tests/harness/file_tree.h"
#include "tests/harness/scripted_file_system.h"
#include "tests/harness/temp_dir.h"

namespace dbfpeek {
namespace {

using testing::HostCall;

using DirectoryListings = testing::FileTree;

TEST_F(DirectoryListings, NoneWhenTheNameIsOnDiskExactlyAsQualified) {
  tree.directory("DATA");
  tree.write("DATA/SALES.DBF", "S");
  tree.write("DATA/sales.dbf", "s");
  EXPECT_EQ(open_first_byte("DATA\\SALES.DBF"), 'S');
  EXPECT_EQ(fs.calls[HostCall::list], 0);
}

TEST_F(DirectoryListings, EachDirectoryOnceWhenTheNameIsFoundCaseBlind) {
  struct Case {
    const char* name;
    char first;
    int listings;
  };
  tree.directory("data");
  tree.write("data/sales.dbf", "s");
  tree.write("data/Sales.dbf", "S");  // before sales.dbf in byte order
  tree.directory("DOCS");
  tree.write("DOCS/notes.dbf", "n");
  const Case cases[] = {
      {"DATA\\SALES.DBF", 'S', 2},  // the working directory and data
      {"DOCS\\NOTES.DBF", 'n', 2},  // DOCS is exact, but the name as a whole is not
  };
  for (const Case& c : cases) {
    fs.calls.clear();
    EXPECT_EQ(open_first_byte(c.name), c.first) << c.name;
    EXPECT_EQ(fs.calls[HostCall::list], c.listings) << c.name;
  }
}

TEST_F(DirectoryListings, AMissingNameIsStillLookedUpAndReported) {
  tree.directory("data");
  FileChannel channel(fs);
  try {
    channel.check_exists("DATA\\NONE.DBF");
    FAIL() << "no such file";
  } catch (const ViewerError& e) {
    EXPECT_EQ(e.code(), 53);
  }
  EXPECT_EQ(fs.calls[HostCall::list], 2);
}

}  // namespace
}  // namespace dbfpeek
