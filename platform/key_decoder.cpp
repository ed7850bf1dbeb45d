// Decoding terminal input into PC keys. The sequences understood are those
// of xterm and the terminals that follow it (CSI and SS3 forms, with the
// "1;m" modifier parameter), of rxvt (ESC [ n ~ with the $ ^ @ suffixes,
// lower-case arrows for Shift and Ctrl), of the Linux console (ESC [ [ A..E)
// of tmux and screen (ESC [ 1 ~ and ESC [ 4 ~ for Home and End), and the
// CSI u and CSI 27 ; m ; c ~ forms of keys with modifiers. Alt comes as ESC
// before the key. The whole table is in docs/keys.md.
#include "platform/key_decoder.h"

#include <cstdint>
#include <iterator>
#include <string_view>
#include <vector>

#include "platform/key_codes.h"

namespace dbfpeek::platform {

namespace {

using control::esc;
// Longer control sequences are not keys; their rest is skipped.
constexpr std::size_t max_sequence = 64;

// The bytes of a control sequence after its introducer: parameter and
// intermediate bytes, then one final byte.
constexpr bool is_parameter_or_intermediate(uint8_t byte) {
  return byte >= 0x20 && byte <= 0x3F;
}
constexpr bool is_final_byte(uint8_t byte) {
  return byte >= 0x40 && byte <= 0x7E;
}

enum Modifier : int { mod_shift = 1, mod_alt = 2, mod_ctrl = 4 };

enum class Named { up, down, right, left, home, end, begin, insert, del, page_up, page_down };

Key character(uint8_t byte) {
  return Key{Key::Kind::character, byte};
}
Key extended(uint8_t code) {
  return Key{Key::Kind::extended, code};
}

// The scan codes of a cursor or editing key alone (Shift changes nothing on a
// PC keyboard), with Ctrl and with Alt. Alt wins over Ctrl, Ctrl over Shift.
struct EditCodes {
  Named key;
  uint8_t plain, ctrl, alt;
};
constexpr EditCodes edit_codes[] = {
    {Named::home, scan_code::home, scan_code::ctrl_home, scan_code::alt_home},
    {Named::up, scan_code::up, scan_code::ctrl_up, scan_code::alt_up},
    {Named::page_up, scan_code::page_up, scan_code::ctrl_page_up, scan_code::alt_page_up},
    {Named::left, scan_code::left, scan_code::ctrl_left, scan_code::alt_left},
    {Named::begin, scan_code::center, scan_code::ctrl_center, scan_code::center},
    {Named::right, scan_code::right, scan_code::ctrl_right, scan_code::alt_right},
    {Named::end, scan_code::end, scan_code::ctrl_end, scan_code::alt_end},
    {Named::down, scan_code::down, scan_code::ctrl_down, scan_code::alt_down},
    {Named::page_down, scan_code::page_down, scan_code::ctrl_page_down, scan_code::alt_page_down},
    {Named::insert, scan_code::insert, scan_code::ctrl_insert, scan_code::alt_insert},
    {Named::del, scan_code::delete_key, scan_code::ctrl_delete, scan_code::alt_delete},
};

Key edit_key(Named key, int mods) {
  for (const EditCodes& codes : edit_codes) {
    if (codes.key != key) continue;
    if (mods & mod_alt) return extended(codes.alt);
    if (mods & mod_ctrl) return extended(codes.ctrl);
    return extended(codes.plain);
  }
  return extended(0);  // not reached: every Named key has codes
}

// F1 to F20; F13 to F20 are what rxvt and the Linux console send for
// Shift+F3 to Shift+F10.
std::optional<Key> function_key(int number, int mods) {
  if (number < 1 || number > 20) return std::nullopt;
  if (number >= 13) {
    number -= 10;
    mods |= mod_shift;
  }
  if (number <= 10) {
    const int base = (mods & mod_alt)     ? scan_code::alt_f1
                     : (mods & mod_ctrl)  ? scan_code::ctrl_f1
                     : (mods & mod_shift) ? scan_code::shift_f1
                                          : scan_code::f1;
    return extended(static_cast<uint8_t>(base + number - 1));
  }
  const int base = (mods & mod_alt)     ? scan_code::alt_f11
                   : (mods & mod_ctrl)  ? scan_code::ctrl_f11
                   : (mods & mod_shift) ? scan_code::shift_f11
                                        : scan_code::f11;
  return extended(static_cast<uint8_t>(base + number - 11));
}

// The scan code of Alt with a printable key of a US keyboard; the shifted
// symbol of a key counts as the key itself.
std::optional<uint8_t> alt_code(uint8_t c) {
  if (c >= 'A' && c <= 'Z') c = static_cast<uint8_t>(c - 'A' + 'a');
  struct Row {
    std::string_view keys;
    int first;
  };
  static constexpr Row rows[] = {{"qwertyuiop", scan_code::alt_q},
                                 {"asdfghjkl", scan_code::alt_a},
                                 {"zxcvbnm", scan_code::alt_z},
                                 {"1234567890", scan_code::alt_1},
                                 {"!@#$%^&*()", scan_code::alt_1}};
  for (const Row& row : rows) {
    const auto at = row.keys.find(static_cast<char>(c));
    if (at != std::string_view::npos) return static_cast<uint8_t>(row.first + at);
  }
  struct Single {
    std::string_view keys;
    uint8_t code;
  };
  static constexpr Single singles[] = {
      {"-_", scan_code::alt_minus},        {"=+", scan_code::alt_equals},
      {"[{", scan_code::alt_left_bracket}, {"]}", scan_code::alt_right_bracket},
      {";:", scan_code::alt_semicolon},    {"'\"", scan_code::alt_quote},
      {"`~", scan_code::alt_backquote},    {"\\|", scan_code::alt_backslash},
      {",<", scan_code::alt_comma},        {".>", scan_code::alt_period},
      {"/?", scan_code::alt_slash}};
  for (const Single& single : singles) {
    if (single.keys.find(static_cast<char>(c)) != std::string_view::npos) return single.code;
  }
  return std::nullopt;
}

std::optional<Key> alt_key(uint8_t c) {
  const auto code = alt_code(c);
  if (!code) return std::nullopt;
  return extended(*code);
}

// xterm's modifier parameter: 1 + (1 Shift, 2 Alt, 4 Ctrl, 8 Meta).
int xterm_mods(int param) {
  if (param < 2) return 0;
  const int bits = param - 1;
  int mods = 0;
  if (bits & 1) mods |= mod_shift;
  if (bits & (2 | 8)) mods |= mod_alt;
  if (bits & 4) mods |= mod_ctrl;
  return mods;
}

// Numeric parameters separated by ';' (an empty one is -1); nothing when the
// parameter bytes hold anything else (private markers, sub-parameters).
std::optional<std::vector<int>> numbers(std::string_view params) {
  std::vector<int> values;
  if (params.empty()) return values;
  int value = -1;
  for (const char c : params) {
    if (c == ';') {
      values.push_back(value);
      value = -1;
    } else if (c >= '0' && c <= '9') {
      value = (value < 0 ? 0 : value) * 10 + (c - '0');
      if (value > 9999) return std::nullopt;
    } else {
      return std::nullopt;
    }
  }
  values.push_back(value);
  return values;
}

// A sequence ending in a letter: cursor keys, F1 to F4, Shift+Tab, rxvt's
// modified arrows and the application keypad.
std::optional<Key> letter_key(bool csi, const std::vector<int>& params, uint8_t final, int mods) {
  if (params.size() == 1) {
    mods |= xterm_mods(params[0]);  // the older "CSI 5 D" and "SS3 2 P" forms
  } else if (params.size() == 2) {
    // No terminal sends "1;1" for a key: that is a cursor position report
    // that came too late (line 1, column 1 would read as F3).
    if (params[0] > 1 || params[1] < 2) return std::nullopt;
    mods |= xterm_mods(params[1]);
  } else if (params.size() > 2) {
    return std::nullopt;
  }
  // The final letters of the cursor keys, and of F1 to F4 in order.
  struct LetterEdit {
    uint8_t final;
    Named key;
  };
  static constexpr LetterEdit letter_edit_keys[] = {
      {'A', Named::up},   {'B', Named::down}, {'C', Named::right}, {'D', Named::left},
      {'H', Named::home}, {'F', Named::end},  {'E', Named::begin},
  };
  static constexpr std::string_view letter_function_keys = "PQRS";
  for (const LetterEdit& edit : letter_edit_keys) {
    if (edit.final == final) return edit_key(edit.key, mods);
  }
  if (const auto at = letter_function_keys.find(static_cast<char>(final));
      at != std::string_view::npos) {
    return function_key(static_cast<int>(at) + 1, mods);
  }
  if (final >= 'a' && final <= 'd') {
    // rxvt: CSI a..d with Shift, SS3 a..d with Ctrl.
    static constexpr Named arrows[] = {Named::up, Named::down, Named::right, Named::left};
    return edit_key(arrows[final - 'a'], mods | (csi ? mod_shift : mod_ctrl));
  }
  if (csi) {
    if (final == 'G') return edit_key(Named::begin, mods);  // the Linux console's keypad 5
    if (final == 'Z') return extended(scan_code::shift_tab);
    return std::nullopt;
  }
  // The keypad in application mode sends its keys as SS3 and a letter.
  if (final == 'M') return character(control::carriage_return);  // the keypad's Enter
  if (final == 'X') return character('=');
  if (final >= 'j' && final <= 'y') {
    static constexpr std::string_view keypad = "*+,-./0123456789";
    return character(static_cast<uint8_t>(keypad[final - 'j']));
  }
  return std::nullopt;
}

// A key given by its character and modifiers: CSI c ; m u (the "fixterms"
// form of libvterm and kitty) and xterm's CSI 27 ; m ; c ~ (modifyOtherKeys).
// Ctrl with a key gives the byte a PC keyboard gives for it.
std::optional<Key> other_key(int c, int mods) {
  if (c < 0 || c > 255) return std::nullopt;
  const auto byte = static_cast<uint8_t>(c);
  if (mods & mod_alt) {
    if (c == control::carriage_return) return extended(scan_code::alt_enter);
    if (c == control::backspace || c == control::del) return extended(scan_code::alt_backspace);
    if (c == control::tab) return extended(scan_code::alt_tab);
    return alt_key(byte);
  }
  if (mods & mod_ctrl) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) {
      return character(control::of_letter(byte));
    }
    switch (c) {
      case '2':
      case '@':
      case ' ':
        return extended(scan_code::ctrl_2);
      case '6':
      case '^':
        return character(control::ctrl_caret);
      case '-':
      case '_':
        return character(control::ctrl_underscore);
      case '[':
        return character(control::esc);
      case '\\':
        return character(control::ctrl_backslash);
      case ']':
        return character(control::ctrl_right_bracket);
      case control::carriage_return:
        return character(control::line_feed);
      case control::backspace:
      case control::del:
        return character(control::del);
      case control::tab:
        return extended(scan_code::ctrl_tab);
      default:
        return std::nullopt;
    }
  }
  if (c == control::tab) {
    return (mods & mod_shift) ? extended(scan_code::shift_tab) : character(control::tab);
  }
  if (c == control::del) return character(control::backspace);
  if (c == control::nul) return extended(scan_code::ctrl_2);
  return character(byte);
}

