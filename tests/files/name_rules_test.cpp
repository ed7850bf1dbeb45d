// The name rules: which names pass, with the qualified name they give, and
// which raise which code.
#include "services/files/name_rules.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "services/files/viewer_error.h"
#include "tests/harness/raised_code.h"

namespace dbfpeek {
namespace {

struct NameCase {
  std::string name;
  std::optional<std::string> cwd;  // nothing: the host cannot give it
  int code;                        // 0: passes
  std::string qualified;           // when it passes
};

// Raises nothing (0) or the code; fills `qualified` on success.
int qualify_code(const NameCase& c, std::string& qualified, bool& device) {
  return testing::raised_code([&] {
    QualifiedName q = qualify_name(c.name, [&] { return c.cwd; });
    qualified = q.text();
    device = q.device;
  });
}

std::string repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

const std::optional<std::string> data = "/data";
const std::optional<std::string> root = "/";

TEST(NameRules, QualifiesOrRaises) {
  // "C:\" and 126 typed characters reach the limit of 129 exactly, from
  // whichever working directory.
  const std::string len126 = repeat("AAAAAAAA\\", 13) + "AAAAAAA.A";
  const std::string deep = "/" + std::string(199, 'd');
  const NameCase cases[] = {
      {"CUSTOMER.DBF", data, 0, "C:\\DATA\\CUSTOMER.DBF"},
      {"customer.dbf", data, 0, "C:\\DATA\\CUSTOMER.DBF"},
      {"c:customer.dbf", data, 0, "C:\\DATA\\CUSTOMER.DBF"},
      {"X.DBF", root, 0, "C:\\X.DBF"},
      {"\\x.dbf", data, 0, "C:\\X.DBF"},
      {"/sub/x.dbf", data, 0, "C:/SUB/X.DBF"},  // a slash stays a slash
      {"sub/x.dbf", data, 0, "C:\\DATA\\SUB/X.DBF"},
      {"C:", data, 0, "C:\\DATA\\"},
      {"C:\\", data, 0, "C:\\"},
      {"COM1", data, 0, "C:\\DATA\\COM1"},  // no colon: an ordinary name
      // Empty answer and trailing blank, as the viewer builds them.
      {".DBF", data, 0, "C:\\DATA\\.DBF"},
      {"SALES .DBF", data, 0, "C:\\DATA\\SALES .DBF"},
      // A name at all.
      {"", data, 52, ""},
      // The drive and the start: only drive C is known to the host.
      {"D:X.DBF", data, 68, ""},
      {"1:X.DBF", data, 68, ""},
      {"D:\\X.DBF", data, 0, "D:\\X.DBF"},  // refused by the host at the open
      {"X.DBF", std::nullopt, 68, ""},
      {"\\X.DBF", std::nullopt, 0, "C:\\X.DBF"},  // the current directory is not asked
      // The typed characters: forbidden characters, control and high bytes.
      {"A+B.DBF", data, 64, ""},
      {"A|B.DBF", data, 64, ""},
      {"A\"B", data, 64, ""},
      {"A,B", data, 64, ""},
      {"AB:C", data, 64, ""},
      {"A:B", data, 68, ""},  // drive A
      {"A;B", data, 64, ""},
      {"A<B", data, 64, ""},
      {"A=B", data, 64, ""},
      {"A>B", data, 64, ""},
      {"A[B", data, 64, ""},
      {"A]B", data, 64, ""},
      {"COM3:", data, 64, ""},  // not a device: its colon is forbidden
      {std::string("A\x01") + "B", data, 64, ""},
      {std::string(1, '\0'), data, 64, ""},
      {"A\x7f", data, 64, ""},
      {"CAF\xc9.DBF", data, 64, ""},
      {"A B!#$%&'()-@^_`{}~.DBF", data, 64, ""},  // fine characters, too long a base
      {"AB!#$%&'.()-@^_`{}~", data, 0, "C:\\DATA\\AB!#$%&'.()-@^_`{}~"},
      // The length limit counts drive, colon, the separator of the root or
      // the working directory, and what was typed; not the working
      // directory's own path, however long.
      {len126, data, 0, "C:\\DATA\\" + len126},
      {len126 + "A", data, 64, ""},
      {len126, root, 0, "C:\\" + len126},
      {len126 + "A", root, 64, ""},
      {"\\" + len126, data, 0, "C:\\" + len126},
      {"\\" + len126 + "A", data, 64, ""},
      {"X", "/" + std::string(125, 'a'), 0, "C:\\" + std::string(125, 'A') + "\\X"},
      {"C:", "/" + std::string(126, 'a'), 0, "C:\\" + std::string(126, 'A') + "\\"},
      {"SALES.DBF", deep, 0, "C:\\" + std::string(199, 'D') + "\\SALES.DBF"},
      {len126, deep, 0, "C:\\" + std::string(199, 'D') + "\\" + len126},
      {len126 + "A", deep, 64, ""},
      {"..\\X.DBF", deep, 0, "C:\\X.DBF"},
      // The working directory's components are not held to the rules.
      {"X.DBF", "/my dir+x/a.b.c/verylongname", 0, "C:\\MY DIR+X\\A.B.C\\VERYLONGNAME\\X.DBF"},
      // The components: ".", "..", and one period per component.
      {"A.B.DBF", data, 64, ""},
      {"A\\.\\B.DBF", data, 0, "C:\\DATA\\A\\B.DBF"},
      {"..\\X.DBF", data, 0, "C:\\X.DBF"},
      {"..\\..\\X.DBF", data, 64, ""},
      {"DATA\\..\\..\\X.DBF", root, 64, ""},
      {"...\\X.DBF", data, 64, ""},
      {"..A\\X.DBF", data, 64, ""},
      {"A.B.C\\..\\X.DBF", data, 64, ""},
      {".X\\Y.DBF", data, 0, "C:\\DATA\\.X\\Y.DBF"},
      // The base: the period before the ninth character.
      {"ABCDEFGHIJ", data, 0, "C:\\DATA\\ABCDEFGH.IJ"},
      {"ABCDEFGH.IJKLMNOP", data, 0, "C:\\DATA\\ABCDEFGH.IJKLMNOP"},
      {"ABCDEFGHIJ.DBF", data, 64, ""},
      {"CUSTOMERLIST.DBF", data, 64, ""},
      {"DOCUMENTS\\X.DBF", data, 0, "C:\\DATA\\DOCUMENT.S\\X.DBF"},
      {"ABCDEFGH.DBF", data, 0, "C:\\DATA\\ABCDEFGH.DBF"},
      // The last "." or "..", and wildcards in the last component.
      {"A\\..", data, 0, "C:\\DATA"},
      {"\\A\\..", data, 0, "C:\\"},
      {"\\.", data, 0, "C:\\"},
      {"*.DBF", data, 64, ""},
      {"DATA?.DBF", data, 64, ""},
      {"X\\*", data, 64, ""},
      {"*\\X.DBF", data, 0, "C:\\DATA\\*\\X.DBF"},
      {"X\\*\\..", data, 0, "C:\\DATA\\X"},
  };
  for (const NameCase& c : cases) {
    std::string qualified;
    bool device = false;
    int code = qualify_code(c, qualified, device);
    EXPECT_EQ(code, c.code) << "name [" << c.name << "]";
    if (c.code == 0 && code == 0) {
      EXPECT_EQ(qualified, c.qualified) << "name [" << c.name << "]";
      EXPECT_FALSE(device) << "name [" << c.name << "]";
    }
  }
}

TEST(NameRules, DeviceNamesSkipTheOtherRules) {
  for (const char* name : {"COM1:", "com1:.DBF", "KYBD:", "scrn:", "CONS:", "COM2:x",
                           "LPT1:", "LPT2:", "lpt3:", "PIPE:A|B"}) {
    std::string qualified;
    bool device = false;
    NameCase c{name, std::nullopt, 0, ""};
    EXPECT_EQ(qualify_code(c, qualified, device), 0) << name;
    EXPECT_TRUE(device) << name;
  }
  for (const char* name : {"COM1", "LPT4:", "COM1x:", "CON:"}) {
    EXPECT_FALSE(is_device_name(name)) << name;
  }
}

}  // namespace
}  // namespace dbfpeek
