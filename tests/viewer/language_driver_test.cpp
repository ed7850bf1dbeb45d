// The language driver byte of the header and the code page it names.
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>

#include "tests/harness/dbf_fixture.h"
#include "tests/harness/temp_dir.h"
#include "viewer/dbf_header.h"
#include "viewer/language_driver.h"

namespace dbfpeek {
namespace {

using platform::CodePage;

// Follows the language driver byte from the table's header to a code page. This test shows that
// parse_header takes the byte from the first 32 bytes of a built table. The next one reads the
// documented table out of the Markdown text and holds code_page_of to it for each of the 256 byte
// values, so the code and that table have to change together.
TEST(LanguageDriver, ReadFromByte29) {
  testing::TableSpec t;
  t.fields = {{"A", 'C', 1}};
  t.language_driver = 0x57;
  EXPECT_EQ(parse_header(testing::build_table(t).substr(0, 32)).language_driver, 0x57);
}

// The table of docs/console.md ("Language driver bytes") is what the program
// does, byte for byte: a listed byte gives its page, every other byte 437.
TEST(LanguageDriver, EveryByteShowsThePageTheDocumentationGivesIt) {
  const std::map<std::string, CodePage> pages = {
      {"437", CodePage::cp437},
      {"850", CodePage::cp850},
      {"852", CodePage::cp852},
      {"857", CodePage::cp857},
      {"860", CodePage::cp860},
      {"861", CodePage::cp861},
      {"863", CodePage::cp863},
      {"865", CodePage::cp865},
      {"866", CodePage::cp866},
      {"737 (Greek)", CodePage::cp737},
      {"874 (Thai)", CodePage::cp874},
      {"Windows-1250", CodePage::cp1250},
      {"Windows-1251", CodePage::cp1251},
      {"Windows-1252", CodePage::cp1252},
      {"Windows-1253", CodePage::cp1253},
      {"Windows-1254", CodePage::cp1254},
      {"Windows-1255", CodePage::cp1255},
      {"Windows-1256", CodePage::cp1256},
      {"Windows-1257", CodePage::cp1257},
      {"Mac Roman", CodePage::mac_roman},
      {"Mac Cyrillic", CodePage::mac_cyrillic},
      {"Mac Central Europe (Latin 2)", CodePage::mac_latin2},
      {"Mac Greek", CodePage::mac_greek},
  };
  std::map<int, CodePage> documented;
  std::istringstream doc(testing::read_file(std::string(DBFPEEK_SOURCE_DIR) + "/docs/console.md"));
  bool in_table = false;
  for (std::string line; std::getline(doc, line);) {
    if (line == "### Language driver bytes") in_table = true;
    if (!in_table || line.rfind("| 0x", 0) != 0) {
      // A blank line ends the table only after a row has been read, so the one between heading and
      // table does no harm.
      if (in_table && !documented.empty() && line.empty()) break;
      continue;
    }
    // In a row laid out as "| 0x02, 0x0A | 850 |", of 20 characters, the bar is found at 12. The
    // label starts at 15 and is 20 - 12 - 5 = 3 long, which leaves off the closing blank and bar.
    const std::size_t bar = line.find(" | ", 2);
    const std::string label = line.substr(bar + 3, line.size() - bar - 5);
    ASSERT_EQ(pages.count(label), 1u) << label;
    std::istringstream bytes(line.substr(2, bar - 2));
    for (std::string byte; std::getline(bytes, byte, ',');) {
      // std::stoi skips the blank after a comma and accepts the 0x prefix in base 16.
      documented[std::stoi(byte, nullptr, 16)] = pages.at(label);
    }
  }
  // A byte listed twice fills one entry, so the count catches that as well as a lost row.
  ASSERT_EQ(documented.size(), 58u) << "the table of docs/console.md was not read whole";
  // The counter is an int because a uint8_t would wrap from 255 to 0 and never end the loop.
  for (int byte = 0; byte <= 255; ++byte) {
    const auto listed = documented.find(byte);
    EXPECT_EQ(code_page_of(static_cast<uint8_t>(byte)),
              listed == documented.end() ? CodePage::cp437 : listed->second)
        << std::hex << byte;
  }
}

}  // namespace
}  // namespace dbfpeek
