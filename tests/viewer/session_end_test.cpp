// The end of a run when closing the table fails: the error trap reports it
// after a normal end, the own report after the trap's line.
#include <cerrno>
#include <filesystem>

#include <gtest/gtest.h>

#include "tests/harness/dbf_fixture.h"
#include "tests/harness/scripted_file_system.h"
#include "tests/harness/temp_dir.h"
#include "tests/harness/viewer_run.h"
#include "viewer/session_end.h"

namespace dbfpeek::testing {
namespace {

struct Ended {
  int status;
  std::vector<std::string> lines;
};

Ended end_of(const std::string& path, const std::string& keys) {
  Screen screen(80, 25);
  Console console(screen, nullptr);
  ScriptedKeys source(chars(keys), /*redirected=*/true);
  KeyboardInput keyboard({path}, console, source);
  // The host, except that closing the table fails with EIO: the first close
  // is check_exists's, every later one fails.
  ScriptedFileSystem fs;
  fs.cwd = std::filesystem::current_path().string();
  fs.fail(HostCall::close, 0);
  fs.fail(HostCall::close, EIO, 8);
  FileChannel channel(fs);
  Viewer viewer(console, keyboard, channel);
  const int status = run_to_end(viewer, console, keyboard, channel);
  return Ended{status, trimmed_lines(screen)};
}

TEST(SessionEnd, FailedCloseAfterANormalEndGoesToTheTrap) {
  TempDir dir;
  const Ended out = end_of(dir.write("S.DBF", build_table(sales())), "n");
  EXPECT_EQ(out.status, exit_aborted);
  EXPECT_EQ(out.lines[13], "List records (Y/N)? Unrecoverable error  57  -- Program aborted");
}

TEST(SessionEnd, FailedCloseAfterTheTrapIsTheLayersOwnReport) {
  TempDir dir;
  const Ended out = end_of(dir.write("S.DBF", std::string(32, 'x')), "");
  EXPECT_EQ(out.status, exit_own_report);
  EXPECT_EQ(out.lines[0], "Not a valid dBase III or IV .DBF file -- Program aborted");
  EXPECT_EQ(out.lines[1], "");
  EXPECT_EQ(out.lines[2], "Device I/O error in dbfpeek (error trap)");
}

}  // namespace
}  // namespace dbfpeek::testing
