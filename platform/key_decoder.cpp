// Decoding terminal input into PC keys. The sequences understood are those
// of xterm and the terminals that follow it (CSI and SS3 forms, with the
// "1;m" modifier parameter), of rxvt (ESC [ n ~ with the $ ^ @ suffixes,
// lower-case arrows for Shift and Ctrl), of the Linux console (ESC [ [ A..E)
// of tmux and screen (ESC [ 1 ~ and ESC [ 4 ~ for Home and End), and the
// CSI u and CSI 27 ; m ; c ~ forms of keys with modifiers. Alt comes as ESC
// before the key. The whole table is in docs/keys.md.
#include "platform/key_decoder.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace dbfpeek::platform {

namespace {

constexpr uint8_t esc = 27;
// Longer control sequences are not keys; their rest is skipped.
constexpr std::size_t max_sequence = 64;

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
    {Named::home, 71, 119, 151},   {Named::up, 72, 141, 152},   {Named::page_up, 73, 132, 153},
    {Named::left, 75, 115, 155},   {Named::begin, 76, 143, 76}, {Named::right, 77, 116, 157},
    {Named::end, 79, 117, 159},    {Named::down, 80, 145, 160}, {Named::page_down, 81, 118, 161},
    {Named::insert, 82, 146, 162}, {Named::del, 83, 147, 163},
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
    const int base = (mods & mod_alt) ? 104 : (mods & mod_ctrl) ? 94 : (mods & mod_shift) ? 84 : 59;
    return extended(static_cast<uint8_t>(base + number - 1));
  }
  const int base = (mods & mod_alt)     ? 139
                   : (mods & mod_ctrl)  ? 137
                   : (mods & mod_shift) ? 135
                                        : 133;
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
  static constexpr Row rows[] = {{"qwertyuiop", 16},
                                 {"asdfghjkl", 30},
                                 {"zxcvbnm", 44},
                                 {"1234567890", 120},
                                 {"!@#$%^&*()", 120}};
  for (const Row& row : rows) {
    const auto at = row.keys.find(static_cast<char>(c));
    if (at != std::string_view::npos) return static_cast<uint8_t>(row.first + at);
  }
  struct Single {
    std::string_view keys;
    uint8_t code;
  };
  static constexpr Single singles[] = {{"-_", 130}, {"=+", 131}, {"[{", 26}, {"]}", 27},
                                       {";:", 39},  {"'\"", 40}, {"`~", 41}, {"\\|", 43},
                                       {",<", 51},  {".>", 52},  {"/?", 53}};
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
  switch (final) {
    case 'A':
      return edit_key(Named::up, mods);
    case 'B':
      return edit_key(Named::down, mods);
    case 'C':
      return edit_key(Named::right, mods);
    case 'D':
      return edit_key(Named::left, mods);
    case 'H':
      return edit_key(Named::home, mods);
    case 'F':
      return edit_key(Named::end, mods);
    case 'E':
      return edit_key(Named::begin, mods);
    case 'P':
      return function_key(1, mods);
    case 'Q':
      return function_key(2, mods);
    case 'R':
      return function_key(3, mods);
    case 'S':
      return function_key(4, mods);
    default:
      break;
  }
  if (final >= 'a' && final <= 'd') {
    // rxvt: CSI a..d with Shift, SS3 a..d with Ctrl.
    static constexpr Named arrows[] = {Named::up, Named::down, Named::right, Named::left};
    return edit_key(arrows[final - 'a'], mods | (csi ? mod_shift : mod_ctrl));
  }
  if (csi) {
    if (final == 'G') return edit_key(Named::begin, mods);  // the Linux console's keypad 5
    if (final == 'Z') return extended(15);                  // Shift+Tab
    return std::nullopt;
  }
  // The keypad in application mode sends its keys as SS3 and a letter.
  if (final == 'M') return character(13);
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
    if (c == 13) return extended(28);
    if (c == 8 || c == 127) return extended(14);
    if (c == 9) return extended(165);
    return alt_key(byte);
  }
  if (mods & mod_ctrl) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) return character(byte & 0x1F);
    switch (c) {
      case '2':
      case '@':
      case ' ':
        return extended(3);
      case '6':
      case '^':
        return character(30);
      case '-':
      case '_':
        return character(31);
      case '[':
        return character(27);
      case '\\':
        return character(28);
      case ']':
        return character(29);
      case 13:
        return character(10);
      case 8:
      case 127:
        return character(127);
      case 9:
        return extended(148);
      default:
        return std::nullopt;
    }
  }
  if (c == 9) return (mods & mod_shift) ? extended(15) : character(9);
  if (c == 127) return character(8);
  if (c == 0) return extended(3);
  return character(byte);
}

