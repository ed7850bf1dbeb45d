// The short names dbfpeek-open gives files: each a name dbfpeek's rules take
// as it is, written out by hand here.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "opener/short_name.h"
#include "services/files/name_rules.h"

namespace dbfpeek::opener {
namespace {

struct NameCase {
  const char* name;
  std::vector<std::string> siblings;
  const char* expected;
};

TEST(ShortName, TableOfNames) {
  const std::vector<NameCase> cases = {
      {"SALES.DBF", {}, "SALES.DBF"},
      {"sales.dbf", {"SALES.DBF"}, "SALES.DBF"},  // a short name keeps its form
      {"ne_110m_admin_0_countries.dbf", {}, "NE_110M_.DBF"},
      {"Sales report 2024.dbf", {}, "SALESREP.DBF"},
      {"export.2024.01.dbf", {}, "EXPORT20.DBF"},  // the last period starts the extension
      {"data.backup", {}, "DATA.BAC"},
      {"README", {}, "README."},  // no extension: a period, so no ".DBF" is appended
      {"notes.", {}, "NOTES."},
      {".hidden", {}, "HIDDEN."},  // a leading period starts no extension
      {".dbf", {}, "DBF."},
      {"   .dbf", {}, "_.DBF"},  // nothing left of the first part
      {"Kunden\xc3\xbc"
       "bersicht.dbf",
       {},
       "KUNDEN_B.DBF"},                 // one UTF-8 character, one '_'
      {"caf\xe9.dbf", {}, "CAF_.DBF"},  // a Latin-1 byte
      {"\xe6\x97\xa5\xe6\x9c\xac.dbf", {}, "__.DBF"},
      {"a+b;c[d]=e.d,f", {}, "A_B_C_D_.D_F"},
      {"x*y?z|w<v>u:t\".dbf", {}, "X_Y_Z_W_.DBF"},
      {"~$report.dbf", {}, "~$REPORT.DBF"},
      {"tab\there.dbf", {}, "TAB_HERE.DBF"},
      {"Sales report 2024.dbf", {"Sales report 2024.dbf", "Sales report 2025.dbf"}, "SALESR~1.DBF"},
      {"Sales report 2025.dbf", {"Sales report 2024.dbf", "Sales report 2025.dbf"}, "SALESR~2.DBF"},
      // A short name of that form is no rival for the number: the lossy ones count.
      {"Sales report.dbf", {"SALESREP.DBF", "Sales report.dbf"}, "SALESR~1.DBF"},
      {"a b.dbf", {"ab.dbf"}, "AB~1.DBF"},
      {"Report 2024.dbf", {"report.txt"}, "REPORT20.DBF"},  // another form: no number
  };
  for (const NameCase& c : cases) {
    EXPECT_EQ(short_name(c.name, c.siblings), c.expected) << c.name;
  }
}

TEST(ShortName, TheNameRulesTakeEveryByteAsItIs) {
  for (int byte = 1; byte < 256; ++byte) {
    if (byte == '/') continue;
    const std::string name = std::string("ab") + static_cast<char>(byte) + "cdefghijkl.d" +
                             static_cast<char>(byte) + "f";
    const std::string link = short_name(name, {});
    const QualifiedName qualified = qualify_name(link, [] { return std::string("/"); });
    EXPECT_EQ(qualified.text(), "C:\\" + link) << "byte " << byte;
  }
}

}  // namespace
}  // namespace dbfpeek::opener
