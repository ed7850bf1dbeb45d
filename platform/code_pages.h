// The glyphs of the single-byte code pages: what the terminal shows for a
// cell byte in the screen's character set, and which byte a character typed
// on the keyboard is in that set. Bytes 0 to 127 are the same in every page
// (the PC's symbols for 0 to 31 and 127); 128 to 255 are the page's own.
#pragma once

#include <cstdint>
#include <string>

#include "platform/code_page_tables.h"

namespace dbfpeek::platform {

// The name the documentation gives the page, e.g. "Windows-1252 (Western
// Europe)".
const char* code_page_name(CodePage page);

// The character the byte stands for: the PC's symbol below 128 (a blank for
// 0), the page's character above; 0 where the page defines none.
char32_t character_of(CodePage page, uint8_t byte);

// The UTF-8 a terminal is sent for the byte: exactly one cell, never empty.
// A byte the page leaves undefined, or whose character takes no cell of its
// own (a zero-width format character), shows U+FFFD; a combining mark is
// drawn on a blank of its own.
const char* utf8_glyph(CodePage page, uint8_t byte);

// The code point a terminal shows as the cell's base character.
char32_t shown_code_point(CodePage page, uint8_t byte);

// One printable ASCII character (32 to 126) standing in for the glyph.
char ascii_stand_in(CodePage page, uint8_t byte);

// The byte, 128 to 255, that holds the character in the page; -1 when the
// page has none. (Bytes below 128 are typed as themselves.)
int byte_of(CodePage page, char32_t character);

// Appends the UTF-8 form of a code point.
void append_utf8(std::string& out, char32_t code_point);

}  // namespace dbfpeek::platform
