// A decoded text in the cells of its bytes: widths, the right edge, joining
// marks, and what does not fit.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/table_text.h"
#include "services/console/character_cells.h"
#include "services/console/console.h"
#include "services/console/screen.h"

namespace dbfpeek {
namespace {

using namespace platform;

// The faces as a picture: a narrow character as itself, a wide one as
// itself followed by '+', a blank as '.', a cluster as '{' base marks '}'.
std::u32string picture(const std::vector<CellFace>& faces, const Clusters& clusters) {
  std::u32string out;
  for (const CellFace f : faces) {
    if (is_wide_tail(f)) {
      out += U'+';
    } else if (f == blank_face) {
      out += U'.';
    } else if ((f & cluster_face) != 0) {
      out += U'{' + clusters[f & face_value_mask] + U'}';
    } else {
      out += base_character(f, nullptr);
    }
  }
  return out;
}

std::u32string laid(const std::string& utf8, int column, int width) {
  std::u32string characters;
  decode_utf8(utf8, characters);
  std::vector<CellFace> faces;
  Clusters clusters;
  lay_out_characters(characters, utf8.size(), column, width, faces, clusters, 100);
  return picture(faces, clusters);
}

TEST(CharacterCells, LayoutCases) {
  struct Case {
    const char* what;
    std::string text;
    int column;
    int width;
    std::u32string cells;
  };
  const Case cases[] = {
      {"Latin: two bytes, one cell", "Zürich", 1, 80, U"Zürich."},
      {"CJK: three bytes, two cells", "北京市", 1, 80, U"北+京+市+..."},
      {"half-width kana: three bytes, one cell", "ｶﾀ", 1, 80, U"ｶﾀ...."},
      {"Hangul", "서울", 1, 80, U"서+울+.."},
      {"a wide character at the last column goes on the next line", "a北", 79, 80, U"a.北+"},
      {"from the pending wrap the first cell is column 1", "北", 81, 80, U"北+."},
      {"a mark joins the character before", "e\xcc\x81x", 1, 80, U"{e\u0301}x.."},
      {"a mark with nothing before it is dropped", "\xcc\x81x", 1, 80, U"x.."},
      {"a cut sequence is U+FFFD a byte", "a\xe5\x8c", 1, 80, U"a\uFFFD\uFFFD"},
      {"C1 controls and bidirectional overrides are stand-ins", "\xc2\x9b\xe2\x80\xae", 1, 80,
       U"\uFFFD\uFFFD..."},
      {"control bytes show the PC's symbols", std::string("\x01\x7f", 2), 1, 80, U"☺⌂"},
      {"no right edge on a stream", "a北", 80, 0, U"a北+."},
      {"a line of one column holds no wide character", "北", 1, 1, U"..."},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(laid(c.text, c.column, c.width), c.cells) << c.what;
  }
}

// What does not fit in the cells of the bytes is left out: a text whose
// characters would take more cells than its bytes cannot come from UTF-8,
// but can from a converter that makes two characters of one byte.
TEST(CharacterCells, CharactersBeyondTheCellsAreLeftOut) {
  std::vector<CellFace> faces;
  Clusters clusters;
  lay_out_characters(U"北京x", 3, 1, 80, faces, clusters, 100);
  EXPECT_EQ(picture(faces, clusters), U"北+.");
}

// The console puts a decoded item into the cells of its bytes: the cursor
// and the bytes of the grid are those of the bytes.
TEST(CharacterCells, ConsoleKeepsTheBytesAndTheCursor) {
  Screen screen(80, 25);
  Console console(screen, nullptr, 1, 1);
  const std::string value = "\xe5\x8c\x97\xe4\xba\xac";  // 北京
  console.print_text(value, PrintEnd::stay);
  EXPECT_EQ(console.cursor_column(), 7);
  EXPECT_EQ(screen.line_text(1).substr(0, 6), value);
  EXPECT_EQ(screen.shown_character(1, 1), U'北');
  EXPECT_TRUE(is_wide_tail(screen.face(1, 2)));
  EXPECT_EQ(screen.shown_character(1, 3), U'京');
  EXPECT_EQ(screen.face(1, 5), blank_face);
  // Written over by bytes, the cells show their bytes again; a wide
  // character that loses half of itself shows a blank in the other half.
  console.set_cursor(1, 2);
  console.print_text("ab", PrintEnd::stay);
  EXPECT_EQ(screen.face(1, 1), blank_face);
  EXPECT_EQ(screen.face(1, 2), byte_face);
  EXPECT_EQ(screen.face(1, 3), byte_face);
  EXPECT_EQ(screen.face(1, 4), blank_face);
}

// A page named by the table (no detection) shows every byte by its page, a
// text that looks like UTF-8 too.
TEST(CharacterCells, NamedPageIsShownByteByByte) {
  Screen screen(80, 25);
  Console console(screen, nullptr, 1, 1);
  console.select_table_text(TextCharset::of_page(CodePage::cp1252, false));
  console.print_text("Z\xc3\xbcrich", PrintEnd::stay);
  EXPECT_EQ(screen.face(1, 2), byte_face);
  EXPECT_EQ(screen.shown_character(1, 2), U'Ã');
  console.select_table_text(TextCharset::of_page(CodePage::cp1252, true));
  console.print_text("Z\xc3\xbcrich", PrintEnd::stay);
  EXPECT_EQ(screen.shown_character(1, 9), U'ü');
}

}  // namespace
}  // namespace dbfpeek
