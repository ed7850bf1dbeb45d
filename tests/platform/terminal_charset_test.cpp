// The locale names that say UTF-8 without the locale being installed, and
// the glyph forms written for each kind of terminal.
#include <optional>

#include <gtest/gtest.h>

#include "platform/terminal_charset.h"

namespace dbfpeek::platform {
namespace {

TEST(LocaleNames, Utf8CodesetIsReadFromTheName) {
  struct Case {
    const char* name;
    bool utf8;
  };
  for (const Case c :
       {Case{"en_US.UTF-8", true}, Case{"de_DE.utf8", true}, Case{"pt_BR.Utf-8@euro", true},
        Case{"C.UTF-8", true}, Case{"en_US", false}, Case{"C", false}, Case{"", false},
        Case{"de_DE.ISO-8859-1", false}, Case{"ru_RU.KOI8-R", false}, Case{"UTF-8", false},
        Case{"xx@UTF-8", false}}) {
    EXPECT_EQ(names_utf8_codeset(c.name), c.utf8) << c.name;
  }
}

// The decision without the locales themselves: whether the locale is
// installed, and what the C library says of it when it is.
TEST(LocaleDecision, InstalledCodesetOrTheNamesUtf8) {
  struct Case {
    const char* name;
    std::optional<InstalledLocale> installed;
    GlyphForm form;
    const char* codeset;
  };
  const Case cases[] = {
      {"en_US.UTF-8", std::nullopt, GlyphForm::utf8, ""},
      {"de_DE.utf8@euro", std::nullopt, GlyphForm::utf8, ""},
      {"de_DE.ISO-8859-1", std::nullopt, GlyphForm::ascii, ""},
      {"en_US", std::nullopt, GlyphForm::ascii, ""},
      {"en_US.UTF-8", InstalledLocale{"UTF-8", 6}, GlyphForm::utf8, ""},
      {"C.utf8", InstalledLocale{"UTF-8", 6}, GlyphForm::utf8, ""},
      {"en_US.ISO-8859-1", InstalledLocale{"ISO-8859-1", 1}, GlyphForm::native, "ISO-8859-1"},
      {"de_DE@euro", InstalledLocale{"ISO-8859-15", 1}, GlyphForm::native, "ISO-8859-15"},
      {"ru_RU.KOI8-R", InstalledLocale{"KOI8-R", 1}, GlyphForm::native, "KOI8-R"},
      // The installed locale's own codeset counts, not its name.
      {"xx.UTF-8", InstalledLocale{"ISO-8859-1", 1}, GlyphForm::native, "ISO-8859-1"},
      {"C", InstalledLocale{"ANSI_X3.4-1968", 1}, GlyphForm::ascii, ""},
      {"ja_JP.EUC-JP", InstalledLocale{"EUC-JP", 3}, GlyphForm::ascii, ""},
      {"zh_CN.GB18030", InstalledLocale{"GB18030", 4}, GlyphForm::ascii, ""},
  };
  for (const Case& c : cases) {
    const TerminalCharset got = charset_of_locale(c.name, c.installed ? &*c.installed : nullptr);
    EXPECT_EQ(got.form, c.form) << c.name;
    EXPECT_EQ(got.codeset, c.codeset) << c.name;
  }
}

TEST(GlyphForms, EachTerminalGetsItsForm) {
  GlyphSet utf8(TerminalCharset{GlyphForm::utf8, ""});
  GlyphSet latin1(TerminalCharset{GlyphForm::native, "ISO-8859-1"});
  GlyphSet ascii(TerminalCharset{GlyphForm::ascii, ""});
  // Code page 437 until selected: 0x82 is é, 0xB3 a vertical line.
  EXPECT_EQ(utf8[0x82], "é");
  EXPECT_EQ(latin1[0x82], "\xe9");
  EXPECT_EQ(ascii[0x82], "e");
  EXPECT_EQ(latin1[0xB3], "|");
  // The shown control bytes are never sent as themselves.
  EXPECT_EQ(latin1[0x1B], "<");
  EXPECT_EQ(latin1[0x15], "\xa7");  // §, which Latin-1 holds
  for (GlyphSet* set : {&utf8, &latin1, &ascii}) set->select(CodePage::cp1252);
  EXPECT_EQ(utf8[0xE7], "ç");
  EXPECT_EQ(latin1[0xE7], "\xe7");
  EXPECT_EQ(ascii[0xE7], "c");
  // The euro sign is not in Latin-1; an undefined byte is U+FFFD or '?'.
  EXPECT_EQ(latin1[0x80], "E");
  EXPECT_EQ(utf8[0x81], "\xef\xbf\xbd");
  EXPECT_EQ(latin1[0x81], "?");
}

TEST(GlyphForms, MarksAndInvisibleCharactersStillTakeOneVisibleCell) {
  GlyphSet utf8(TerminalCharset{GlyphForm::utf8, ""});
  utf8.select(CodePage::cp874);
  EXPECT_EQ(utf8[0xD1], " \xe0\xb8\xb1");  // Thai MAI HAN-AKAT on a blank
  utf8.select(CodePage::cp1256);
  EXPECT_EQ(utf8[0xFD], "\xef\xbf\xbd");  // the left-to-right mark
  EXPECT_EQ(utf8[0x9D], "\xef\xbf\xbd");  // the zero-width non-joiner
  utf8.select(CodePage::cp1252);
  EXPECT_EQ(utf8[0xAD], "\xc2\xad");  // the soft hyphen takes a cell
}

TEST(CodePageBytes, ByteOfATypedCharacterInThePage) {
  EXPECT_EQ(byte_of(CodePage::cp437, U'é'), 0x82);
  EXPECT_EQ(byte_of(CodePage::cp437, U'│'), 0xB3);
  EXPECT_EQ(byte_of(CodePage::cp1252, U'é'), 0xE9);
  EXPECT_EQ(byte_of(CodePage::cp1252, U'│'), -1);
  EXPECT_EQ(byte_of(CodePage::cp866, U'Ж'), 0x86);
  EXPECT_EQ(byte_of(CodePage::cp1252, U'\uFFFD'), -1);
  EXPECT_EQ(byte_of(CodePage::cp437, U'a'), -1);  // ASCII is typed as itself
}

}  // namespace
}  // namespace dbfpeek::platform
