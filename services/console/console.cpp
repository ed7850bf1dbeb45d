// The console's cursor rules on the screen route and the byte rules of the
// stream route.
#include "services/console/console.h"

#include <algorithm>
#include <cstring>

#include "platform/key_codes.h"
#include "platform/output_stream.h"

namespace dbfpeek {

namespace control = platform::control;

Console::Console(Screen& screen, platform::OutputStream* stream, int start_line, int start_column)
    : screen_(screen), stream_(stream), line_(start_line), column_(start_column) {
  place_start(start_line, start_column);
}

void Console::place_start(int line, int column) {
  line_ = std::clamp(line, 1, screen_.height());
  column_ = std::clamp(column, 1, screen_.width() + 1);
  scroll_before_first_write_ = false;
  if (line_ == screen_.height()) {
    line_ = last_print_line();
    scroll_before_first_write_ = true;
  }
}

void Console::take_start_now() {
  const StartQuery ask = std::exchange(start_query_, nullptr);
  int line = 0;
  int column = 0;
  if (ask(line, column) && line >= 1 && column >= 1) place_start(line, column);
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
  take_start();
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

namespace {

// The bytes the screen route acts on instead of showing them.
struct ActedOn {
  bool operator()(uint8_t byte) const {
    return byte == control::bel || (byte >= control::tab && byte <= control::carriage_return) ||
           (byte >= control::ctrl_backslash && byte <= control::ctrl_underscore);
  }
};

// The bytes the stream route does not write as they are.
struct StreamSpecial {
  bool operator()(uint8_t byte) const {
    return byte == control::nul || (byte >= control::tab && byte <= control::carriage_return);
  }
};

// Whether any of the bytes of w (eight, or four) is below n (n at most 128).
template <typename Word>
constexpr bool any_below(Word w, Word n) {
  constexpr Word ones = static_cast<Word>(0x0101010101010101u);
  constexpr Word highs = static_cast<Word>(0x8080808080808080u);
  return ((w - ones * n) & ~w & highs) != 0;
}

template <typename Word>
Word load(const char* at) {
  Word w;
  std::memcpy(&w, at, sizeof w);
  return w;
}

// The length of the run of bytes from the start that `special` leaves alone.
// Every special byte is below `Below`, so words none of whose bytes is below
// it are passed at once; a text of four bytes or more ends with a word that
// overlaps the one before, so only a run that stops short of the end is
// looked at byte by byte.
template <uint64_t Below, typename Special>
[[gnu::always_inline]] inline std::size_t plain_run(std::string_view text, Special special) {
  const char* p = text.data();
  const std::size_t size = text.size();
  std::size_t n = 0;
  if (size >= 8) {
    while (n + 8 <= size && !any_below<uint64_t>(load<uint64_t>(p + n), Below)) n += 8;
    if (n + 8 > size && !any_below<uint64_t>(load<uint64_t>(p + size - 8), Below)) return size;
  } else if (size >= 4) {
    if (!any_below<uint32_t>(load<uint32_t>(p), Below) &&
        !any_below<uint32_t>(load<uint32_t>(p + size - 4), Below)) {
      return size;
    }
  }
  while (n < size && !special(static_cast<uint8_t>(p[n]))) ++n;
  return n;
}

}  // namespace

// Shown bytes go into their cells a line's rest at a time: the same cells and
// the same cursor as one byte after another by the rule of a shown byte.
void Console::show_run(std::string_view bytes) {
  before_screen_use();
  while (!bytes.empty()) {
    if (column_ > width()) screen_line_end();
    const std::size_t room = static_cast<std::size_t>(width() - column_ + 1);
    const std::size_t n = bytes.size() < room ? bytes.size() : room;
    screen_.put_block(line_, column_, bytes.substr(0, n));
    column_ += static_cast<int>(n);
    bytes.remove_prefix(n);
  }
}

// Runs of plain bytes go out at once; each byte with a rule of its own is
// then handled by that rule.
void Console::write_text(std::string_view text) {
  if (stream_) {
    write_stream(text);
    return;
  }
  take_start();
  while (!text.empty()) {
    const std::size_t n = plain_run<' '>(text, ActedOn{});
    if (n > 0) show_run(text.substr(0, n));
    if (n == text.size()) return;
    write_byte(static_cast<uint8_t>(text[n]));
    text.remove_prefix(n + 1);
  }
}

// Most texts are one plain run: that way is kept short, and a text with a
// byte of its own rule goes on in write_stream_rest.
[[gnu::always_inline]] inline void Console::write_stream(std::string_view text) {
  const std::size_t n = plain_run<control::carriage_return + 1>(text, StreamSpecial{});
  stream_->write(text.substr(0, n));
  stream_column_ += static_cast<int>(n);
  if (n < text.size()) write_stream_rest(text.substr(n));
}

void Console::write_stream_rest(std::string_view text) {
  while (!text.empty()) {
    stream_byte(static_cast<uint8_t>(text.front()));
    text.remove_prefix(1);
    const std::size_t n = plain_run<control::carriage_return + 1>(text, StreamSpecial{});
    stream_->write(text.substr(0, n));
    stream_column_ += static_cast<int>(n);
    text.remove_prefix(n);
  }
}

void Console::end_line() {
  if (stream_) {
    stream_->write("\r\n");
    stream_column_ = 1;
  } else {
    take_start();
    screen_line_end();
  }
}

void Console::write_blanks(int count) {
  static constexpr std::string_view line_of_blanks =
      "                                                                                ";
  while (count > 0) {
    const int n = std::min(count, static_cast<int>(line_of_blanks.size()));
    const std::string_view blanks = line_of_blanks.substr(0, static_cast<std::size_t>(n));
    if (stream_) {
      // Blanks have no rule of their own on the stream route.
      stream_->write(blanks);
      stream_column_ += n;
    } else {
      write_text(blanks);
    }
    count -= n;
  }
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

void Console::print_item(std::string_view item, PrintEnd end) {
  if (stream_) {
    stream_item(item, end);
    return;
  }
  take_start();
  if (!item.empty()) {
    fit(static_cast<int>(item.size()));
    write_text(item);
  }
  finish(end);
}

// The same steps as print_item's on the stream route, in one piece: the
// record screens print a score of items each.
void Console::stream_item(std::string_view item, PrintEnd end) {
  if (!item.empty()) {
    const int room = width() - stream_column_ + 1;
    if (static_cast<int>(item.size()) > room && stream_column_ != 1) end_line();
    write_stream(item);
  }
  if (end == PrintEnd::new_line) {
    stream_->write("\r\n");
    stream_column_ = 1;
  } else if (end == PrintEnd::next_zone) {
    finish(end);
  }
}

void Console::tab_to(int column) {
  if (!stream_) take_start();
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
  start_query_ = nullptr;
  scroll_before_first_write_ = false;
  if (!stream_) screen_.take_terminal_size();
  screen_.clear();
  line_ = 1;
  column_ = 1;
}

void Console::set_cursor(int line, int column) {
  take_start();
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