// xterm's form for a key with modifiers: CSI 27 ; m ; c ~.
constexpr int modify_other_keys = 27;

// The numbers n of CSI n ~: the editing keys (1 and 4 are tmux's and
// screen's Home and End, 7 and 8 rxvt's), and F1 to F20 in order, with the
// gaps the VT220 left between its groups of function keys.
struct TildeEdit {
  int number;
  Named key;
};
constexpr TildeEdit tilde_edit_keys[] = {
    {1, Named::home},    {2, Named::insert},    {3, Named::del},  {4, Named::end},
    {5, Named::page_up}, {6, Named::page_down}, {7, Named::home}, {8, Named::end},
};
constexpr int tilde_function_keys[] = {11, 12, 13, 14, 15, 17, 18, 19, 20, 21,
                                       23, 24, 25, 26, 28, 29, 31, 32, 33, 34};

// CSI n ~ (and rxvt's CSI n $, n ^, n @ for Shift, Ctrl, Ctrl+Shift).
std::optional<Key> tilde_key(const std::vector<int>& params, uint8_t final, int mods) {
  if (final == '~' && params.size() == 3 && params[0] == modify_other_keys) {
    return other_key(params[2], mods | xterm_mods(params[1]));
  }
  if (params.empty() || params.size() > 2) return std::nullopt;
  if (final == '~') {
    if (params.size() == 2) mods |= xterm_mods(params[1]);
  } else {
    if (params.size() != 1) return std::nullopt;
    mods |= final == '$' ? mod_shift : final == '^' ? mod_ctrl : (mod_ctrl | mod_shift);
  }
  const int number = params[0];
  for (const TildeEdit& edit : tilde_edit_keys) {
    if (edit.number == number) return edit_key(edit.key, mods);
  }
  for (std::size_t i = 0; i < std::size(tilde_function_keys); ++i) {
    if (tilde_function_keys[i] == number) return function_key(static_cast<int>(i) + 1, mods);
  }
  return std::nullopt;
}

