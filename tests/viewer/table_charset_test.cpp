// Which character set a table's text shows in: the spellings of an encoding
// name, a .cpg's text, and the order of the sources.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "viewer/table_charset.h"

namespace dbfpeek {
namespace {

using platform::CodePage;
using platform::TextCharset;

struct Spelling {
  const char* text;
  bool sidecar;
  std::optional<TextCharset> charset;
};

TEST(TableCharset, NamesAndSidecarSpellings) {
  const TextCharset utf8 = TextCharset::utf8();
  const auto page = [](CodePage p) { return TextCharset::of_page(p, false); };
  const auto iconv = [](const char* name) { return TextCharset::converted_by(name); };
  const Spelling cases[] = {
      {"UTF-8", true, utf8},
      {"UTF8", true, utf8},
      {"utf-8", false, utf8},
      {"65001", true, utf8},
      {"  UTF-8\r\n", true, utf8},
      // The pages dbfpeek has tables of, by number and by name.
      {"1251", true, page(CodePage::cp1251)},
      {"CP1252", true, page(CodePage::cp1252)},
      {"ANSI 1252", true, page(CodePage::cp1252)},
      {"OEM 866", true, page(CodePage::cp866)},
      {"windows-1250", false, page(CodePage::cp1250)},
      {"IBM850", false, page(CodePage::cp850)},
      {"437", false, page(CodePage::cp437)},
      {"macintosh", false, page(CodePage::mac_roman)},
      // Everything else by the system's converters.
      {"88591", true, iconv("ISO-8859-1")},
      {"885915", true, iconv("ISO-8859-15")},
      {"28595", false, iconv("ISO-8859-5")},
      {"936", true, iconv("CP936")},
      {"CP936", true, iconv("CP936")},
      {"932", false, iconv("CP932")},
      {"Big5", true, iconv("Big5")},
      {"KOI8-R", false, iconv("KOI8-R")},
      {"20866", false, iconv("KOI8-R")},
      // Names the system does not know are no decision at all.
      {"", true, std::nullopt},
      {"   \n", true, std::nullopt},
      {"no such set", false, std::nullopt},
      {"99999", true, std::nullopt},
      // The .cpg spellings are the sidecar's only.
      {"ANSI 1252", false, std::nullopt},
  };
  for (const Spelling& c : cases) {
    EXPECT_EQ(charset_named(c.text, c.sidecar), c.charset) << '"' << c.text << '"';
  }
}

TEST(TableCharset, DriverBytes) {
  EXPECT_EQ(charset_of_driver(0x00), TextCharset::of_page(CodePage::cp437, true));
  EXPECT_EQ(charset_of_driver(0x57), TextCharset::of_page(CodePage::cp1252, true));
  EXPECT_EQ(charset_of_driver(0xC9), TextCharset::of_page(CodePage::cp1251, true));
  const std::pair<uint8_t, const char*> asian[] = {
      {0x13, "CP932"}, {0x7B, "CP932"}, {0x4D, "CP936"}, {0x7A, "CP936"},
      {0x4E, "CP949"}, {0x79, "CP949"}, {0x4F, "CP950"}, {0x78, "CP950"},
  };
  for (const auto& [byte, name] : asian) {
    EXPECT_EQ(charset_of_driver(byte), TextCharset::converted_by(name)) << std::hex << int{byte};
  }
}

// The override over the sidecar over the driver byte; a source that names
// nothing the system knows is passed over.
TEST(TableCharset, OrderOfTheSources) {
  const std::optional<std::string> none;
  const auto decided = [](std::optional<std::string> env, std::optional<std::string> cpg,
                          uint8_t driver) { return decide_table_charset(env, cpg, driver); };
  EXPECT_EQ(decided("GBK", "1252", 0x4E).source, CharsetSource::override_variable);
  EXPECT_EQ(decided("GBK", "1252", 0x4E).charset, TextCharset::converted_by("GBK"));
  EXPECT_EQ(decided(none, "1252", 0x4E).source, CharsetSource::sidecar);
  EXPECT_EQ(decided(none, "1252", 0x4E).charset, TextCharset::of_page(CodePage::cp1252, false));
  EXPECT_EQ(decided("nonsense", "1252", 0).source, CharsetSource::sidecar);
  EXPECT_EQ(decided(none, "nonsense", 0x4E).source, CharsetSource::language_driver);
  EXPECT_EQ(decided(none, "nonsense", 0x4E).charset, TextCharset::converted_by("CP949"));
  EXPECT_EQ(decided(std::string(), none, 0x57).source, CharsetSource::language_driver);
  EXPECT_EQ(decided(none, none, 0).source, CharsetSource::none);
  EXPECT_EQ(decided(none, none, 0).charset, TextCharset::of_page(CodePage::cp437, true));
}

}  // namespace
}  // namespace dbfpeek
