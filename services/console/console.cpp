// The console's cursor rules on the screen route and the byte rules of the
// stream route.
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

// The length of the run of bytes from the start that `special` leaves alone.
template <typename Special>
std::size_t plain_run(std::string_view text, Special special) {
  std::size_t n = 0;
  while (n < text.size() && !special(static_cast<uint8_t>(text[n]))) ++n;
  return n;
}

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

void Console::write_plain(std::string_view text) {
  if (stream_) {
    stream_->write(text);
    stream_column_ += static_cast<int>(text.size());
  } else {
    show_run(text);
  }
}

// Runs of plain bytes go out at once; each byte with a rule of its own is
// then handled by that rule.
void Console::write_text(std::string_view text) {
  if (!stream_) take_start();
  while (!text.empty()) {
    const std::size_t n =
        stream_ ? plain_run(text, stream_treats_specially) : plain_run(text, screen_acts_on);
    if (n > 0) write_plain(text.substr(0, n));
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

// The bytes with an action of their own split a decoded text: on the screen
// those the cursor rules act on, on a stream those it writes by a rule and
// the bell, which a terminal sounds.
std::size_t Console::character_run(std::string_view text) const {
  return stream_
             ? plain_run(text,
                         [](uint8_t b) { return stream_treats_specially(b) || b == control::bel; })
             : plain_run(text, screen_acts_on);
}

void Console::write_characters(std::string_view text) {
  while (!text.empty()) {
    const std::size_t n = character_run(text);
    if (n > 0) write_character_run(text.substr(0, n));
    if (n == text.size()) return;
    write_byte(static_cast<uint8_t>(text[n]));
    text.remove_prefix(n + 1);
  }
}

void Console::write_character_run(std::string_view run) {
  characters_.clear();
  text_.decode(run, characters_);
  lay_out_run(run);
}

void Console::lay_out_run(std::string_view run) {
  if (stream_) {
    stream_clusters_.clear();
    lay_out_characters(characters_, run.size(), stream_column_, 0, faces_, stream_clusters_,
                       Screen::max_clusters);
    stream_->write_faces(run, faces_.data(), stream_clusters_);
    stream_column_ += static_cast<int>(run.size());
    return;
  }
  before_screen_use();
  lay_out_characters(characters_, run.size(), column_, width(), faces_, screen_.cluster_store(),
                     Screen::max_clusters);
  const platform::CellFace* faces = faces_.data();
  while (!run.empty()) {
    if (column_ > width()) screen_line_end();
    const std::size_t room = static_cast<std::size_t>(width() - column_ + 1);
    const std::size_t n = run.size() < room ? run.size() : room;
    screen_.put_faced(line_, column_, run.substr(0, n), faces);
    column_ += static_cast<int>(n);
    run.remove_prefix(n);
    faces += n;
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
  // On the stream route blanks that fit in the block go in at once.
  if (stream_ && count > 0) {
    if (char* at = stream_->claim(static_cast<std::size_t>(count))) {
      std::memset(at, ' ', static_cast<std::size_t>(count));
      stream_column_ += count;
      stream_->claimed();
      return;
    }
  }
  while (count > 0) {
    const int n = std::min(count, static_cast<int>(line_of_blanks.size()));
    write_plain(line_of_blanks.substr(0, static_cast<std::size_t>(n)));
    count -= n;
  }
}

void Console::fit(int length) {
  if (length > room() && current_column() != 1) end_line();
}

void Console::finish(PrintEnd end) {
  switch (end) {
    case PrintEnd::stay:
      break;
    case PrintEnd::new_line:
      end_line();
      break;
    case PrintEnd::next_zone: {
      const int blanks = zone_blanks(current_column());
      if (blanks >= 0) {
        write_blanks(blanks);
      } else {
        end_line();
      }
      break;
    }
  }
}

// A text the caller has found plain (needs_byte_rule false: a field name
// when the table is read, a record's values in one pass, a fixed text) is
// written without looking at its bytes again.
void Console::print_item(std::string_view text, PrintEnd end, TextBytes bytes) {
  if (!stream_) take_start();
  if (!text.empty()) {
    fit(static_cast<int>(text.size()));
    if (shows_characters() && text_.decode_item(text, characters_)) {
      // A plain text is one run, its characters decoded already.
      if (bytes == TextBytes::plain || character_run(text) == text.size()) {
        lay_out_run(text);
      } else {
        write_characters(text);
      }
    } else if (bytes == TextBytes::plain) {
      write_plain(text);
    } else {
      write_text(text);
    }
  }
  finish(end);
}

void Console::print_line_items(std::string_view first, TextBytes first_bytes,
                               std::string_view second, TextBytes second_bytes) {
  print_text(first, PrintEnd::stay, first_bytes);
  print_text(second, PrintEnd::new_line, second_bytes);
}

// The parts one by one: the general way of a composed line, and how its
// layout is made.
void Console::print_parts(const ComposedLine& line, std::span<const std::string_view> changing,
                          TextBytes bytes) {
  std::size_t next = 0;
  for (std::size_t i = 0; i < line.count_; ++i) {
    const LinePart& part = line.parts_[i];
    if (part.tab_column != 0) {
      tab_to(part.tab_column);
    } else {
      const std::string_view text =
          part.changing ? (next < changing.size() ? changing[next++] : std::string_view())
                        : part.text;
      print_text(text, part.end, bytes);
    }
  }
}

// The line's layout for this start and these sizes: one already made, or the
// parts printed the general way onto a scratch stream from the same column,
// the bytes kept with where each changing text went (after the line end its
// fit test makes, if any).
const ComposedLine::Layout& Console::layout_for(ComposedLine& line,
                                                std::span<const std::string_view> changing) {
  for (std::size_t k = 0; k < line.layouts_.size(); ++k) {
    if (layout_fits(line.layouts_[k], changing)) {
      line.last_ = k;
      return line.layouts_[k];
    }
  }
  ComposedLine::Layout& layout = line.layouts_[line.next_];
  line.last_ = line.next_;
  line.next_ = (line.next_ + 1) % line.layouts_.size();
  if (!scratch_stream_) scratch_stream_ = std::make_unique<platform::OutputStream>(-1);
  platform::OutputStream* const real = std::exchange(stream_, scratch_stream_.get());
  scratch_stream_->drop_gathered();
  const int start = stream_column_;
  std::size_t next = 0;
  for (std::size_t i = 0; i < line.count_; ++i) {
    const LinePart& part = line.parts_[i];
    if (part.tab_column != 0) {
      tab_to_column(part.tab_column);
      continue;
    }
    const std::string_view text = part.changing ? changing[next] : part.text;
    if (!text.empty()) fit(static_cast<int>(text.size()));
    if (part.changing) {
      layout.sizes[next] = text.size();
      layout.places[next] = scratch_stream_->gathered().size();
      ++next;
    }
    write_plain(text);
    finish(part.end);
  }
  layout.bytes.assign(scratch_stream_->gathered());
  scratch_stream_->drop_gathered();
  layout.start_column = start;
  layout.width = width();
  layout.end_column = stream_column_;
  stream_ = real;
  stream_column_ = start;
  return layout;
}

// The general case of tab_to, on both routes.
void Console::tab_to_column(int column) {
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