// CSI n ~ (and rxvt's CSI n $, n ^, n @ for Shift, Ctrl, Ctrl+Shift).
std::optional<Key> tilde_key(const std::vector<int>& params, uint8_t final, int mods) {
  if (final == '~' && params.size() == 3 && params[0] == 27) {
    return other_key(params[2], mods | xterm_mods(params[1]));
  }
  if (params.empty() || params.size() > 2) return std::nullopt;
  if (final == '~') {
    if (params.size() == 2) mods |= xterm_mods(params[1]);
  } else {
    if (params.size() != 1) return std::nullopt;
    mods |= final == '$' ? mod_shift : final == '^' ? mod_ctrl : (mod_ctrl | mod_shift);
  }
  switch (params[0]) {
    case 1:
    case 7:
      return edit_key(Named::home, mods);
    case 2:
      return edit_key(Named::insert, mods);
    case 3:
      return edit_key(Named::del, mods);
    case 4:
    case 8:
      return edit_key(Named::end, mods);
    case 5:
      return edit_key(Named::page_up, mods);
    case 6:
      return edit_key(Named::page_down, mods);
    case 11:
    case 12:
    case 13:
    case 14:
    case 15:
      return function_key(params[0] - 10, mods);
    case 17:
    case 18:
    case 19:
    case 20:
    case 21:
      return function_key(params[0] - 11, mods);
    case 23:
    case 24:
    case 25:
    case 26:
      return function_key(params[0] - 12, mods);
    case 28:
    case 29:
      return function_key(params[0] - 13, mods);
    case 31:
    case 32:
    case 33:
    case 34:
      return function_key(params[0] - 14, mods);
    default:
      return std::nullopt;
  }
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
    if (k < 0x20 || k > 0x7E) return with_key(start + 1, std::nullopt);
    return with_key(start + 2, std::nullopt);
  }
  std::size_t j = start;
  // rxvt ends a key's number with '$' for Shift; after anything else '$' is
  // an intermediate byte of a longer sequence (such as a mode report).
  bool one_number = true;
  while (j < s.size()) {
    const auto b = static_cast<uint8_t>(s[j]);
    if ((b >= 0x40 && b <= 0x7E) || (csi && b == '$' && one_number && j > start)) break;
    if (b < '0' || b > '9') one_number = false;
    if (b >= 0x20 && b <= 0x3F) {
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

Step step(std::string_view s, bool final) {
  const auto b = static_cast<uint8_t>(s[0]);
  if (b != esc) {
    if (b == 127) return with_key(1, character(8));  // DEL is Backspace
    if (b == 0) return with_key(1, extended(3));     // Ctrl+2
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
  if (c < 0x20 || c > 0x7F) return with_key(1, character(esc));
  if (c == 127) return with_key(2, extended(14));  // Alt+Backspace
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
}

void KeyDecoder::decode(bool final) {
  std::size_t i = 0;
  const std::string_view all(held_);
  while (i < all.size()) {
    if (skipping_) {
      const auto b = static_cast<uint8_t>(all[i]);
      if (b >= 0x20 && b <= 0x3F) {
        ++i;
        continue;
      }
      skipping_ = false;
      if (b >= 0x40 && b <= 0x7E) ++i;
      continue;
    }
    const Step s = step(all.substr(i), final);
    if (s.incomplete) break;
    if (s.key) keys_.push_back(*s.key);
    skipping_ = s.skip_rest;
    i += s.length;
  }
  held_.erase(0, i);
}

}  // namespace dbfpeek::platform
