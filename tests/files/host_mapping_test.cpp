// The mapping of qualified names onto a real directory tree: case, long
// directory names, special files, directories, missing parts, links.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>

#include <cctype>
#include <cstring>
#include <string>

#include "services/files/host_path.h"
#include "services/files/viewer_error.h"
#include "tests/harness/file_tree.h"
#include "tests/harness/raised_code.h"
#include "tests/harness/scripted_file_system.h"
#include "tests/harness/temp_dir.h"

namespace dbfpeek {
namespace {

// The working directory holds periods and lower case, which the rules would
// refuse or change: it is used exactly as the host gives it.
class HostMapping : public testing::FileTree {
 protected:
  void SetUp() override {
    FileTree::SetUp();
    tree.directory("data");
    tree.write("data/customer.dbf", "c");
    tree.write("data/Sales.Dbf", "s");
    tree.write("data/MIXED.DBF", "E");  // exact match
    tree.write("data/mixed.dbf", "e");
    tree.directory("order");
    tree.write("order/mixed.dbf", "e");
    tree.write("order/mIxed.dbf", "I");  // no exact match: the first in byte order
    tree.directory("documents");
    tree.write("documents/table.dbf", "t");
    tree.directory("documents.old");
    tree.write("documents.old/table.dbf", "o");
    tree.directory("sub.dbf");
    tree.write("plain.txt", "p");
    tree.write("empty.", "n");
    tree.write(".dbf", ".");
    ASSERT_EQ(::mkfifo(tree.path("fifo.dbf").c_str(), 0644), 0);
    ASSERT_EQ(::symlink("data/customer.dbf", tree.path("link.dbf").c_str()), 0);
    ASSERT_EQ(::symlink("data", tree.path("linkdir").c_str()), 0);
    ASSERT_EQ(::symlink("nowhere.dbf", tree.path("dangling.dbf").c_str()), 0);
    ASSERT_EQ(::symlink("/dev/null", tree.path("null.dbf").c_str()), 0);
    make_socket("sock.dbf");
  }

