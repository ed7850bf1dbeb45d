// The extended keys the program knows, by scan code: those the key poll
// returns and the line editor acts on. Any other scan code is dropped.
#pragma once

#include <cstdint>

namespace dbfpeek {

// A key of the table: F1 to F12 with Shift, Ctrl and Alt, the cursor and
// editing keys, their Ctrl forms, Ctrl+PrtSc, the Alt combinations,
// Shift+Tab and Ctrl+2.
bool is_known_extended_key(uint8_t code);
// F1 to F10, F11 and F12 without a modifier.
bool is_plain_function_key(uint8_t code);

}  // namespace dbfpeek
