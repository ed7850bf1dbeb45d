// The names of the keys of a PC keyboard as the program sees them: the
// control bytes that character keys give (and that the console acts on when
// they are written), and the scan codes of the extended keys. The key
// decoder produces them; the key poll, the line editor and the console use
// them by these names. The full table of terminal sequences is in
// docs/keys.md.
#pragma once

#include <cstdint>

namespace dbfpeek::platform {

// Control bytes, named by the key that types them; the ASCII name is in the
// comment, as the console reads them when they are written.
namespace control {
inline constexpr uint8_t nul = 0x00;                 // NUL: Ctrl+2 on a redirected input
inline constexpr uint8_t ctrl_a = 0x01;              // SOH
inline constexpr uint8_t ctrl_b = 0x02;              // STX
inline constexpr uint8_t ctrl_c = 0x03;              // ETX
inline constexpr uint8_t ctrl_d = 0x04;              // EOT
inline constexpr uint8_t ctrl_e = 0x05;              // ENQ
inline constexpr uint8_t ctrl_f = 0x06;              // ACK
inline constexpr uint8_t bel = 0x07;                 // BEL: Ctrl+G
inline constexpr uint8_t backspace = 0x08;           // BS: Ctrl+H
inline constexpr uint8_t tab = 0x09;                 // HT: Ctrl+I
inline constexpr uint8_t line_feed = 0x0A;           // LF: Ctrl+J
inline constexpr uint8_t ctrl_k = 0x0B;              // VT
inline constexpr uint8_t ctrl_l = 0x0C;              // FF
inline constexpr uint8_t carriage_return = 0x0D;     // CR: Enter, Ctrl+M
inline constexpr uint8_t ctrl_n = 0x0E;              // SO
inline constexpr uint8_t ctrl_o = 0x0F;              // SI
inline constexpr uint8_t ctrl_p = 0x10;              // DLE
inline constexpr uint8_t ctrl_q = 0x11;              // DC1
inline constexpr uint8_t ctrl_r = 0x12;              // DC2
inline constexpr uint8_t ctrl_s = 0x13;              // DC3
inline constexpr uint8_t ctrl_t = 0x14;              // DC4
inline constexpr uint8_t ctrl_u = 0x15;              // NAK
inline constexpr uint8_t ctrl_v = 0x16;              // SYN
inline constexpr uint8_t ctrl_w = 0x17;              // ETB
inline constexpr uint8_t ctrl_x = 0x18;              // CAN
inline constexpr uint8_t ctrl_y = 0x19;              // EM
inline constexpr uint8_t ctrl_z = 0x1A;              // SUB
inline constexpr uint8_t esc = 0x1B;                 // ESC: Esc, Ctrl+[
inline constexpr uint8_t ctrl_backslash = 0x1C;      // FS: Ctrl+backslash
inline constexpr uint8_t ctrl_right_bracket = 0x1D;  // GS: Ctrl+]
inline constexpr uint8_t ctrl_caret = 0x1E;          // RS: Ctrl+^ (Ctrl+6)
inline constexpr uint8_t ctrl_underscore = 0x1F;     // US: Ctrl+_ (Ctrl+-)
inline constexpr uint8_t del = 0x7F;                 // DEL: what terminals send for Backspace

// The byte Ctrl with a letter (either case) types: A is SOH, Z is SUB.
constexpr uint8_t of_letter(uint8_t letter) {
  return letter & 0x1F;
}
// A control byte: NUL to US, the bytes below the blank.
constexpr bool is_control(uint8_t byte) {
  return byte < 0x20;
}
// A byte of printable ASCII: the blank to the tilde.
constexpr bool is_printable_ascii(uint8_t byte) {
  return !is_control(byte) && byte < del;
}
}  // namespace control

// Scan codes of the extended keys (decimal, as PC keyboard tables give them).
// Where a run of keys has consecutive codes, the first is named and the run
// is said in the comment.
namespace scan_code {
inline constexpr uint8_t ctrl_2 = 3;  // the key combination for byte 0
inline constexpr uint8_t alt_backspace = 14;
inline constexpr uint8_t shift_tab = 15;
inline constexpr uint8_t alt_q = 16;  // Alt+Q, W, E, R, T, Y, U, I, O, P: 16 to 25
inline constexpr uint8_t alt_p = 25;
inline constexpr uint8_t alt_left_bracket = 26;
inline constexpr uint8_t alt_right_bracket = 27;
inline constexpr uint8_t alt_enter = 28;
inline constexpr uint8_t alt_a = 30;  // Alt+A, S, D, F, G, H, J, K, L: 30 to 38
inline constexpr uint8_t alt_l = 38;
inline constexpr uint8_t alt_semicolon = 39;
inline constexpr uint8_t alt_quote = 40;
inline constexpr uint8_t alt_backquote = 41;
inline constexpr uint8_t alt_backslash = 43;
inline constexpr uint8_t alt_z = 44;  // Alt+Z, X, C, V, B, N, M: 44 to 50
inline constexpr uint8_t alt_m = 50;
inline constexpr uint8_t alt_comma = 51;
inline constexpr uint8_t alt_period = 52;
inline constexpr uint8_t alt_slash = 53;
inline constexpr uint8_t f1 = 59;  // F1 to F10: 59 to 68
inline constexpr uint8_t f10 = 68;
inline constexpr uint8_t home = 71;
inline constexpr uint8_t up = 72;
inline constexpr uint8_t page_up = 73;
inline constexpr uint8_t left = 75;
inline constexpr uint8_t center = 76;  // the keypad's 5
inline constexpr uint8_t right = 77;
inline constexpr uint8_t end = 79;
inline constexpr uint8_t down = 80;
inline constexpr uint8_t page_down = 81;
inline constexpr uint8_t insert = 82;
// The Delete key (control::del is the DEL byte).
inline constexpr uint8_t delete_key = 83;
inline constexpr uint8_t shift_f1 = 84;  // Shift+F1 to Shift+F10: 84 to 93
inline constexpr uint8_t ctrl_f1 = 94;   // Ctrl+F1 to Ctrl+F10: 94 to 103
inline constexpr uint8_t alt_f1 = 104;   // Alt+F1 to Alt+F10: 104 to 113
inline constexpr uint8_t ctrl_prtsc = 114;
inline constexpr uint8_t ctrl_left = 115;
inline constexpr uint8_t ctrl_right = 116;
inline constexpr uint8_t ctrl_end = 117;
inline constexpr uint8_t ctrl_page_down = 118;
inline constexpr uint8_t ctrl_home = 119;
inline constexpr uint8_t alt_1 = 120;  // Alt+1 to Alt+9, Alt+0: 120 to 129
inline constexpr uint8_t alt_minus = 130;
inline constexpr uint8_t alt_equals = 131;
inline constexpr uint8_t ctrl_page_up = 132;
inline constexpr uint8_t f11 = 133;
inline constexpr uint8_t f12 = 134;
inline constexpr uint8_t shift_f11 = 135;  // Shift+F11, Shift+F12: 135, 136
inline constexpr uint8_t ctrl_f11 = 137;   // Ctrl+F11, Ctrl+F12: 137, 138
inline constexpr uint8_t alt_f11 = 139;    // Alt+F11, Alt+F12: 139, 140
inline constexpr uint8_t alt_f12 = 140;
// Codes of an enhanced keyboard that the key poll does not return: the
// decoder gives them, and the key poll and the line editor drop them.
inline constexpr uint8_t ctrl_up = 141;
inline constexpr uint8_t ctrl_center = 143;
inline constexpr uint8_t ctrl_down = 145;
inline constexpr uint8_t ctrl_insert = 146;
inline constexpr uint8_t ctrl_delete = 147;
inline constexpr uint8_t ctrl_tab = 148;
inline constexpr uint8_t alt_home = 151;
inline constexpr uint8_t alt_up = 152;
inline constexpr uint8_t alt_page_up = 153;
inline constexpr uint8_t alt_left = 155;
inline constexpr uint8_t alt_right = 157;
inline constexpr uint8_t alt_end = 159;
inline constexpr uint8_t alt_down = 160;
inline constexpr uint8_t alt_page_down = 161;
inline constexpr uint8_t alt_insert = 162;
inline constexpr uint8_t alt_delete = 163;
inline constexpr uint8_t alt_tab = 165;
}  // namespace scan_code

}  // namespace dbfpeek::platform
