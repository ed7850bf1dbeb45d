// Lookups into the code page tables that only the tests make: the Python
// codec a page was generated from, and code page 437's glyphs as code points
// (the screen's character set until a table names another).
#pragma once

#include <cstdint>

#include "platform/code_page_tables.h"
#include "platform/code_pages.h"

namespace dbfpeek::testing {

// The Python codec the page's characters were taken from, e.g. "cp1252".
inline const char* code_page_codec(platform::CodePage page) {
  return platform::code_page_tables[static_cast<int>(page)].codec;
}

// The code point shown for a byte. Bytes 1 to 31 and 127 are the symbols of
// the code page (never controls); bytes 0 and 255 are blank.
inline char32_t cp437_code_point(uint8_t byte) {
  return platform::shown_code_point(platform::CodePage::cp437, byte);
}

// The byte whose glyph is the code point, or -1 when no byte shows it. The
// blank maps back to 32 (0 and 255 look the same).
inline int cp437_byte_of(char32_t code_point) {
  if (code_point == U' ' || code_point == 0) return ' ';
  for (int b = 1; b < 255; ++b) {
    if (cp437_code_point(static_cast<uint8_t>(b)) == code_point) return b;
  }
  return -1;
}

}  // namespace dbfpeek::testing
