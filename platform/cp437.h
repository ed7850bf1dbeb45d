// The glyphs of the PC's character set (code page 437): what a terminal shows
// for each cell byte, as a Unicode code point, as UTF-8, or as a printable
// ASCII stand-in for terminals whose locale is not UTF-8.
#pragma once

#include <cstdint>
#include <string>

namespace dbfpeek::platform {

// The code point shown for a byte. Bytes 1 to 31 and 127 are the symbols of
// the code page (never controls); bytes 0 and 255 are blank.
char32_t cp437_code_point(uint8_t byte);

// The byte whose glyph is the code point, or -1 when no byte shows it. The
// blank maps back to 32 (0 and 255 look the same).
int cp437_byte_of(char32_t code_point);

// One printable ASCII character (32 to 126) standing in for the byte's glyph.
char cp437_ascii_stand_in(uint8_t byte);

// Appends the UTF-8 form of a code point.
void append_utf8(std::string& out, char32_t code_point);

}  // namespace dbfpeek::platform
