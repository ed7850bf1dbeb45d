// The end of a run when closing the table fails: the error trap reports it
// after a normal end, the layer's own report after the trap's line.
#include <cerrno>

#include <gtest/gtest.h>

#include "platform/file_system.h"
#include "tests/harness/dbf_fixture.h"
#include "tests/harness/temp_dir.h"
#include "tests/harness/viewer_run.h"
#include "viewer/session_end.h"

namespace dbfpeek::testing {
namespace {

// The host, except that closing the table fails with EIO.
class FailingClose : public platform::FileSystem {
 public:
  int open_read(const std::string& path) override { return host().open_read(path); }
  int status(const std::string& path, platform::FileStatus& out) override {
    return host().status(path, out);
  }
  int status_of(int fd, platform::FileStatus& out) override { return host().status_of(fd, out); }
  int64_t read_at(int fd, char* buffer, std::size_t n, int64_t offset) override {
    return host().read_at(fd, buffer, n, offset);
  }
  int close(int fd) override {
    host().close(fd);
    return ++closes_ > 1 ? -EIO : 0;  // the first close is check_exists's
  }
  int list_directory(const std::string& path, std::vector<std::string>& names) override {
    return host().list_directory(path, names);
  }
  int current_directory(std::string& out) override { return host().current_directory(out); }

 private:
  static platform::FileSystem& host() { return platform::host_file_system(); }
  int closes_ = 0;
};

struct Ended {
  int status;
  std::vector<std::string> lines;
};

Ended end_of(const std::string& path, const std::string& keys) {
  Screen screen(80, 25);
  Console console(screen, nullptr);
  ScriptedKeys source(chars(keys), /*redirected=*/true);
  KeyboardInput keyboard({path}, console, source);
  FailingClose fs;
  FileChannel channel(fs);
  Viewer viewer(console, keyboard, channel);
  Ended out{run_to_end(viewer, console, keyboard, channel), {}};
  for (int line = 1; line <= 25; ++line) out.lines.push_back(trimmed(screen.line_text(line)));
  return out;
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
