// The console's cursor rules on the screen route; the stream route is
// StreamWriter's.
#include "services/console/console.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "platform/key_codes.h"
#include "platform/output_stream.h"
#include "services/console/character_cells.h"

namespace dbfpeek {

namespace control = platform::control;

Console::Console(Screen& screen, platform::OutputStream* stream, int start_line, int start_column)
    : screen_(screen),
      line_(start_line),
      column_(start_column),
      writer_(stream ? std::make_unique<StreamWriter>(*stream, screen.width(), text_) : nullptr),
      route_(writer_ ? static_cast<ConsoleRoute*>(writer_.get()) : &screen_route_) {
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

namespace {

// Every byte with a rule of its own on either route, NUL aside (it ends the
// set, and strcspn stops at it as well).
constexpr auto rule_bytes = [] {
  std::array<char, 16> set{};
  std::size_t n = 0;
  for (int byte = 1; byte < 256; ++byte) {
    if (byte_has_rule[static_cast<std::size_t>(byte)]) set[n++] = static_cast<char>(byte);
  }
  return set;
}();

}  // namespace

// A text's terminating NUL lets the C library's span search, which looks at
// many bytes at a time, look at the whole text in one pass: it stops at the
// first rule byte or at a NUL, and either means a rule. (For a text of a few
// bytes its set-up costs more than the bytes: needs_byte_rule looks at those
// itself.)
bool needs_byte_rule_in_long_text(const Text& text) {
  return std::strcspn(text.c_str(), rule_bytes.data()) != text.size();
}

// Shown bytes go into their cells a line's rest at a time: the same cells and
// the same cursor as one byte after another by the rule of a shown byte.
// With `faces`, one a byte, each cell shows its face.
void Console::show_run(std::string_view bytes, const platform::CellFace* faces) {
  before_screen_use();
  while (!bytes.empty()) {
    if (column_ > width()) screen_line_end();
    const std::size_t room = static_cast<std::size_t>(width() - column_ + 1);
    const std::size_t n = bytes.size() < room ? bytes.size() : room;
    if (faces != nullptr) {
      screen_.put_faced(line_, column_, bytes.substr(0, n), faces);
      faces += n;
    } else {
      screen_.put_block(line_, column_, bytes.substr(0, n));
    }
    column_ += static_cast<int>(n);
    bytes.remove_prefix(n);
  }
}

// Runs of shown bytes go out at once; each byte the cursor rules act on is
// then handled by its rule.
void Console::write_screen_text(std::string_view text) {
  take_start();
  while (!text.empty()) {
    const std::size_t n = plain_run(text, screen_acts_on);
    if (n > 0) show_run(text.substr(0, n));
    if (n == text.size()) return;
    write_byte(static_cast<uint8_t>(text[n]));
    text.remove_prefix(n + 1);
  }
}

void Console::select_table_text(const platform::TextCharset& charset) {
  text_.select(charset);
  screen_.select_code_page(text_.charset().form == platform::TextForm::page
                               ? text_.charset().page
                               : platform::CodePage::cp437);
}

void Console::lay_out_run(std::string_view run) {
  lay_out_characters(characters_, run.size(), column_, width(), faces_, screen_.cluster_store(),
                     Screen::max_clusters);
  show_run(run, faces_.data());
}

void Console::write_blanks(int count) {
  static constexpr std::string_view line_of_blanks =
      "                                                                                ";
  while (count > 0) {
    const int n = std::min(count, static_cast<int>(line_of_blanks.size()));
    show_run(line_of_blanks.substr(0, static_cast<std::size_t>(n)));
    count -= n;
  }
}

void Console::finish(PrintEnd end) {
  switch (end) {
    case PrintEnd::stay:
      break;
    case PrintEnd::new_line:
      screen_line_end();
      break;
    case PrintEnd::next_zone: {
      const int blanks = zone_blanks(column_, width());
      if (blanks >= 0) {
        write_blanks(blanks);
      } else {
        screen_line_end();
      }
      break;
    }
  }
}

// A text the caller has found plain (needs_byte_rule false: a field name
// when the table is read, a record's values in one pass, a fixed text) is
// written without looking at its bytes again.
void Console::print_item(std::string_view text, PrintEnd end, TextBytes bytes) {
  take_start();
  if (!text.empty()) {
    if (fit_ends_line(text.size(), column_, width())) screen_line_end();
    if (text_.decode_item(text, characters_)) {
      write_character_runs(
          text, bytes == TextBytes::plain, text_, characters_, screen_acts_on,
          [this](std::string_view run) { lay_out_run(run); }, [this](uint8_t b) { write_byte(b); });
    } else if (bytes == TextBytes::plain) {
      show_run(text);
    } else {
      write_screen_text(text);
    }
  }
  finish(end);
}

// tab_to on the screen route.
void Console::tab_to_column(int column) {
  take_start();
  const int target = tab_target(column, width());
  if (column_ > target) {
    screen_line_end();
    write_blanks(target - 1);
  } else {
    write_blanks(target - column_);
  }
}

// On the screen route the blank screen takes the terminal's size of now; the
// stream route keeps the width of the start for the whole output.
void Console::clear_screen() {
  start_query_ = nullptr;
  scroll_before_first_write_ = false;
  if (!writer_) screen_.take_terminal_size();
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
  route_->flush();
  screen_.set_rest_position(line_, column_);
  screen_.flush();
}

}  // namespace dbfpeek
