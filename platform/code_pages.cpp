// Looking up the generated tables.
#include "platform/code_pages.h"

namespace dbfpeek::platform {
namespace {

// The enumerator's value is the index, so the rows of code_page_tables must stand in the order of
// CodePage. Nothing here checks the range.
const CodePageTable& table(CodePage page) {
  return code_page_tables[static_cast<int>(page)];
}

// The UTF-8 of the PC's symbols and ASCII, built once.
struct LowGlyphs {
  // Never changed after construction, so the pointers that utf8_glyph hands out from these strings
  // stay good.
  std::string forms[128];
  LowGlyphs() {
    for (int b = 0; b < 128; ++b) append_utf8(forms[b], low_code_points[b]);
  }
};

const LowGlyphs& low_glyphs() {
  static const LowGlyphs glyphs;
  return glyphs;
}

// Decodes just the first character. The lead byte's range gives the length, and the bytes are not
// validated, so the input must be well-formed UTF-8. For E2 82 AC: 0x2000 | 0x80 | 0x2C = U+20AC.
char32_t first_code_point(const char* utf8) {
  const auto* s = reinterpret_cast<const unsigned char*>(utf8);
  if (s[0] < 0x80) return s[0];
  if (s[0] < 0xE0) return static_cast<char32_t>(((s[0] & 0x1F) << 6) | (s[1] & 0x3F));
  if (s[0] < 0xF0) {
    return static_cast<char32_t>(((s[0] & 0x0F) << 12) | ((s[1] & 0x3F) << 6) | (s[2] & 0x3F));
  }
  return static_cast<char32_t>(((s[0] & 0x07) << 18) | ((s[1] & 0x3F) << 12) |
                               ((s[2] & 0x3F) << 6) | (s[3] & 0x3F));
}

}  // namespace

const char* code_page_name(CodePage page) {
  return table(page).name;
}

char32_t character_of(CodePage page, uint8_t byte) {
  if (byte < 128) return low_code_points[byte];
  return table(page).characters[byte - 128];
}

const char* utf8_glyph(CodePage page, uint8_t byte) {
  if (byte < 128) return low_glyphs().forms[byte].c_str();
  return table(page).glyphs[byte - 128];
}

char32_t shown_code_point(CodePage page, uint8_t byte) {
  if (byte < 128) return low_code_points[byte];
  // Read back from the glyph, not from `characters`, so that the answer is what the terminal
  // really shows: the two differ where a replacement or a blank is drawn.
  const char* glyph = table(page).glyphs[byte - 128];
  // A mark drawn on its own blank: the blank is the cell's base.
  return first_code_point(glyph);
}

char ascii_stand_in(CodePage page, uint8_t byte) {
  if (byte < 128) return low_stand_ins[byte];
  return table(page).stand_ins[byte - 128];
}

int byte_of(CodePage page, char32_t character) {
  // Turns away 0 as well, which would otherwise match the first byte the page leaves undefined.
  // The search then covers the upper half alone; if two bytes held the same character, the lower
  // would win.
  if (character < 0x80) return -1;
  const CodePageTable& t = table(page);
  for (int i = 0; i < 128; ++i) {
    if (t.characters[i] == character) return 128 + i;
  }
  return -1;
}

void append_utf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
    return;
  }
  // The bytes put together first, then appended at once.
  char bytes[4];
  std::size_t n = 0;
  if (cp < 0x800) {
    bytes[n++] = static_cast<char>(0xC0 | (cp >> 6));
  } else if (cp < 0x10000) {
    bytes[n++] = static_cast<char>(0xE0 | (cp >> 12));
    bytes[n++] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
  } else {
    bytes[n++] = static_cast<char>(0xF0 | (cp >> 18));
    bytes[n++] = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    bytes[n++] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
  }
  // The low six bits end every multi-byte form. U+20AC takes the three-byte branch: E2, 82, then
  // AC here.
  bytes[n++] = static_cast<char>(0x80 | (cp & 0x3F));
  out.append(bytes, n);
}

}  // namespace dbfpeek::platform
