// The decoding of a table's text: UTF-8 by its own rules, the other sets by
// the system's converters, and what detection takes for UTF-8.
#include <gtest/gtest.h>

#include <string>

#include "platform/char_widths.h"
#include "platform/table_text.h"

namespace dbfpeek::platform {
namespace {

bool looks_like_utf8(std::string_view text) {
  std::u32string out;
  return decode_if_utf8(text, out);
}

TEST(TableText, Utf8Detection) {
  EXPECT_TRUE(looks_like_utf8("Z\xc3\xbcrich"));
  EXPECT_TRUE(looks_like_utf8("\xe5\x8c\x97\xe4\xba"));  // cut at the end of a value
  EXPECT_FALSE(looks_like_utf8("Zurich"));               // no multi-byte sequence
  EXPECT_FALSE(looks_like_utf8("Na\xe7\xe3o"));          // Windows-1252
  EXPECT_FALSE(looks_like_utf8("\xc0\xaf"));             // overlong
  EXPECT_FALSE(looks_like_utf8("\xed\xa0\x80"));         // a surrogate
  EXPECT_FALSE(looks_like_utf8("\xe5"));                 // nothing but a cut sequence
  EXPECT_FALSE(looks_like_utf8("Caf\xe9"));              // Windows-1252 é, a lead at the end
  std::u32string out;
  EXPECT_TRUE(decode_if_utf8("\xe5\x8c\x97\xe4\xba", out));
  EXPECT_EQ(out, U"北\uFFFD\uFFFD");
}

TEST(TableText, ConvertedSets) {
  struct Case {
    const char* set;
    std::string bytes;
    std::u32string characters;
  };
  const Case cases[] = {
      {"CP936", "\xb1\xb1\xbe\xa9\xca\xd0", U"北京市"},
      {"CP932", "\x93\x8c\x8b\x9e\xb6\xc0", U"東京ｶﾀ"},  // half-width kana: one byte each
      {"CP949", "\xbc\xad\xbf\xef", U"서울"},
      {"CP950", "\xa5\x78\xa5\x5f", U"台北"},
      // Not valid in the set, or cut at the end: U+FFFD a byte, and the
      // text goes on after it.
      {"CP936",
       "\xb1\xb1\xff"
       "a",
       U"北\uFFFDa"},
      {"CP936", "a\xb1", U"a\uFFFD"},
      // A C1 control a set decodes is a stand-in.
      {"ISO-8859-1", "\x9b", U"\uFFFD"},
  };
  for (const Case& c : cases) {
    TextDecoder decoder;
    decoder.select(TextCharset::converted_by(c.set));
    ASSERT_EQ(decoder.charset().form, TextForm::converted) << c.set;
    std::u32string out;
    EXPECT_TRUE(decoder.decode_item(c.bytes, out));
    EXPECT_EQ(out, c.characters) << c.set;
  }
}

TEST(TableText, UnknownConverterFallsBackToThePage) {
  TextDecoder decoder;
  decoder.select(TextCharset::converted_by("NO-SUCH-SET"));
  EXPECT_EQ(decoder.charset(), TextCharset{});
}

TEST(TableText, Widths) {
  EXPECT_EQ(cell_width(U'a'), 1);
  EXPECT_EQ(cell_width(U'ü'), 1);
  EXPECT_EQ(cell_width(U'Ж'), 1);
  EXPECT_EQ(cell_width(U'北'), 2);
  EXPECT_EQ(cell_width(U'カ'), 2);
  EXPECT_EQ(cell_width(U'ｶ'), 1);
  EXPECT_EQ(cell_width(U'서'), 2);
  EXPECT_EQ(cell_width(U'Ａ'), 2);   // fullwidth
  EXPECT_EQ(cell_width(0x0301), 0);  // combining acute
  EXPECT_EQ(cell_width(0x00AD), 1);  // the soft hyphen takes a cell
  EXPECT_EQ(cell_width(0x1160), 0);  // a Hangul medial vowel joins
}

}  // namespace
}  // namespace dbfpeek::platform
