// The console's cursor rules on the screen route and the byte rules of the
// stream route.
#include "services/console/console.h"

#include <algorithm>

#include "platform/key_codes.h"
#include "platform/output_stream.h"

namespace dbfpeek {

namespace control = platform::control;

Console::Console(Screen& screen, platform::OutputStream* stream, int start_line, int start_column)
    : screen_(screen), stream_(stream), line_(start_line), column_(start_column) {
  line_ = std::clamp(line_, 1, screen_.height());
  column_ = std::clamp(column_, 1, screen_.width() + 1);
  if (line_ == screen_.height()) {
    line_ = last_print_line();
    scroll_before_first_write_ = true;
  }
}

// A start on line H moved the cursor up a line: the print area scrolls then,
// when the screen is first written, so that the line the cursor stood on is
// the one the output lands on.
void Console::before_screen_use() {
  if (!scroll_before_first_write_) return;
  scroll_before_first_write_ = false;
  screen_.scroll_print_area();
}

void Console::screen_line_end() {
  before_screen_use();
  column_ = 1;
  if (line_ >= last_print_line()) {
    line_ = last_print_line();
    screen_.scroll_print_area();
  } else {
    ++line_;
  }
}

void Console::show_byte(uint8_t byte) {
  before_screen_use();
  if (column_ > width()) screen_line_end();
  screen_.put(line_, column_, byte);
  ++column_;
}

void Console::write_byte(uint8_t byte) {
  if (stream_) {
    stream_byte(byte);
    return;
  }
  switch (byte) {
    case control::bel:  // BEL
      screen_.bell();
      break;
    case control::tab:  // HT: blanks to the next tab stop
      do {
        show_byte(' ');
      } while (column_ <= width() && (column_ - 1) % tab_stop_width != 0);
      break;
    case control::line_feed:        // LF
    case control::carriage_return:  // CR
      screen_line_end();
      break;
    case control::ctrl_k:  // VT: cursor home
      before_screen_use();
      line_ = 1;
      column_ = 1;
      break;
    case control::ctrl_l:  // FF: clear screen
      clear_screen();
      break;
    case control::ctrl_backslash:  // FS: cursor right, on to the next line
      before_screen_use();
      if (column_ < width()) {
        ++column_;
      } else if (line_ < last_print_line()) {
        ++line_;
        column_ = 1;
      } else {
        column_ = width();
      }
      break;
    case control::ctrl_right_bracket:  // GS: cursor left, back to the line above
      before_screen_use();
      if (column_ > 1) {
        column_ = std::min(column_ - 1, width());
      } else if (line_ > 1) {
        --line_;
        column_ = width();
      }
      break;
    case control::ctrl_caret:  // RS: cursor up
      before_screen_use();
      if (line_ > 1) --line_;
      break;
    case control::ctrl_underscore:  // US: cursor down
      before_screen_use();
      if (line_ < last_print_line()) ++line_;
      break;
    default:
      show_byte(byte);
      break;
  }
}

void Console::stream_byte(uint8_t byte) {
  switch (byte) {
    case control::nul:  // NUL: nothing
      return;
    case control::line_feed:        // LF
    case control::carriage_return:  // CR
      stream_->write("\r\n");
      stream_column_ = 1;
      return;
    case control::ctrl_k:  // VT
    case control::ctrl_l:  // FF
      stream_->write_byte(static_cast<char>(byte));
      stream_column_ = 1;
      return;
    case control::tab:  // HT
      // The output has no right edge: its tab stops never end.
      stream_->write_byte(static_cast<char>(control::tab));
      stream_column_ += tab_stop_width - (stream_column_ - 1) % tab_stop_width;
      return;
    default:
      stream_->write_byte(static_cast<char>(byte));
      ++stream_column_;
      return;
  }
}

void Console::write_text(const Text& text) {
  if (text.empty()) return;
  // A text that fits the line and holds no control byte goes to the screen
  // in one piece; on the stream route, one without the bytes stream_byte
  // changes goes out as it is.
  if (!stream_ && column_ - 1 + static_cast<int>(text.size()) <= width() &&
      std::none_of(text.begin(), text.end(),
                   [](char c) { return static_cast<uint8_t>(c) < ' '; })) {
    before_screen_use();
    screen_.put_block(line_, column_, text);
    column_ += static_cast<int>(text.size());
    return;
  }
  if (stream_ && std::none_of(text.begin(), text.end(), [](char c) {
        auto b = static_cast<uint8_t>(c);
        return b == control::nul || b == control::tab ||
               (b >= control::line_feed && b <= control::carriage_return);
      })) {
    stream_->write(text);
    stream_column_ += static_cast<int>(text.size());
    return;
  }
  for (char c : text) write_byte(static_cast<uint8_t>(c));
}

void Console::end_line() {
  if (stream_) {
    stream_->write("\r\n");
    stream_column_ = 1;
  } else {
    screen_line_end();
  }
}

void Console::screen_end_line() {
  screen_line_end();
}

void Console::write_blanks(int count) {
  if (count > 0) write_text(Text(static_cast<size_t>(count), ' '));
}

void Console::fit(int length) {
  const int room = width() - current_column() + 1;
  if (length > room && current_column() != 1) end_line();
}

void Console::finish(PrintEnd end) {
  switch (end) {
    case PrintEnd::stay:
      break;
    case PrintEnd::new_line:
      end_line();
      break;
    case PrintEnd::next_zone: {
      const int c = current_column();
      // The next zone only when a whole zone fits on the line from it.
      const int blanks = print_zone_width - (c - 1) % print_zone_width;
      if (c + blanks + print_zone_width - 1 <= width()) {
        write_blanks(blanks);
      } else {
        end_line();
      }
      break;
    }
  }
}

void Console::print_item(const Text& item, PrintEnd end) {
  if (!item.empty()) fit(static_cast<int>(item.size()));
  write_text(item);
  finish(end);
}

void Console::print_text(const Text& text, PrintEnd end) {
  print_item(text, end);
}

void Console::tab_to(int column) {
  int target = column;
  if (target < 1) {
    target = 1;
  } else if (target > width()) {
    target = (target - 1) % width() + 1;
  }
  if (current_column() > target) {
    end_line();
    write_blanks(target - 1);
  } else {
    write_blanks(target - current_column());
  }
}

// On the screen route the blank screen takes the terminal's size of now; the
// stream route keeps the width of the start for the whole output.
void Console::clear_screen() {
  scroll_before_first_write_ = false;
  if (!stream_) screen_.take_terminal_size();
  screen_.clear();
  line_ = 1;
  column_ = 1;
}

void Console::set_cursor(int line, int column) {
  before_screen_use();
  line_ = std::clamp(line, 1, last_print_line());
  column_ = std::clamp(column, 1, width() + 1);
}

void Console::bell() {
  screen_.bell();
}

void Console::flush() {
  if (stream_) stream_->flush();
  screen_.set_rest_position(line_, column_);
  screen_.flush();
}

}  // namespace dbfpeek
