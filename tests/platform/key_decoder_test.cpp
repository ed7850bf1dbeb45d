// The key decoder against the bytes real terminals send: libvterm's keyboard
// encoder (an xterm-compatible terminal) and known xterm, rxvt, Linux-console
// and tmux/screen sequences, plus unknown sequences, a lone ESC and sequences
// that arrive in pieces.
#include "platform/key_decoder.h"

#include <gtest/gtest.h>
#include <vterm.h>

#include <string>
#include <vector>

#include "tests/harness/test_keys.h"

namespace dbfpeek::platform {
namespace {

using dbfpeek::testing::ch;
using dbfpeek::testing::ext;

// Failure text only: the expected and decoded keys are compared as Key values, never through this
// string. Every kind other than a character is labelled "ext", so a break or a Unicode key would
// show up here as an extended key too.
std::string describe(const std::vector<Key>& keys) {
  std::string text;
  for (const Key& key : keys) {
    text += key.kind == Key::Kind::character ? "char " : "ext ";
    text += std::to_string(key.code) + "; ";
  }
  return text;
}

// Makes escape bytes readable in a failure message: ESC becomes a word, and other bytes outside 32
// to 126 become a backslash and their decimal value. The bytes of Ctrl+Left, for example, print as
// "ESC [1;5D", and DEL prints as "\127 ".
std::string printable(const std::string& bytes) {
  std::string text;
  // Taken as unsigned char so that a byte above 127 keeps its value: 0xe9 prints as 233, where a
  // signed char would give -23.
  for (const unsigned char c : bytes) {
    if (c == 27) {
      text += "ESC ";
    } else if (c < 32 || c > 126) {
      text += "\\" + std::to_string(c) + " ";
    } else {
      text += static_cast<char>(c);
    }
  }
  return text;
}

// Every key the bytes give once nothing more comes.
std::vector<Key> decode_all(const std::string& bytes) {
  // A new decoder for each call, so nothing held back from one sequence can change how the next is
  // read.
  KeyDecoder decoder;
  decoder.feed(bytes);
  // Must come before the keys are taken: a lone ESC, or ESC [ with nothing behind it, is held as a
  // possible start of a sequence and gives no key until the decoder is told that nothing more
  // comes.
  decoder.resolve();
  std::vector<Key> keys;
  while (auto key = decoder.next()) keys.push_back(*key);
  return keys;
}

// The bytes libvterm sends for a key, in normal or application cursor mode.
class VtermKeyboard {
 public:
  // vterm_new takes rows before columns, so this is a terminal of 25 lines by 80 columns.
  explicit VtermKeyboard(bool application_cursor = false) : vt_(vterm_new(25, 80)) {
    vterm_set_utf8(vt_, 1);
    // libvterm keeps the cursor key mode in its state layer, which exists only once it has been
    // obtained. So this step has to come before the mode is switched below and before any key is
    // encoded.
    vterm_state_reset(vterm_obtain_state(vt_), 1);
    // The sequence a program writes to turn application cursor mode on, five bytes long. From then
    // on unmodified cursor keys are sent as ESC O A rather than ESC [ A.
    if (application_cursor) vterm_input_write(vt_, "\x1b[?1h", 5);
  }
  ~VtermKeyboard() { vterm_free(vt_); }
  // The object owns the VTerm and frees it in the destructor; a copy would free the same one
  // twice.
  VtermKeyboard(const VtermKeyboard&) = delete;
  VtermKeyboard& operator=(const VtermKeyboard&) = delete;

  // The modifiers come as an int because combinations such as ctrl | shift are ints in C++, and
  // are turned back into the library's enum only here.
  std::string key(VTermKey key, int mods) {
    vterm_keyboard_key(vt_, key, static_cast<VTermModifier>(mods));
    return output();
  }
  std::string unichar(uint32_t c, int mods) {
    vterm_keyboard_unichar(vt_, c, static_cast<VTermModifier>(mods));
    return output();
  }

