// The line editor's key table and display rules.
#include "services/keyboard/line_editor.h"

#include <algorithm>
#include <iterator>

#include "platform/key_codes.h"
#include "services/files/program_end.h"
#include "services/files/texts.h"
#include "services/files/viewer_error.h"
#include "services/keyboard/extended_keys.h"

namespace dbfpeek {

namespace {

using platform::Key;
namespace control = platform::control;
namespace scan_code = platform::scan_code;

// The Ctrl letters that have no editing meaning: they type their byte.
constexpr uint8_t typed_controls[] = {control::ctrl_a, control::ctrl_d, control::ctrl_o,
                                      control::ctrl_p, control::ctrl_q, control::ctrl_s,
                                      control::ctrl_v, control::ctrl_w, control::ctrl_x,
                                      control::ctrl_y, control::ctrl_z};

// Bytes a character key types into the answer: 32 to 255 and the Ctrl
// letters above.
bool is_typed(const Key& key) {
  if (key.kind != Key::Kind::character) return false;
  if (key.code >= ' ') return true;
  return std::find(std::begin(typed_controls), std::end(typed_controls), key.code) !=
         std::end(typed_controls);
}

bool is_word_byte(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

constexpr Key character(uint8_t byte) {
  return Key{Key::Kind::character, byte};
}
constexpr Key extended(uint8_t code) {
  return Key{Key::Kind::extended, code};
}

// What a key that is not typed does to the answer.
enum class Edit {
  accept,             // ends the editing
  backspace,          // removes the byte before the position (at 0, the one there)
  erase_here,         // removes the byte at the position
  left,               // one place left
  right,              // one place right; at the end, types a blank
  home,               // to position 0
  end,                // to the end
  word_left,          // to the first byte of the word before the position
  word_right,         // to the first byte of the next word
  erase_to_end,       // removes everything from the position on
  erase_answer,       // removes the whole answer
  tab,                // blanks up to the next tab stop
  switch_mode,        // overtype to insert mode and back
  switch_label_line,  // the function-key label line on or off
  interrupt,          // the break
  set_overtype,       // only sets overtype mode
  bell,               // the bell, nothing else
  nothing,            // no effect
};

// The key table: each key with its editing action. An extended key and its
// Ctrl letter twin do the same.
struct Binding {
  Key key;
  Edit edit;
};
constexpr Binding key_table[] = {
    {character(control::carriage_return), Edit::accept},  // Enter, Ctrl+M
    {character(control::backspace), Edit::backspace},     // Backspace, Ctrl+H
    {extended(scan_code::delete_key), Edit::erase_here},
    {extended(scan_code::left), Edit::left},
    {character(control::ctrl_right_bracket), Edit::left},
    {extended(scan_code::right), Edit::right},
    {character(control::ctrl_backslash), Edit::right},
    {extended(scan_code::home), Edit::home},
    {character(control::ctrl_k), Edit::home},
    {extended(scan_code::end), Edit::end},
    {character(control::ctrl_n), Edit::end},
    {extended(scan_code::ctrl_left), Edit::word_left},
    {character(control::ctrl_b), Edit::word_left},
    {extended(scan_code::ctrl_right), Edit::word_right},
    {character(control::ctrl_f), Edit::word_right},
    {extended(scan_code::ctrl_end), Edit::erase_to_end},
    {character(control::ctrl_e), Edit::erase_to_end},
    {character(control::esc), Edit::erase_answer},
    {character(control::ctrl_u), Edit::erase_answer},
    {character(control::tab), Edit::tab},  // Tab, Ctrl+I
    {extended(scan_code::insert), Edit::switch_mode},
    {character(control::ctrl_r), Edit::switch_mode},
    {character(control::ctrl_t), Edit::switch_label_line},
    {character(control::ctrl_c), Edit::interrupt},
    {Key{Key::Kind::ctrl_break, 0}, Edit::interrupt},
    {character(control::line_feed), Edit::set_overtype},  // Ctrl+J
};

// The action of a key that is not typed. Of the keys outside the table, the
// plain function keys and the unknown extended keys do nothing; every other
// extended key (Up, PgDn, the Alt combinations, ...) and every other control
// byte (Ctrl+G, Ctrl+L, Ctrl+^, Ctrl+_, and byte 0 from a redirected input)
// sounds the bell.
Edit edit_of(const Key& key) {
  // Ctrl+Break carries no code: its kind alone names it.
  const Key looked_up = key.kind == Key::Kind::ctrl_break ? Key{key.kind, 0} : key;
  for (const Binding& binding : key_table) {
    if (binding.key == looked_up) return binding.edit;
  }
  if (key.kind != Key::Kind::extended) return Edit::bell;
  if (is_plain_function_key(key.code) || !is_known_extended_key(key.code)) return Edit::nothing;
  return Edit::bell;
}

// The actions of the keys that work in overtype mode, which they set first.
bool sets_overtype(Edit edit) {
  switch (edit) {
    case Edit::accept:
    case Edit::left:
    case Edit::right:
    case Edit::home:
    case Edit::end:
    case Edit::word_left:
    case Edit::word_right:
    case Edit::erase_to_end:
    case Edit::erase_answer:
    case Edit::interrupt:
    case Edit::set_overtype:
      return true;
    default:
      return false;
  }
}

}  // namespace

LineEditor::LineEditor(Console& console, platform::KeySource& keys)
    : console_(console),
      screen_(console.screen()),
      keys_(keys),
      echo_(!console.stream_route() || !keys.redirected()) {}

Text LineEditor::run() {
  if (echo_) {
    // Lets a pending first-write scroll of the console happen before the
    // answer's cells are placed.
    console_.set_cursor(console_.cursor_line(), console_.cursor_column());
  }
  start_line_ = console_.cursor_line();
  start_column_ = console_.cursor_column();
  answer_.clear();
  position_ = 0;
  insert_ = false;
  first_changed_ = 0;
  shown_length_ = 0;
  held_.reset();
  for (;;) {
    const Key key = next_key();
    if (is_typed(key)) {
      type_group(key);
      show();
      continue;
    }
    const Outcome outcome = act(key);
    if (outcome == Outcome::interrupted) end_by_break();
    if (outcome == Outcome::enter) {
      position_ = static_cast<int>(answer_.size());
      show();
      place_console_cursor_at_end();
      return answer_;
    }
    show();
  }
}

// The next key: one held back from a group first, then the waiting ones;
// only when none waits does the editor show the cursor and sleep.
Key LineEditor::next_key() {
  if (held_) {
    const Key key = *held_;
    held_.reset();
    return key;
  }
  for (;;) {
    if (!keys_.redirected()) {
      if (auto key = keys_.take_key()) {
        hide_cursor_mark();
        return *key;
      }
    }
    // Shown and written out only when the wait may sleep; a redirected byte
    // already there is taken at once.
    const bool may_sleep = !keys_.redirected() || !keys_.key_ready();
    if (may_sleep) show_cursor_mark();
    // While the keys are awaited the console's cursor stands after the
    // answer (a filled last column: the pending wrap). A signal that ends or
    // stops the program gives the terminal back there, so what the shell
    // prints then goes after the answer.
    if (echo_ && answer_.empty()) {
      console_.set_cursor(start_line_, start_column_);
    } else if (echo_) {
      const int last = static_cast<int>(answer_.size()) - 1;
      console_.set_cursor(line_of(last), column_of(last) + 1);
    }
    if (may_sleep) console_.flush();
    if (keys_.redirected()) {
      auto key = keys_.take_key();  // reads the next byte, sleeping until it comes
      hide_cursor_mark();
      if (key) return *key;
      if (keys_.at_end()) {
        position_ = static_cast<int>(answer_.size());
        show();
        place_console_cursor_at_end();
        raise_error(ErrorCode::input_past_end_of_file);
      }
      continue;
    }
    keys_.wait();
  }
}

// Character keys that already wait behind the first are typed with it as one
// group; the first other key ends the group and is acted on after it.
// Redirected input is typed byte by byte, as it comes.
void LineEditor::type_group(const Key& first) {
  Text group(1, static_cast<char>(first.code));
  while (!keys_.redirected() && static_cast<int>(group.size()) < max_group) {
    auto more = keys_.take_key();
    if (!more) break;
    if (!is_typed(*more)) {
      held_ = more;
      break;
    }
    group += static_cast<char>(more->code);
  }
  type(group);
}

// Types bytes at the edit position by the mode; refuses them whole, with the
// bell, when the answer would grow past its limit.
bool LineEditor::type(const Text& bytes) {
  const int length = static_cast<int>(answer_.size());
  const int count = static_cast<int>(bytes.size());
  const int new_length = insert_ ? length + count : std::max(length, position_ + count);
  if (new_length > max_answer) {
    console_.bell();
    return false;
  }
  if (insert_) {
    answer_.insert(static_cast<size_t>(position_), bytes);
  } else {
    answer_.replace(static_cast<size_t>(position_),
                    static_cast<size_t>(std::min(count, length - position_)), bytes);
  }
  first_changed_ = std::min(first_changed_, position_);
  position_ += count;
  return true;
}

void LineEditor::erase_at(int at) {
  if (at < 0 || at >= static_cast<int>(answer_.size())) return;
  answer_.erase(static_cast<size_t>(at), 1);
  first_changed_ = std::min(first_changed_, at);
}

void LineEditor::truncate() {
  if (position_ >= static_cast<int>(answer_.size())) return;
  answer_.resize(static_cast<size_t>(position_));
  first_changed_ = std::min(first_changed_, position_);
}

void LineEditor::backspace() {
  if (position_ > 0) {
    --position_;
    erase_at(position_);
  } else {
    erase_at(0);
  }
}

void LineEditor::right() {
  if (position_ < static_cast<int>(answer_.size())) {
    ++position_;
  } else {
    type(" ");
  }
}

void LineEditor::word_left() {
  int i = position_;
  while (i > 0 && !is_word_byte(answer_[static_cast<size_t>(i - 1)])) --i;
  while (i > 0 && is_word_byte(answer_[static_cast<size_t>(i - 1)])) --i;
  position_ = i;
}

void LineEditor::word_right() {
  const int length = static_cast<int>(answer_.size());
  int i = position_;
  while (i < length && is_word_byte(answer_[static_cast<size_t>(i)])) ++i;
  while (i < length && !is_word_byte(answer_[static_cast<size_t>(i)])) ++i;
  position_ = i;
}

void LineEditor::tab() {
  type(Text(static_cast<size_t>(tab_stop_width - position_ % tab_stop_width), ' '));
}

// Every key but the typed ones, by the key table.
LineEditor::Outcome LineEditor::act(const Key& key) {
  const Edit edit = edit_of(key);
  if (sets_overtype(edit)) insert_ = false;
  switch (edit) {
    case Edit::accept:
      return Outcome::enter;
    case Edit::interrupt:
      return Outcome::interrupted;
    case Edit::backspace:
      backspace();
      break;
    case Edit::erase_here:
      erase_at(position_);
      break;
    case Edit::left:
      if (position_ > 0) --position_;
      break;
    case Edit::right:
      right();
      break;
    case Edit::home:
      position_ = 0;
      break;
    case Edit::end:
      position_ = static_cast<int>(answer_.size());
      break;
    case Edit::word_left:
      word_left();
      break;
    case Edit::word_right:
      word_right();
      break;
    case Edit::erase_to_end:
      truncate();
      break;
    case Edit::erase_answer:
      position_ = 0;
      truncate();
      break;
    case Edit::tab:
      tab();
      break;
    case Edit::switch_mode:
      insert_ = !insert_;
      break;
    case Edit::switch_label_line:
      screen_.toggle_label_line();
      break;
    case Edit::bell:
      console_.bell();
      break;
    case Edit::set_overtype:
    case Edit::nothing:
      break;
  }
  return Outcome::go_on;
}

// The cell of an answer index; an index just past column W lies at column 1
// of the next line, like the cursor there.
int LineEditor::line_of(int index) const {
  return start_line_ + (start_column_ - 1 + index) / screen_.width();
}

int LineEditor::column_of(int index) const {
  return (start_column_ - 1 + index) % screen_.width() + 1;
}

// Shows the answer as it now stands: the bytes from the first changed index
// on are written again, the cells it no longer covers blanked, and the print
// area scrolls while the answer or the cursor would lie below it.
void LineEditor::show() {
  const int length = static_cast<int>(answer_.size());
  if (echo_) {
    const int last_needed = position_ == length ? length : length - 1;
    while (line_of(last_needed) > screen_.height() - 1) {
      screen_.scroll_print_area();
      --start_line_;
    }
    for (int i = first_changed_; i < std::max(length, shown_length_); ++i) {
      const uint8_t byte = i < length ? static_cast<uint8_t>(answer_[static_cast<size_t>(i)]) : ' ';
      if (line_of(i) >= 1) screen_.put(line_of(i), column_of(i), byte);
    }
  }
  first_changed_ = length;
  shown_length_ = length;
}

void LineEditor::place_console_cursor_at_end() {
  hide_cursor_mark();
  if (!echo_) return;
  const int end = static_cast<int>(answer_.size());
  console_.set_cursor(line_of(end), column_of(end));
}

void LineEditor::show_cursor_mark() {
  if (!echo_) return;
  screen_.show_cursor(std::max(1, line_of(position_)), column_of(position_),
                      insert_ ? CursorShape::block : CursorShape::underline);
  mark_shown_ = true;
}

void LineEditor::hide_cursor_mark() {
  if (!mark_shown_) return;
  screen_.hide_cursor();
  mark_shown_ = false;
}

// The break: "*Break*" right after the answer, the type-ahead emptied, and
// the end of the run with the pause of the own report.
void LineEditor::end_by_break() {
  position_ = static_cast<int>(answer_.size());
  show();
  place_console_cursor_at_end();
  keys_.discard();
  console_.write_text(texts::break_mark);
  console_.flush();
  throw ProgramEnd{exit_break, true};
}

}  // namespace dbfpeek
