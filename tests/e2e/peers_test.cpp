// Tables written by another program (shapelib's dbfcreate and dbfadd), read
// back through the whole program with redirected input and output.
#include <unistd.h>

#include <cstdlib>

#include <gtest/gtest.h>

#include "tests/harness/dbf_fixture.h"
#include "tests/harness/temp_dir.h"

namespace dbfpeek::testing {
namespace {

// Builds a two-record table in a temporary directory, pipes scripted keys to the program and
// searches its captured output for fragments, whose order is not checked.
TEST(Peers, TableWrittenByShapelib) {
  if (std::system("command -v dbfcreate >/dev/null 2>&1") != 0) GTEST_SKIP() << "no dbfcreate";
  TempDir dir;
  // Each std::system call starts a new shell, so every command needs its own cd.
  const std::string cd = "cd " + dir.path().string() + " && ";
  ASSERT_EQ(std::system((cd + "dbfcreate peer -s NAME 20 -n AMOUNT 8 2 -n COUNT 5 0 && "
                              "dbfadd peer 'Ann Lee' 12.5 3 && dbfadd peer Bob -7.25 12")
                            .c_str()),
            0);
  // The first y lists the records, the second goes on to record 2, and the blank answers the
  // end-of-file pause. A pipeline's status is its last command's, here the program's.
  ASSERT_EQ(std::system((cd + "printf 'yy ' | " + DBFPEEK_BINARY + " peer > out").c_str()), 0);
  const std::string out = read_file(dir.path() / "out");
  // The record size is 20 + 8 + 5 plus one byte for the deletion mark, 34.
  for (const char* expected : {
           "PEER.DBF                               DBF Version  3 \r\n",
           "Total Records....  2                   Memo Flag........  Off\r\n",
           "Record Size......  34                  Production MDX...  Off\r\n",
           "    1  NAME        Character     20               N\r\n",
           "    2  AMOUNT      Numeric        8      2        N\r\n",
           "    3  COUNT       Numeric        5      0        N\r\n",
           "                  ** Total **    34\r\n",
           "NAME       Ann Lee             \r\nAMOUNT        12.50\r\nCOUNT          3\r\n",
           "NAME       Bob                 \r\nAMOUNT        -7.25\r\nCOUNT         12\r\n",
           "END OF FILE -- Press any key to exit\r\n",
       }) {
    EXPECT_NE(out.find(expected), std::string::npos) << expected;
  }
}

}  // namespace
}  // namespace dbfpeek::testing