 private:
  // libvterm collects what it would send in an output buffer, and reading takes it out. Each call
  // therefore returns just the bytes of the key pressed before it, as long as they fit the 64
  // bytes; a longer output would leave its rest for the next key.
  std::string output() {
    char buffer[64];
    const size_t n = vterm_output_read(vt_, buffer, sizeof buffer);
    return std::string(buffer, n);
  }
  VTerm* vt_;
};

// Short names for the modifiers, held as ints so that they can be combined with | without a cast.
constexpr int none = VTERM_MOD_NONE;
constexpr int shift = VTERM_MOD_SHIFT;
constexpr int alt = VTERM_MOD_ALT;
constexpr int ctrl = VTERM_MOD_CTRL;

// One key with the extended codes expected for it, depending on the modifier held down.
struct EditingKey {
  VTermKey key;
  uint8_t plain, ctrl, alt;  // Shift gives the plain code, as on a PC
};
// In the order plain, Ctrl, Alt: Home is 71 alone, 119 with Ctrl and 151 with Alt.
constexpr EditingKey editing_keys[] = {
    {VTERM_KEY_HOME, 71, 119, 151},   {VTERM_KEY_UP, 72, 141, 152},
    {VTERM_KEY_PAGEUP, 73, 132, 153}, {VTERM_KEY_LEFT, 75, 115, 155},
    {VTERM_KEY_RIGHT, 77, 116, 157},  {VTERM_KEY_END, 79, 117, 159},
    {VTERM_KEY_DOWN, 80, 145, 160},   {VTERM_KEY_PAGEDOWN, 81, 118, 161},
    {VTERM_KEY_INS, 82, 146, 162},    {VTERM_KEY_DEL, 83, 147, 163},
};

TEST(KeyDecoderVterm, CursorAndEditingKeysInBothCursorModes) {
  // Both modes must give the same keys, although the bytes for an unmodified cursor key differ
  // between them.
  for (const bool application : {false, true}) {
    VtermKeyboard keyboard(application);
    for (const EditingKey& k : editing_keys) {
      // Where modifiers are combined, Alt wins over Ctrl and Ctrl wins over Shift. For Left the
      // six cases expect 75, 75, 115, 155, 115 and 155.
      const struct {
        int mods;
        uint8_t code;
      } cases[] = {{none, k.plain}, {shift, k.plain},       {ctrl, k.ctrl},
                   {alt, k.alt},    {ctrl | shift, k.ctrl}, {alt | ctrl, k.alt}};
      for (const auto& c : cases) {
        const std::string bytes = keyboard.key(k.key, c.mods);
        EXPECT_EQ(decode_all(bytes), std::vector<Key>{ext(c.code)})
            << printable(bytes) << " gave " << describe(decode_all(bytes));
      }
    }
  }
}

TEST(KeyDecoderVterm, FunctionKeysWithEveryModifier) {
  VtermKeyboard keyboard;
  for (int n = 1; n <= 12; ++n) {
    // F11 and F12 do not continue the run of F1 to F10, so each modifier needs two formulas. Plain
    // F1 to F10 are 59 to 68, but F11 is 122 + 11 = 133; with Ctrl, F10 is 103 and F11 is 137.
    const uint8_t plain = n <= 10 ? 58 + n : 122 + n;
    const uint8_t shifted = n <= 10 ? 83 + n : 124 + n;
    const uint8_t controlled = n <= 10 ? 93 + n : 126 + n;
    const uint8_t alted = n <= 10 ? 103 + n : 128 + n;
    const struct {
      int mods;
      uint8_t code;
    } cases[] = {{none, plain}, {shift, shifted}, {ctrl, controlled}, {alt, alted}};
    for (const auto& c : cases) {
      const std::string bytes = keyboard.key(static_cast<VTermKey>(VTERM_KEY_FUNCTION(n)), c.mods);
      EXPECT_EQ(decode_all(bytes), std::vector<Key>{ext(c.code)})
          << "F" << n << " mods " << c.mods << ": " << printable(bytes);
    }
  }
}

TEST(KeyDecoderVterm, CharacterAndControlKeys) {
  VtermKeyboard keyboard;
  // The table is filled by pressing the keys on the one keyboard. A braced list is evaluated from
  // left to right and each press drains its own output, so every row holds the bytes of its own
  // key.
  const struct {
    std::string bytes;
    Key key;
  } cases[] = {
      {keyboard.key(VTERM_KEY_ENTER, none), ch(13)},
      {keyboard.key(VTERM_KEY_TAB, none), ch(9)},
      {keyboard.key(VTERM_KEY_TAB, shift), ext(15)},
      {keyboard.key(VTERM_KEY_BACKSPACE, none), ch(8)},
      {keyboard.key(VTERM_KEY_ESCAPE, none), ch(27)},
      {keyboard.unichar('y', none), ch('y')},
      {keyboard.unichar('Y', shift), ch('Y')},
      {keyboard.unichar('c', ctrl), ch(3)},
      {keyboard.unichar('a', ctrl), ch(1)},
      {keyboard.unichar(' ', ctrl), ext(3)},
      {keyboard.unichar('2', ctrl), ext(3)},
      {keyboard.unichar('q', alt), ext(16)},
      {keyboard.unichar('P', alt), ext(25)},
      {keyboard.unichar('a', alt), ext(30)},
      {keyboard.unichar('l', alt), ext(38)},
      {keyboard.unichar('z', alt), ext(44)},
      {keyboard.unichar('m', alt), ext(50)},
      {keyboard.unichar('1', alt), ext(120)},
      {keyboard.unichar('9', alt), ext(128)},
      {keyboard.unichar('0', alt), ext(129)},
      {keyboard.unichar('-', alt), ext(130)},
      {keyboard.unichar('=', alt), ext(131)},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(decode_all(c.bytes), std::vector<Key>{c.key})
        << printable(c.bytes) << " gave " << describe(decode_all(c.bytes));
  }
}

TEST(KeyDecoderVterm, EveryAltLetterGivesItsScanCode) {
  VtermKeyboard keyboard;
  // The letters of each keyboard row in order, because scan codes run on along a row: the code is
  // that of the row's first letter plus the position. Alt+L is 30 + 8 = 38 and Alt+M is 44 + 6 =
  // 50.
  const std::string rows[] = {"qwertyuiop", "asdfghjkl", "zxcvbnm"};
  const int first[] = {16, 30, 44};
  for (int r = 0; r < 3; ++r) {
    for (size_t i = 0; i < rows[r].size(); ++i) {
      const auto code = static_cast<uint8_t>(first[r] + i);
      EXPECT_EQ(decode_all(keyboard.unichar(rows[r][i], alt)), std::vector<Key>{ext(code)})
          << rows[r][i];
    }
  }
}

// Sequences of terminals other than libvterm, and forms libvterm does not use.
TEST(KeyDecoderSequences, KnownTerminalSequences) {
  // Sequences written out by hand. In the xterm forms the number after the semicolon is 1 plus
  // Shift 1, Alt 2, Ctrl 4 and Meta 8, so 5 is Ctrl and 6 is Ctrl+Shift. The rxvt forms change the
  // last character instead: ^ for Ctrl, $ for Shift, @ for both.
  const struct {
    const char* what;
    // A std::string and not a C string, since the Ctrl+2 row is a single zero byte, which a C
    // string would take as its end.
    std::string bytes;
    Key key;
  } cases[] = {
      // xterm and compatibles
      {"xterm Up", "\x1b[A", ext(72)},
      {"xterm app Left", "\x1bOD", ext(75)},
      {"xterm Ctrl+Left", "\x1b[1;5D", ext(115)},
      {"xterm Ctrl+Right", "\x1b[1;5C", ext(116)},
      {"xterm Ctrl+End", "\x1b[1;5F", ext(117)},
      {"xterm Ctrl+Home", "\x1b[1;5H", ext(119)},
      {"xterm Ctrl+PgDn", "\x1b[6;5~", ext(118)},
      {"xterm Ctrl+PgUp", "\x1b[5;5~", ext(132)},
      {"xterm Meta+Left", "\x1b[1;9D", ext(155)},
      {"xterm Ctrl+Shift+F1", "\x1b[1;6P", ext(94)},
      {"old xterm Ctrl+Left", "\x1b[5D", ext(115)},
      {"old xterm Shift+F1", "\x1bO2P", ext(84)},
      {"xterm F1", "\x1bOP", ext(59)},
      {"xterm F4", "\x1bOS", ext(62)},
      {"xterm Shift+F12", "\x1b[24;2~", ext(136)},
      {"xterm Ctrl+F11", "\x1b[23;5~", ext(137)},
      {"xterm Alt+F12", "\x1b[24;3~", ext(140)},
      {"xterm Shift+Tab", "\x1b[Z", ext(15)},
      {"xterm modifyOtherKeys Ctrl+A", "\x1b[27;5;97~", ch(1)},
      {"kitty Ctrl+Enter", "\x1b[13;5u", ch(10)},
      {"keypad Enter", "\x1bOM", ch(13)},
      {"keypad 7", "\x1bOw", ch('7')},
      {"keypad minus", "\x1bOm", ch('-')},
      {"keypad Begin", "\x1b[E", ext(76)},
      // tmux, screen, vt220
      {"screen Home", "\x1b[1~", ext(71)},
      {"screen End", "\x1b[4~", ext(79)},
      {"vt220 F1", "\x1b[11~", ext(59)},
      {"vt220 F5", "\x1b[15~", ext(63)},
      {"F6", "\x1b[17~", ext(64)},
      {"F10", "\x1b[21~", ext(68)},
      // rxvt
      {"rxvt Home", "\x1b[7~", ext(71)},
      {"rxvt End", "\x1b[8~", ext(79)},
      {"rxvt Ctrl+Home", "\x1b[7^", ext(119)},
      {"rxvt Ctrl+End", "\x1b[8^", ext(117)},
      {"rxvt Ctrl+PgUp", "\x1b[5^", ext(132)},
      {"rxvt Shift+Del", "\x1b[3$", ext(83)},
      {"rxvt Ctrl+Shift+Ins", "\x1b[2@", ext(146)},
      {"rxvt Shift+Left", "\x1b[d", ext(75)},
      {"rxvt Ctrl+Left", "\x1bOd", ext(115)},
      {"rxvt Ctrl+Right", "\x1bOc", ext(116)},
      {"rxvt Ctrl+Up", "\x1bOa", ext(141)},
      {"rxvt Alt+Left", "\x1b\x1b[D", ext(155)},
      {"rxvt Alt+F1", "\x1b\x1b[11~", ext(104)},
      {"rxvt Shift+F3", "\x1b[25~", ext(86)},
      {"rxvt Shift+F10", "\x1b[34~", ext(93)},
      {"rxvt Ctrl+F1", "\x1b[11^", ext(94)},
      {"rxvt Ctrl+F12", "\x1b[24^", ext(138)},
      {"rxvt Shift+F11", "\x1b[23$", ext(135)},
      {"rxvt Ctrl+Shift+F3", "\x1b[25^", ext(96)},
      // the Linux console
      {"linux F1", "\x1b[[A", ext(59)},
      {"linux F5", "\x1b[[E", ext(63)},
      {"linux keypad 5", "\x1b[G", ext(76)},
      {"linux Shift+F4", "\x1b[26~", ext(87)},
      // bytes
      {"DEL is Backspace", "\x7f", ch(8)},
      {"Ctrl+H", "\x08", ch(8)},
      {"Ctrl+2", std::string(1, '\0'), ext(3)},
      {"Ctrl+C", "\x03", ch(3)},
      {"a byte above 127", "\xe9", ch(0xe9)},
      {"Alt+Shift+1", "\x1b!", ext(120)},
      {"Alt+Backspace", "\x1b\x7f", ext(14)},
      {"ESC [ alone is Alt+[", "\x1b[", ext(26)},
      {"ESC O alone is Alt+O", "\x1bO", ext(24)},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(decode_all(c.bytes), std::vector<Key>{c.key})
        << c.what << ": " << printable(c.bytes) << " gave " << describe(decode_all(c.bytes));
  }
}

// The x behind most of the sequences shows where decoding picks up again. If a sequence were
// dropped only in part, its leftover bytes would appear as character keys before the x; if too
// much were dropped, the x would be missing.
TEST(KeyDecoderSequences, UnknownSequencesAreDroppedWhole) {
  const struct {
    const char* what;
    std::string bytes;
    std::vector<Key> keys;
  } cases[] = {
      {"bracketed paste start", "\x1b[200~x", {ch('x')}},
      {"device attributes reply", "\x1b[?1;2cx", {ch('x')}},
      {"mouse report", "\x1b[<0;12;5Mx", {ch('x')}},
      {"unknown tilde number", "\x1b[99~x", {ch('x')}},
      {"unknown final", "\x1b[1;5Xx", {ch('x')}},
      {"unknown SS3 final", "\x1bO~x", {ch('x')}},
      {"unknown Linux console key", "\x1b[[Zx", {ch('x')}},
      {"too many parameters", "\x1b[1;2;3Ax", {ch('x')}},
      {"intermediate byte", "\x1b[1 qx", {ch('x')}},
      {"$ as an intermediate byte", "\x1b[?1;2$yx", {ch('x')}},
      {"$ after parameters that are not one number", "\x1b[1;2$px", {ch('x')}},
      {"over-long sequence", "\x1b[" + std::string(200, '1') + "~x", {ch('x')}},
      {"cut short by a control byte", "\x1b[12\x03", {ch(3)}},
      {"cut short by ESC", "\x1b[1;\x1b[A", {ext(72)}},
      {"Alt with a key without a code", "\x1b x", {ch('x')}},
      {"unfinished at the end", "\x1b[1;5", {}},
      {"late cursor position report", "\x1b[1;1Rx", {ch('x')}},
      {"ESC before a control byte is Esc", "\x1b\r", {ch(27), ch(13)}},
      {"ESC ESC is two Esc keys", "\x1b\x1b", {ch(27), ch(27)}},
      {"ESC ESC then a letter", "\x1b\x1bx", {ch(27), ext(45)}},
      {"keys one after another", "ab\x1b[Ac\r", {ch('a'), ch('b'), ext(72), ch('c'), ch(13)}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(decode_all(c.bytes), c.keys)
        << c.what << ": " << printable(c.bytes) << " gave " << describe(decode_all(c.bytes));
  }
}

TEST(KeyDecoderTiming, LoneEscWaitsUntilResolved) {
  KeyDecoder decoder;
  decoder.feed("\x1b");
  // An ESC by itself may be the Esc key or the first byte of a sequence still on its way, so no
  // key is given yet and the decoder reports that it is waiting.
  EXPECT_FALSE(decoder.next());
  EXPECT_TRUE(decoder.waiting_for_more());
  decoder.resolve();
  EXPECT_EQ(decoder.next(), ch(27));
  EXPECT_FALSE(decoder.next());
  EXPECT_FALSE(decoder.waiting_for_more());
}

TEST(KeyDecoderTiming, SequencesSplitAcrossReads) {
  const std::vector<std::vector<std::string>> splits = {
      {"\x1b", "[", "1;5", "D"}, {"\x1b[1", ";", "5D"}, {"\x1b\x1b", "[", "D"},
      {"\x1b[", "[", "A"},       {"\x1bO", "P"},
  };
  // Matched to the splits by position: Ctrl+Left twice, rxvt's Alt+Left, then F1 as the Linux
  // console sends it and as xterm does.
  const Key expected[] = {ext(115), ext(115), ext(155), ext(59), ext(59)};
  for (size_t i = 0; i < splits.size(); ++i) {
    KeyDecoder decoder;
    for (size_t piece = 0; piece < splits[i].size(); ++piece) {
      decoder.feed(splits[i][piece]);
      // Every piece but the last must leave the decoder waiting without a key. After the last one
      // the key has to come without resolve(), since the sequence is complete.
      if (piece + 1 < splits[i].size()) {
        EXPECT_FALSE(decoder.next()) << "split " << i << " piece " << piece;
        EXPECT_TRUE(decoder.waiting_for_more());
      }
    }
    EXPECT_EQ(decoder.next(), expected[i]) << "split " << i;
    EXPECT_FALSE(decoder.waiting_for_more());
  }
}

// Once the position has been asked for, every answer is dropped whatever its
// numbers, split across reads or sent twice; before that ESC [ 1 ; 5 R is
// Ctrl+F3 as xterm sends it, and an answer no key has the form of (a column
// above 8) is dropped all the same.
TEST(KeyDecoderSequences, PositionReportsAreNoKeys) {
  const struct {
    const char* what;
    // Whether the position was asked for before the bytes arrive. The rows "column 5" and "Ctrl+F3
    // before any question" both feed ESC [ 1 ; 5 R, and only this flag decides between no key and
    // 96.
    bool asked;
    std::vector<std::string> pieces;
    std::vector<Key> keys;
  } cases[] = {
      {"column 10", true, {"\x1b[1;10Rx"}, {ch('x')}},
      {"column 5", true, {"\x1b[1;5Rx"}, {ch('x')}},
      {"line 12", true, {"\x1b[12;1Rx"}, {ch('x')}},
      {"split in two", true, {"\x1b[6", ";1R", "x"}, {ch('x')}},
      {"sent twice", true, {"\x1b[5;1R\x1b[5;1Rx"}, {ch('x')}},
      {"Ctrl+F3 before any question", false, {"\x1b[1;5R"}, {ext(96)}},
      {"column 10 before any question", false, {"\x1b[1;10Rx"}, {ch('x')}},
  };
  for (const auto& c : cases) {
    KeyDecoder decoder;
    if (c.asked) decoder.expect_position_reports();
    std::vector<Key> keys;
    // Keys are taken after each piece and resolve() is never called, so a report cut in two has to
    // be recognized across feeds.
    for (const std::string& piece : c.pieces) {
      decoder.feed(piece);
      while (auto key = decoder.next()) keys.push_back(*key);
    }
    EXPECT_EQ(keys, c.keys) << c.what << " gave " << describe(keys);
  }
}

// An ESC and the key after it are Alt with that key only when they come
// together: fed at once, or in pieces with no wait marked between them (a
// link that splits one write). After a wait a printable key or DEL is a key
// of its own behind the Esc key; the start of a sequence ('[', 'O') still
// takes the rest that comes late, and so does a sequence already begun.
TEST(KeyDecoderTiming, EscThenAKeyIsAltOnlyWhenTheyComeTogether) {
  constexpr const char* waited = nullptr;  // held_bytes_waited() between pieces
  const struct {
    const char* what;
    // Plain pointers, so that a null one can stand among the pieces as the mark for a wait.
    std::vector<const char*> pieces;
    std::vector<Key> keys;
  } cases[] = {
      {"one write",
       {"\x1b"
        "b"},
       {ext(48)}},
      {"split, no wait", {"\x1b", "b"}, {ext(48)}},
      {"Esc, then b", {"\x1b", waited, "b"}, {ch(27), ch('b')}},
      {"Esc, then B", {"\x1b", waited, "B"}, {ch(27), ch('B')}},
      {"Esc, then 1", {"\x1b", waited, "1"}, {ch(27), ch('1')}},
      {"Esc, then Backspace", {"\x1b", waited, "\x7f"}, {ch(27), ch(8)}},
      {"Esc, then Alt+b",
       {"\x1b", waited,
        "\x1b"
        "b"},
       {ch(27), ext(48)}},
      {"Esc, then Left", {"\x1b", waited, "\x1b[D"}, {ch(27), ext(75)}},
      {"Esc Esc, then b", {"\x1b\x1b", waited, "b"}, {ch(27), ch(27), ch('b')}},
      {"Esc, then a typed run", {"\x1b", waited, "bos"}, {ch(27), ch('b'), ch('o'), ch('s')}},
      {"ESC [ late is Left", {"\x1b", waited, "[D"}, {ext(75)}},
      {"ESC O late is F1", {"\x1b", waited, "OP"}, {ext(59)}},
      {"the rest of CSI late", {"\x1b[1;", waited, "5D"}, {ext(115)}},
      {"rxvt Alt+Left late", {"\x1b\x1b", waited, "[D"}, {ext(155)}},
      {"a wait with nothing held",
       {"a", waited,
        "\x1b"
        "b"},
       {ch('a'), ext(48)}},
  };
  for (const auto& c : cases) {
    KeyDecoder decoder;
    std::vector<Key> keys;
    for (const char* piece : c.pieces) {
      // Compares pointers, not texts: a string literal is never null, so only the mark matches.
      if (piece == waited) {
        decoder.held_bytes_waited();
      } else {
        decoder.feed(piece);
      }
      while (auto key = decoder.next()) keys.push_back(*key);
    }
    // Called once, after the last piece, to release an ESC still held. The waits inside the script
    // go through held_bytes_waited() instead, which lets a late "[D" still complete Left.
    decoder.resolve();
    while (auto key = decoder.next()) keys.push_back(*key);
    EXPECT_EQ(keys, c.keys) << c.what << " gave " << describe(keys);
  }
}

TEST(KeyDecoderTiming, ClearForgetsHeldAndDecodedKeys) {
  KeyDecoder decoder;
  // Leaves both kinds of leftovers behind: two decoded keys not yet taken and an unfinished
  // sequence.
  decoder.feed("ab\x1b[1;");
  decoder.clear();
  EXPECT_FALSE(decoder.next());
  EXPECT_FALSE(decoder.waiting_for_more());
  // Would complete Ctrl+Left if the start of the sequence had survived clear(); as it is
  // forgotten, the bytes are two ordinary characters.
  decoder.feed("5D");
  EXPECT_EQ(decoder.next(), ch('5'));
  EXPECT_EQ(decoder.next(), ch('D'));
}

}  // namespace
}  // namespace dbfpeek::platform