std::optional<Key> sequence_key(bool csi, std::string_view params, uint8_t final, int mods) {
  const auto values = numbers(params);
  if (!values) return std::nullopt;
  if (final == '~' || final == '$' || final == '^' || final == '@') {
    if (!csi) return std::nullopt;
    return tilde_key(*values, final, mods);
  }
  if (final == 'u') {
    if (!csi || values->empty() || values->size() > 2) return std::nullopt;
    return other_key((*values)[0], mods | (values->size() == 2 ? xterm_mods((*values)[1]) : 0));
  }
  return letter_key(csi, *values, final, mods);
}

// One decoding step over the front of the held bytes.
struct Step {
  bool incomplete = false;
  std::size_t length = 0;  // bytes used, when complete
  std::optional<Key> key;  // nothing: the bytes are dropped
  bool skip_rest = false;  // an over-long sequence, skipped up to its final byte
};

constexpr Step incomplete{true, 0, std::nullopt, false};

Step with_key(std::size_t length, std::optional<Key> key) {
  return Step{false, length, key, false};
}

// The part after ESC [ or ESC O, which starts at `start` in `s`.
Step sequence(std::string_view s, std::size_t start, bool csi, bool final, int mods) {
  if (start == s.size()) {
    if (!final) return incomplete;
    // ESC [ or ESC O alone: Alt with that key; after ESC ESC: nothing known.
    return with_key(start, mods == 0 ? alt_key(static_cast<uint8_t>(s[start - 1])) : std::nullopt);
  }
  if (csi && s[start] == '[') {
    // The Linux console: ESC [ [ A to ESC [ [ E are F1 to F5.
    if (start + 1 == s.size()) return final ? with_key(start + 1, std::nullopt) : incomplete;
    const auto k = static_cast<uint8_t>(s[start + 1]);
    if (k >= 'A' && k <= 'E') return with_key(start + 2, function_key(k - 'A' + 1, mods));
    if (!control::is_printable_ascii(k)) return with_key(start + 1, std::nullopt);
    return with_key(start + 2, std::nullopt);
  }
  std::size_t j = start;
  // rxvt ends a key's number with '$' for Shift; after anything else '$' is
  // an intermediate byte of a longer sequence (such as a mode report).
  bool one_number = true;
  while (j < s.size()) {
    const auto b = static_cast<uint8_t>(s[j]);
    if (is_final_byte(b) || (csi && b == '$' && one_number && j > start)) break;
    if (b < '0' || b > '9') one_number = false;
    if (is_parameter_or_intermediate(b)) {
      ++j;
      if (j - start > max_sequence) return Step{false, j, std::nullopt, true};
      continue;
    }
    // A control byte or a byte above 126 cuts the sequence short: what came
    // before it is dropped and the byte is decoded on its own.
    return with_key(j, std::nullopt);
  }
  if (j == s.size()) return final ? with_key(j, std::nullopt) : incomplete;
  return with_key(j + 1,
                  sequence_key(csi, s.substr(start, j - start), static_cast<uint8_t>(s[j]), mods));
}

