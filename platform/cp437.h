// The glyphs of the PC's character set (code page 437), the screen's
// character set until a table names another: what a terminal shows for each
// cell byte, as a Unicode code point or as a printable ASCII stand-in.
#pragma once

#include <cstdint>
#include <string>

#include "platform/code_pages.h"

namespace dbfpeek::platform {

// The code point shown for a byte. Bytes 1 to 31 and 127 are the symbols of
// the code page (never controls); bytes 0 and 255 are blank.
char32_t cp437_code_point(uint8_t byte);

// The byte whose glyph is the code point, or -1 when no byte shows it. The
// blank maps back to 32 (0 and 255 look the same).
int cp437_byte_of(char32_t code_point);

// One printable ASCII character (32 to 126) standing in for the byte's glyph.
char cp437_ascii_stand_in(uint8_t byte);

}  // namespace dbfpeek::platform
