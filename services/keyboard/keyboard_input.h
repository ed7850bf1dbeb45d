// Everything the program reads from the user: the command tail, the key poll,
// typed lines and numbers with their answer cycle, and the break.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "services/console/console.h"
#include "services/keyboard/typed_characters.h"
#include "services/text/text_ops.h"

namespace dbfpeek {

// A key as the key poll gives it: no bytes (no key), one byte, or NUL and a
// scan code, held in place, so that no text is made for a key.
class KeyPress {
 public:
  KeyPress() = default;
  explicit KeyPress(char byte) : bytes_{byte, 0}, size_(1) {}
  KeyPress(char first, char second) : bytes_{first, second}, size_(2) {}

  std::string_view text() const { return {bytes_, size_}; }
  bool empty() const { return size_ == 0; }
  // Whether the key, upper-cased, is `key` (one of the viewer's key letters):
  // text_equal(upper_case(text()), key), byte by byte in place.
  bool is(std::string_view key) const {
    if (key.size() != size_) return false;
    for (std::size_t i = 0; i < size_; ++i) {
      if (upper_letter(bytes_[i]) != key[i]) return false;
    }
    return true;
  }
  friend bool operator==(const KeyPress& key, std::string_view text) { return key.text() == text; }

 private:
  char bytes_[2] = {0, 0};
  std::size_t size_ = 0;
};

class KeyboardInput {
 public:
  // `args` are the program's arguments after its name; `keys` delivers the
  // keys (decoded terminal input, or standard-input bytes).
  KeyboardInput(std::vector<std::string> args, Console& console, platform::KeySource& keys);

  Text command_tail() const;
  // The command tail before its letters are upper-cased: the name as the
  // user gave it.
  Text given_tail() const;
  // No key, one byte, or 0 and a scan code; never waits. A key the source
  // holds as a byte (a redirected file's) is taken here, with no call; a
  // byte known to be waiting (a pipe's) is read before anything else is
  // asked of the source: nothing need be shown before either.
  KeyPress poll_key() {
    if (held_ != nullptr) {
      const int byte = held_->take();
      if (byte >= 0) return KeyPress(static_cast<char>(byte));
    }
    return poll_waiting();
  }
  // Sleeps until a key (or something to act on) may be waiting; poll_key
  // afterwards. Used by the waits of the program, so they cost no processor.
  void wait_for_input();
  Text input_line(const Text& prompt);
  float input_number(const Text& prompt);
  Text edit_line();

  // For the pause of the break and of the own report.
  void discard_waiting_keys();
  bool is_console() const;  // standard input is the terminal

 private:
  template <typename T, typename Parse>
  T answer_cycle(const Text& prompt, Parse parse);
  // poll_key past the held bytes: a waiting byte, else from the source
  // (after take_waiting_byte answered `waiting`).
  KeyPress poll_waiting();
  KeyPress poll_source(int waiting);

  std::vector<std::string> args_;
  Console& console_;
  // The keys with typed characters turned into bytes of the screen's set.
  TypedCharacters keys_;
  platform::HeldKeys* held_;  // the bytes the source holds as keys, if any
};

}  // namespace dbfpeek
