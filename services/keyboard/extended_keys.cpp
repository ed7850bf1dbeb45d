// The table of known extended keys.
#include "services/keyboard/extended_keys.h"

namespace dbfpeek {

bool is_known_extended_key(uint8_t code) {
  struct Range {
    uint8_t first, last;
  };
  static constexpr Range known[] = {
      {3, 3},     // Ctrl+2
      {15, 25},   // Shift+Tab; Alt+Q to Alt+P
      {30, 38},   // Alt+A to Alt+L
      {44, 50},   // Alt+Z to Alt+M
      {59, 68},   // F1 to F10
      {71, 73},   // Home, Up, PgUp
      {75, 75},   // Left
      {77, 77},   // Right
      {79, 140},  // End to Del; Shift, Ctrl, Alt+F1..F10; Ctrl+PrtSc; Ctrl cursor keys;
                  // Alt+1..=; Ctrl+PgUp; F11, F12 and their Shift, Ctrl, Alt forms
  };
  for (const Range& range : known) {
    if (code >= range.first && code <= range.last) return true;
  }
  return false;
}

bool is_plain_function_key(uint8_t code) {
  return (code >= 59 && code <= 68) || code == 133 || code == 134;
}

}  // namespace dbfpeek
