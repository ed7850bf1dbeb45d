// Everything the program reads from the user: the command tail, the key poll,
// typed lines and numbers with their answer cycle, and the break.
#pragma once

#include <string>
#include <vector>

#include "services/console/console.h"
#include "services/keyboard/typed_characters.h"
#include "services/text/text_ops.h"

namespace dbfpeek {

namespace platform {
class KeySource;
}

class KeyboardInput {
 public:
  // `args` are the program's arguments after its name; `keys` delivers the
  // keys (decoded terminal input, or standard-input bytes).
  KeyboardInput(std::vector<std::string> args, Console& console, platform::KeySource& keys);

  Text command_tail() const;
  // Empty text, one byte, or 0 and a scan code; never waits.
  Text poll_key();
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

  std::vector<std::string> args_;
  Console& console_;
  // The keys with typed characters turned into bytes of the screen's set.
  TypedCharacters keys_;
};

}  // namespace dbfpeek
