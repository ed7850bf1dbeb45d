// The language driver byte of the header and the code page it names.
#include <gtest/gtest.h>

#include "tests/harness/dbf_fixture.h"
#include "viewer/dbf_header.h"
#include "viewer/language_driver.h"

namespace dbfpeek {
namespace {

using platform::CodePage;

TEST(LanguageDriver, ReadFromByte29) {
  testing::TableSpec t;
  t.fields = {{"A", 'C', 1}};
  t.language_driver = 0x57;
  EXPECT_EQ(parse_header(testing::build_table(t).substr(0, 32)).language_driver, 0x57);
}

TEST(LanguageDriver, EachSupportedPageHasItsDrivers) {
  struct Case {
    uint8_t driver;
    CodePage page;
  };
  for (const Case c : {
           Case{0x00, CodePage::cp437},
           Case{0x01, CodePage::cp437},
           Case{0x1B, CodePage::cp437},
           Case{0x02, CodePage::cp850},
           Case{0x37, CodePage::cp850},
           Case{0x64, CodePage::cp852},
           Case{0x1F, CodePage::cp852},
           Case{0x6B, CodePage::cp857},
           Case{0x88, CodePage::cp857},
           Case{0x24, CodePage::cp860},
           Case{0x67, CodePage::cp861},
           Case{0x1C, CodePage::cp863},
           Case{0x6C, CodePage::cp863},
           Case{0x66, CodePage::cp865},
           Case{0x08, CodePage::cp865},
           Case{0x65, CodePage::cp866},
           Case{0x26, CodePage::cp866},
           Case{0x6A, CodePage::cp737},
           Case{0x86, CodePage::cp737},
           Case{0x7C, CodePage::cp874},
           Case{0x50, CodePage::cp874},
           Case{0xC8, CodePage::cp1250},
           Case{0xC9, CodePage::cp1251},
           Case{0x03, CodePage::cp1252},
           Case{0x57, CodePage::cp1252},
           Case{0x58, CodePage::cp1252},
           Case{0xCB, CodePage::cp1253},
           Case{0xCA, CodePage::cp1254},
           Case{0x7D, CodePage::cp1255},
           Case{0x7E, CodePage::cp1256},
           Case{0xCC, CodePage::cp1257},
           Case{0x04, CodePage::mac_roman},
           Case{0x96, CodePage::mac_cyrillic},
           Case{0x97, CodePage::mac_latin2},
           Case{0x98, CodePage::mac_greek},
           // Multi-byte pages, pages without a table, and bytes naming nothing.
           Case{0x13, CodePage::cp437},
           Case{0x4D, CodePage::cp437},
           Case{0x4E, CodePage::cp437},
           Case{0x4F, CodePage::cp437},
           Case{0x78, CodePage::cp437},
           Case{0x79, CodePage::cp437},
           Case{0x7A, CodePage::cp437},
           Case{0x7B, CodePage::cp437},
           Case{0x68, CodePage::cp437},
           Case{0x69, CodePage::cp437},
           Case{0x05, CodePage::cp437},
           Case{0xFF, CodePage::cp437},
       }) {
    EXPECT_EQ(code_page_of(c.driver), c.page) << std::hex << int{c.driver};
  }
}

}  // namespace
}  // namespace dbfpeek