// A character in UTF-8: a lead byte 0xC2 to 0xF4 and its continuation bytes,
// neither overlong nor a surrogate nor above U+10FFFF. An invalid sequence
// gives its lead byte as a character key; the bytes after it are decoded on
// their own.
Step utf8_character(std::string_view s, bool final) {
  const auto lead = static_cast<uint8_t>(s[0]);
  const std::size_t length = lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
  char32_t cp = lead & (length == 2 ? 0x1F : length == 3 ? 0x0F : 0x07);
  for (std::size_t i = 1; i < length; ++i) {
    if (i == s.size()) return final ? with_key(1, character(lead)) : incomplete;
    const auto b = static_cast<uint8_t>(s[i]);
    uint8_t low = 0x80;
    uint8_t high = 0xBF;
    if (i == 1) {
      if (lead == 0xE0) low = 0xA0;   // overlong
      if (lead == 0xED) high = 0x9F;  // surrogates
      if (lead == 0xF0) low = 0x90;   // overlong
      if (lead == 0xF4) high = 0x8F;  // above U+10FFFF
    }
    if (b < low || b > high) return with_key(1, character(lead));
    cp = (cp << 6) | (b & 0x3F);
  }
  return with_key(length, Key{Key::Kind::unicode, 0, cp});
}

