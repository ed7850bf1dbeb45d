// Code page 437 through the generated tables.
#include "platform/cp437.h"

namespace dbfpeek::platform {

// Fixes the page to 437 for the shared glyph functions; the reverse lookup scans the forward
// mapping.
char32_t cp437_code_point(uint8_t byte) {
  return shown_code_point(CodePage::cp437, byte);
}

int cp437_byte_of(char32_t code_point) {
  if (code_point == U' ' || code_point == 0) return ' ';
  // The lowest matching byte wins; 255 is skipped as a blank.
  for (int b = 1; b < 255; ++b) {
    if (cp437_code_point(static_cast<uint8_t>(b)) == code_point) return b;
  }
  return -1;
}

char cp437_ascii_stand_in(uint8_t byte) {
  return ascii_stand_in(CodePage::cp437, byte);
}

}  // namespace dbfpeek::platform
