// Everything the program reads from the user: the command tail, the key poll,
// typed lines and numbers with their answer cycle, and the break.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/stdin_keys.h"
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
  // No key, one byte, or 0 and a scan code; never waits. A byte of a
  // redirected input that is there to take at once (a file's block read
  // ahead, a pipe's counted byte) is taken here, with one plain call: nothing
  // need be shown before it.
  KeyPress poll_key() {
    uint8_t byte = 0;
    if (bytes_ != nullptr && bytes_->take_ready(byte)) return KeyPress(static_cast<char>(byte));
    return poll_source();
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
  // poll_key from the source, which may wait, apply a signal or end.
  KeyPress poll_source();

  std::vector<std::string> args_;
  Console& console_;
  // The keys with typed characters turned into bytes of the screen's set.
  TypedCharacters keys_;
  platform::StdinBytes* bytes_;  // a redirected input's bytes, if the keys are those
};

}  // namespace dbfpeek
