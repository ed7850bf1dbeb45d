// The line editor's key table and display rules.
#include "services/keyboard/line_editor.h"

#include <algorithm>

#include "services/files/program_end.h"
#include "services/files/viewer_error.h"
#include "services/keyboard/extended_keys.h"

namespace dbfpeek {

namespace {

using platform::Key;

// Bytes a character key types into the answer: 32 to 255 and the Ctrl
// letters that have no editing meaning.
bool is_typed(const Key& key) {
  if (key.kind != Key::Kind::character) return false;
  switch (key.code) {
    case 1:
    case 4:
    case 15:
    case 16:
    case 17:
    case 19:
    case 22:
    case 23:
    case 24:
    case 25:
    case 26:
      return true;
    default:
      return key.code >= 32;
  }
}

bool is_word_byte(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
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
    if (outcome == Outcome::brk) brk();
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
    show_cursor_mark();
    console_.flush();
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
  type(Text(static_cast<size_t>(8 - position_ % 8), ' '));
}

// Every key but the typed ones, by the key table. The keys that work in
// overtype mode set it before they act.
LineEditor::Outcome LineEditor::act(const Key& key) {
  if (key.kind == Key::Kind::ctrl_break) {
    insert_ = false;
    return Outcome::brk;
  }
  if (key.kind == Key::Kind::extended) {
    switch (key.code) {
      case scan_code::del:
        erase_at(position_);
        return Outcome::go_on;
      case scan_code::insert:
        insert_ = !insert_;
        return Outcome::go_on;
      case scan_code::left:
        insert_ = false;
        if (position_ > 0) --position_;
        return Outcome::go_on;
      case scan_code::right:
        insert_ = false;
        right();
        return Outcome::go_on;
      case scan_code::home:
        insert_ = false;
        position_ = 0;
        return Outcome::go_on;
      case scan_code::end:
        insert_ = false;
        position_ = static_cast<int>(answer_.size());
        return Outcome::go_on;
      case scan_code::ctrl_left:
        insert_ = false;
        word_left();
        return Outcome::go_on;
      case scan_code::ctrl_right:
        insert_ = false;
        word_right();
        return Outcome::go_on;
      case scan_code::ctrl_end:
        insert_ = false;
        truncate();
        return Outcome::go_on;
      default:
        break;
    }
    if (is_plain_function_key(key.code)) return Outcome::go_on;
    if (is_known_extended_key(key.code)) console_.bell();
    return Outcome::go_on;
  }
  switch (key.code) {
    case 13:
      insert_ = false;
      return Outcome::enter;
    case 8:
      backspace();
      return Outcome::go_on;
    case 29:
      insert_ = false;
      if (position_ > 0) --position_;
      return Outcome::go_on;
    case 28:
      insert_ = false;
      right();
      return Outcome::go_on;
    case 11:
      insert_ = false;
      position_ = 0;
      return Outcome::go_on;
    case 14:
      insert_ = false;
      position_ = static_cast<int>(answer_.size());
      return Outcome::go_on;
    case 2:
      insert_ = false;
      word_left();
      return Outcome::go_on;
    case 6:
      insert_ = false;
      word_right();
      return Outcome::go_on;
    case 5:
      insert_ = false;
      truncate();
      return Outcome::go_on;
    case 27:
    case 21:
      insert_ = false;
      position_ = 0;
      truncate();
      return Outcome::go_on;
    case 9:
      tab();
      return Outcome::go_on;
    case 18:
      insert_ = !insert_;
      return Outcome::go_on;
    case 20:
      screen_.toggle_label_line();
      return Outcome::go_on;
    case 3:
      insert_ = false;
      return Outcome::brk;
    case 10:
      insert_ = false;
      return Outcome::go_on;
    default:
      // Ctrl+G, Ctrl+L, Ctrl+^, Ctrl+_, and byte 0 from a redirected input
      // (the byte of Ctrl+2).
      console_.bell();
      return Outcome::go_on;
  }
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
// the end of the run with the pause of the layer's own report.
void LineEditor::brk() {
  position_ = static_cast<int>(answer_.size());
  show();
  place_console_cursor_at_end();
  keys_.discard();
  console_.write_text("*Break*");
  console_.flush();
  throw ProgramEnd{exit_break, true};
}

}  // namespace dbfpeek
