// The table of known extended keys.
#include "services/keyboard/extended_keys.h"

#include "platform/key_codes.h"

namespace dbfpeek {

namespace scan_code = platform::scan_code;

bool is_known_extended_key(uint8_t code) {
  struct Range {
    uint8_t first, last;
  };
  static constexpr Range known[] = {
      {scan_code::ctrl_2, scan_code::ctrl_2},
      {scan_code::shift_tab, scan_code::alt_p},  // Shift+Tab; Alt+Q to Alt+P
      {scan_code::alt_a, scan_code::alt_l},
      {scan_code::alt_z, scan_code::alt_m},
      {scan_code::f1, scan_code::f10},
      {scan_code::home, scan_code::page_up},  // Home, Up, PgUp
      {scan_code::left, scan_code::left},
      {scan_code::right, scan_code::right},
      // End to Del; Shift, Ctrl, Alt+F1..F10; Ctrl+PrtSc; Ctrl cursor keys;
      // Alt+1..=; Ctrl+PgUp; F11, F12 and their Shift, Ctrl, Alt forms.
      {scan_code::end, scan_code::alt_f12},
  };
  for (const Range& range : known) {
    if (code >= range.first && code <= range.last) return true;
  }
  return false;
}

bool is_plain_function_key(uint8_t code) {
  return (code >= scan_code::f1 && code <= scan_code::f10) || code == scan_code::f11 ||
         code == scan_code::f12;
}

}  // namespace dbfpeek