  void make_socket(const std::string& name) {
    int s = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(s, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::string path = tree.path(name);
    ASSERT_LT(path.size(), sizeof(address.sun_path));
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    ASSERT_EQ(::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    ::close(s);
  }
};

TEST_F(HostMapping, OpensOrRaises) {
  struct Case {
    std::string name;  // upper-cased, as the viewer passes it
    int code;
    char first;
  };
  const Case cases[] = {
      {"DATA\\CUSTOMER.DBF", 0, 'c'},
      {"DATA/SALES.DBF", 0, 's'},
      {"DATA\\MIXED.DBF", 0, 'E'},
      {"ORDER\\MIXED.DBF", 0, 'I'},
      {"DOCUMENT.S\\TABLE.DBF", 0, 't'},  // a long directory name stays reachable
      {"DOCUMENTS\\TABLE.DBF", 0, 't'},   // typed in full, the rules give the same
      {"LINK.DBF", 0, 'c'},
      {"LINKDIR\\CUSTOMER.DBF", 0, 'c'},
      {"DATA\\..\\LINK.DBF", 0, 'c'},
      {"EMPTY.", 0, 'n'},
      {".DBF", 0, '.'},
      {"DATA\\NOFILE.DBF", 53, 0},
      {"DANGLING.DBF", 53, 0},
      {"NODIR\\X.DBF", 76, 0},
      {"DATA\\NODIR\\X.DBF", 76, 0},
      {"PLAIN.TXT\\X.DBF", 76, 0},  // a file on the way
      {"NODIR\\", 76, 0},
      {"SUB.DBF", 75, 0},
      {"DATA", 75, 0},
      {"DATA\\", 75, 0},
      {"PLAIN.TXT\\", 76, 0},
      {"C:", 75, 0},  // the working directory itself
      {"\\", 75, 0},  // the root
      {"FIFO.DBF", 68, 0},
      {"SOCK.DBF", 68, 0},
      {"NULL.DBF", 68, 0},
      {"D:\\X.DBF", 68, 0},
      {"COM1:", 68, 0},
      {"COM1:.DBF", 68, 0},
  };
  for (const Case& c : cases) {
    char first = 0;
    EXPECT_EQ(open_code(c.name, first), c.code) << c.name;
    if (c.code == 0) {
      EXPECT_EQ(first, c.first) << c.name;
    }
  }
}

TEST_F(HostMapping, FromTheRootAsWellAsFromTheWorkingDirectory) {
  // The temporary directory's own name, upper-cased, is found from the root.
  std::string name;
  for (char ch : tree.path().string()) {
    name += ch == '/' ? '\\' : (ch >= 'a' && ch <= 'z' ? static_cast<char>(ch - 32) : ch);
  }
  // Its periods would break the rules: reach it through a link without any.
  std::string link = "/tmp/dbfpeek-files-link-" + std::to_string(::getpid());
  ::unlink(link.c_str());
  ASSERT_EQ(::symlink(tree.path().string().c_str(), link.c_str()), 0);
  std::string upper_link;
  for (char ch : link) upper_link += ch == '/' ? '\\' : static_cast<char>(std::toupper(ch));
  char first = 0;
  EXPECT_EQ(open_code(upper_link + "\\DATA\\CUSTOMER.DBF", first), 0) << upper_link;
  EXPECT_EQ(first, 'c');
  ::unlink(link.c_str());
  EXPECT_EQ(open_code(name + "\\DATA\\CUSTOMER.DBF", first), ErrorCode::bad_file_name) << name;
}

// The working directory's path, however long, is not held to the limit of
// 129: a name opens from a directory 200 characters deep, and ".." climbs
// out of it.
TEST_F(HostMapping, FromALongWorkingDirectoryNamesOpen) {
  fs.cwd = tree.path("data");
  char first = 0;
  EXPECT_EQ(open_code("CUSTOMER.DBF", first), 0);
  fs.cwd = tree.path("data") + std::string(200, '/');  // the host could give it so
  EXPECT_EQ(open_code("CUSTOMER.DBF", first), 0);
  std::string deep = "data";
  while (tree.path(deep).size() < 200) {
    deep += "/" + std::string(40, 'd');
    tree.directory(deep);
  }
  tree.write(deep + "/Deep.dbf", "d");
  fs.cwd = tree.path(deep);
  ASSERT_GT(fs.cwd.size(), 200u);
  EXPECT_EQ(open_code("DEEP.DBF", first), 0);
  EXPECT_EQ(first, 'd');
  std::string up;  // back to data
  for (const char c : deep) {
    if (c == '/') up += "..\\";
  }
  EXPECT_EQ(open_code(up + "CUSTOMER.DBF", first), 0);
  EXPECT_EQ(first, 'c');
  fs.cwd = "/" + std::string(130, 'x');  // the host gave it, then removed it
  EXPECT_EQ(open_code("CUSTOMER.DBF", first), ErrorCode::path_not_found);
}

TEST(EntryChoice, ExactFirstThenByteOrder) {
  struct Case {
    std::vector<std::string> entries;
    std::string component;
    std::string chosen;
  };
  const Case cases[] = {
      {{"x.dbf", "X.DBF", "X.dbf"}, "X.DBF", "X.DBF"},
      {{"x.dbf", "X.dbf"}, "X.DBF", "X.dbf"},
      {{"documents", "Documents.txt"}, "DOCUMENT.S", "documents"},
      {{"documents.old"}, "DOCUMENT.S", ""},
      {{"documentsx"}, "DOCUMENT.S", ""},
      {{"abcdefgh"}, "ABCDEFGH", "abcdefgh"},
      {{"a.b.c"}, "A.B", ""},
      {{"\xe9t\xe9.dbf"}, "\xe9T\xe9.DBF", "\xe9t\xe9.dbf"},  // only a to z change case
      {{}, "X", ""},
      // An empty extension names a file without one, after any other match.
      {{"notes"}, "NOTES.", "notes"},
      {{"notes", "NOTES."}, "NOTES.", "NOTES."},
      {{"notes", "Notes."}, "NOTES.", "Notes."},
      {{"notes.txt", "note"}, "NOTES.", ""},
      {{"longnotes"}, "LONGNOTE.", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(choose_entry(c.entries, c.component), c.chosen) << c.component;
  }
}

}  // namespace
}  // namespace dbfpeek