Step step(std::string_view s, bool final, bool utf8) {
  const auto b = static_cast<uint8_t>(s[0]);
  if (utf8 && b >= 0xC2 && b <= 0xF4) return utf8_character(s, final);
  if (b != esc) {
    if (b == control::del) return with_key(1, character(control::backspace));
    if (b == control::nul) return with_key(1, extended(scan_code::ctrl_2));
    return with_key(1, character(b));
  }
  if (s.size() == 1) return final ? with_key(1, character(esc)) : incomplete;
  const auto c = static_cast<uint8_t>(s[1]);
  if (c == '[' || c == 'O') return sequence(s, 2, c == '[', final, 0);
  if (c == esc) {
    // rxvt sends Alt with a cursor or function key as ESC and its sequence.
    if (s.size() == 2) return final ? with_key(1, character(esc)) : incomplete;
    const auto d = static_cast<uint8_t>(s[2]);
    if (d == '[' || d == 'O') return sequence(s, 3, d == '[', final, mod_alt);
    return with_key(1, character(esc));
  }
  // ESC before a control byte or a non-ASCII byte is the Esc key on its own.
  if (control::is_control(c) || c > control::del) return with_key(1, character(esc));
  if (c == control::del) return with_key(2, extended(scan_code::alt_backspace));
  return with_key(2, alt_key(c));
}

}  // namespace

void KeyDecoder::feed(std::string_view bytes) {
  held_.append(bytes);
  decode(false);
}

std::optional<Key> KeyDecoder::next() {
  if (keys_.empty()) return std::nullopt;
  const Key key = keys_.front();
  keys_.pop_front();
  return key;
}

void KeyDecoder::resolve() {
  decode(true);
}

void KeyDecoder::clear() {
  held_.clear();
  keys_.clear();
  skipping_ = false;
  late_from_ = std::string::npos;
}

namespace {

// ESC [ line ; column R: the terminal's answer to the cursor position query.
// The column, or 0 when the bytes are not such an answer.
int position_report_column(std::string_view bytes) {
  if (bytes.size() < 6 || bytes.substr(0, 2) != "\x1b[" || bytes.back() != 'R') return 0;
  const std::string_view numbers = bytes.substr(2, bytes.size() - 3);
  const std::size_t semicolon = numbers.find(';');
  if (semicolon == 0 || semicolon == std::string_view::npos || semicolon + 1 == numbers.size()) {
    return 0;
  }
  int column = 0;
  for (std::size_t k = 0; k < numbers.size(); ++k) {
    if (k == semicolon) continue;
    if (numbers[k] < '0' || numbers[k] > '9') return 0;
    if (k > semicolon) column = std::min(column * 10 + (numbers[k] - '0'), 10000);
  }
  return std::max(column, 1);
}

// The largest modifier number of xterm's modified keys that a terminal sends
// (Shift, Alt and Ctrl together); a position report's column above it is no
// key.
constexpr int largest_key_modifier = 8;

}  // namespace

void KeyDecoder::decode(bool final) {
  std::size_t i = 0;
  const std::string_view all(held_);
  while (i < all.size()) {
    if (skipping_) {
      const auto b = static_cast<uint8_t>(all[i]);
      if (is_parameter_or_intermediate(b)) {
        ++i;
        continue;
      }
      skipping_ = false;
      if (is_final_byte(b)) ++i;
      continue;
    }
    // An ESC that waited, and then a byte that starts no sequence: a person
    // pressed Esc and then that key.
    if (i + 1 == late_from_ && i + 1 < all.size() && static_cast<uint8_t>(all[i]) == esc &&
        all[i + 1] != '[' && all[i + 1] != 'O') {
      keys_.push_back(character(esc));
      ++i;
      continue;
    }
    const Step s = step(all.substr(i), final, utf8_);
    if (s.incomplete) break;
    const int report_column = position_report_column(all.substr(i, s.length));
    const bool report =
        report_column > 0 && (reports_expected_ || report_column > largest_key_modifier);
    if (s.key && !report) keys_.push_back(*s.key);
    skipping_ = s.skip_rest;
    i += s.length;
  }
  held_.erase(0, i);
  late_from_ =
      late_from_ > i && late_from_ != std::string::npos ? late_from_ - i : std::string::npos;
}

}  // namespace dbfpeek::platform
