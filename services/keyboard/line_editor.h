// The line editor: one answer being typed (its bytes, edit position and mode)
// and the one function that shows it on the screen by the display rules.
#pragma once

#include <optional>

#include "platform/key_source.h"
#include "services/console/console.h"
#include "services/text/text_ops.h"

namespace dbfpeek {

class LineEditor {
 public:
  static constexpr int max_answer = 255;
  // Character keys typed while more wait are typed together, this many at most.
  static constexpr int max_group = 16;

  LineEditor(Console& console, platform::KeySource& keys);

  // Lets the user type and edit one answer, from the console's cursor, until
  // Enter, and returns it. Ends the program with the break (ProgramEnd) on
  // Ctrl+C or Ctrl+Break; raises input_past_end_of_file when a redirected
  // standard input ends.
  Text run();

 private:
  enum class Outcome { go_on, enter, interrupted };

  platform::Key next_key();
  Outcome act(const platform::Key& key);
  void type_group(const platform::Key& first);
  bool type(const Text& bytes);
  void erase_at(int at);
  void truncate();
  void backspace();
  void right();
  void word_left();
  void word_right();
  void tab();

  int line_of(int index) const;
  int column_of(int index) const;
  void show();
  void place_console_cursor_at_end();
  void show_cursor_mark();
  void hide_cursor_mark();
  [[noreturn]] void end_by_break();

  Console& console_;
  Screen& screen_;
  platform::KeySource& keys_;
  // The answer is shown on the screen: always on the screen route, and on
  // the stream route while the keys come from the terminal.
  bool echo_;
  int start_line_ = 1;    // where the answer's first byte stands; may go above
  int start_column_ = 1;  // line 1 on a tiny screen after scrolling
  Text answer_;
  int position_ = 0;
  bool insert_ = false;
  // Since the last show: the first changed index, and the cells covered.
  int first_changed_ = 0;
  int shown_length_ = 0;
  bool mark_shown_ = false;
  std::optional<platform::Key> held_;
};

}  // namespace dbfpeek
