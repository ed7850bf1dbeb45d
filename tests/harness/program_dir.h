// Running the program under test (DBFPEEK_BINARY) from a directory of the
// test's own, which is the working directory while the test runs, so that
// the program is given table names relative to it.
#pragma once

#include <unistd.h>

#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "tests/harness/pty_session.h"
#include "tests/harness/temp_dir.h"

namespace dbfpeek::testing {

// The options that start the program with `args` on a pseudo-terminal of
// `rows` lines and `columns` columns.
inline PtyOptions program_options(std::vector<std::string> args, int rows = 25, int columns = 80) {
  PtyOptions o;
  o.rows = rows;
  o.columns = columns;
  o.argv = {DBFPEEK_BINARY};
  o.argv.insert(o.argv.end(), std::make_move_iterator(args.begin()),
                std::make_move_iterator(args.end()));
  return o;
}

// A test that runs in `dir`: its SetUp enters the directory (a fixture that
// puts tables there first calls it after them), its TearDown leaves it.
class ProgramInDir : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(::chdir(dir.path().c_str()), 0); }
  void TearDown() override { ASSERT_EQ(::chdir("/"), 0); }
  TempDir dir;
};

}  // namespace dbfpeek::testing
