// The console: puts printed items on the screen by the cursor rules (print
// zones, the fit test, the pending wrap, control bytes, scrolling of the print
// area), or writes them to standard output on the stream route.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/key_codes.h"
#include "platform/output_stream.h"
#include "platform/table_text.h"
#include "services/console/composed_line.h"
#include "services/console/filled_lines.h"
#include "services/console/screen.h"
#include "services/text/text_ops.h"

namespace dbfpeek {

// Whether a printed text has been checked for bytes with a rule of their own.
enum class TextBytes { unchecked, plain };

// The bytes the screen route acts on instead of showing them: the control
// bytes of the cursor rules (BEL, tab, the line ends, VT, FF, 28 to 31).
constexpr bool screen_acts_on(uint8_t byte) {
  namespace control = platform::control;
  return byte == control::bel || (byte >= control::tab && byte <= control::carriage_return) ||
         (byte >= control::ctrl_backslash && byte <= control::ctrl_underscore);
}

// The bytes the stream route does not write as they are: NUL, tab and the
// line ends, VT and FF.
constexpr bool stream_treats_specially(uint8_t byte) {
  namespace control = platform::control;
  return byte == control::nul || (byte >= control::tab && byte <= control::carriage_return);
}

// The bytes that either route treats by a rule of their own, as a table.
inline constexpr std::array<bool, 256> byte_has_rule = [] {
  std::array<bool, 256> rule{};
  for (int byte = 0; byte < 256; ++byte) {
    const auto b = static_cast<uint8_t>(byte);
    rule[b] = screen_acts_on(b) || stream_treats_specially(b);
  }
  return rule;
}();

bool needs_byte_rule_in_long_text(const Text& text);

// Whether `text` holds a byte that either route treats by a rule of its own
// (byte_has_rule): false means every byte is shown, or written, as it is.
// One pass over the text: a text of a few bytes (a deletion flag, a narrow
// record) is looked at byte by byte where it is asked about, a longer one by
// the C library's span search.
inline bool needs_byte_rule(const Text& text) {
  constexpr std::size_t few_bytes = 8;
  if (text.size() > few_bytes) return needs_byte_rule_in_long_text(text);
  for (const char c : text) {
    if (byte_has_rule[static_cast<uint8_t>(c)]) return true;
  }
  return false;
}

// Tab stops stand every tab_stop_width columns, on both routes and in the line
// editor's answer; print zones start every print_zone_width columns.
inline constexpr int tab_stop_width = 8;
inline constexpr int print_zone_width = 14;

class Console {
 public:
  // Screen route when `stream` is null; otherwise the stream route, writing to
  // `stream`. The cursor starts at (start_line, start_column); a start on line
  // H is moved to line H - 1 with one scroll before the first write.
  Console(Screen& screen, platform::OutputStream* stream, int start_line = 1, int start_column = 1);

  // `bytes`: plain when the caller knows that the text holds no byte with a
  // rule of its own (needs_byte_rule), so that its bytes are not looked at
  // again; the output is the same either way.
  void print_text(std::string_view text, PrintEnd end, TextBytes bytes = TextBytes::unchecked) {
    // The stream route's common case: a plain text that the fit test leaves
    // on its line goes into the block at once, with the blanks or the line
    // end its end brings.
    if (stream_ && bytes == TextBytes::plain &&
        (stream_column_ == 1 || static_cast<int>(text.size()) <= room())) {
      const int after = stream_column_ + static_cast<int>(text.size());
      int blanks = 0;
      bool line_end = end == PrintEnd::new_line;
      if (end == PrintEnd::next_zone) {
        blanks = zone_blanks(after);
        line_end = blanks < 0;
        if (line_end) blanks = 0;
      }
      const std::size_t size = text.size() + static_cast<std::size_t>(blanks);
      if (char* at = stream_->claim(size + (line_end ? 2 : 0))) {
        if (!text.empty()) std::memcpy(at, text.data(), text.size());
        std::memset(at + text.size(), ' ', static_cast<std::size_t>(blanks));
        if (line_end) {
          at[size] = '\r';
          at[size + 1] = '\n';
          stream_column_ = 1;
        } else {
          stream_column_ = after + blanks;
        }
        stream_->claimed();
        return;
      }
    }
    print_item(text, end, bytes);
  }
  // print_text(first, stay), then print_text(second, new_line): a line of
  // two texts (a field's name and its value). When both are plain and fit
  // the line from column 1, the stream route copies them and the line end
  // into its block at once.
  void print_line(std::string_view first, TextBytes first_bytes, std::string_view second,
                  TextBytes second_bytes) {
    // Neither fit test ends a line when the line starts at column 1 and both
    // texts fit it: the bytes are the two texts and the line end, as they are.
    const std::size_t length = first.size() + second.size();
    if (stream_ && stream_column_ == 1 && first_bytes == TextBytes::plain &&
        second_bytes == TextBytes::plain && length <= static_cast<std::size_t>(width())) {
      if (char* at = stream_->claim(length + 2)) {
        // (An empty text may have no bytes to point at.)
        if (!first.empty()) std::memcpy(at, first.data(), first.size());
        if (!second.empty()) std::memcpy(at + first.size(), second.data(), second.size());
        at[length] = '\r';
        at[length + 1] = '\n';
        stream_->claimed();
        return;
      }
    }
    print_line_items(first, first_bytes, second, second_bytes);
  }

  // Lines first to first + count - 1 of `lines`, their pieces taken from
  // `source`: the bytes print_line gives for each line, its fixed bytes and
  // pieces one text. On the stream route, at column 1, with the source plain
  // and holding every piece, and every line fitting the width, the run goes
  // into the output block in one copy, its pieces put in their places; false
  // when it does not (nothing is printed then), and the caller prints the
  // lines one by one.
  bool print_filled(const FilledLines& lines, std::size_t first, std::size_t count,
                    std::string_view source, TextBytes source_bytes) {
    if (!stream_ || stream_column_ != 1 || source_bytes != TextBytes::plain ||
        lines.widest_ > static_cast<std::size_t>(width()) || source.size() < lines.source_needed_) {
      return false;
    }
    const FilledLines::Line& from = lines.lines_[first];
    const FilledLines::Line& to = lines.lines_[first + count];
    char* at = stream_->claim(to.bytes - from.bytes);
    if (at == nullptr) return false;
    std::memcpy(at, lines.bytes_.data() + from.bytes, to.bytes - from.bytes);
    for (uint32_t p = from.pieces; p < to.pieces; ++p) {
      const FilledLines::Piece& piece = lines.pieces_[p];
      std::memcpy(at + (piece.at - from.bytes), source.data() + piece.from, piece.length);
    }
    stream_->claimed();
    return true;
  }

  // The line's parts in order, each as print_text(text, end, bytes) or
  // tab_to(column), the changing parts' texts from `changing` in their
  // order. On the stream route, with every text plain, the bytes are copied
  // from the line's layout for this start column and these sizes (made the
  // first time), the changing texts put in their places.
  void print_composed(ComposedLine& line, std::span<const std::string_view> changing,
                      TextBytes bytes) {
    if (stream_ && bytes == TextBytes::plain && changing.size() == line.changing_count_) {
      const ComposedLine::Layout* layout = &line.layouts_[line.last_];
      if (!layout_fits(*layout, changing)) layout = &layout_for(line, changing);
      if (char* at = stream_->claim(layout->bytes.size())) {
        std::memcpy(at, layout->bytes.data(), layout->bytes.size());
        for (std::size_t i = 0; i < changing.size(); ++i) {
          if (!changing[i].empty()) {
            std::memcpy(at + layout->places[i], changing[i].data(), changing[i].size());
          }
        }
        stream_column_ = layout->end_column;
        stream_->claimed();
        return;
      }
    }
    print_parts(line, changing, bytes);
  }

  // Where the screen's cursor stands at start, asked for only when output
  // comes before the first clear (which puts the cursor at line 1, column 1
  // without it): `ask` gives the line and column, or false when they cannot
  // be known, and the start given to the constructor holds then.
  using StartQuery = std::function<bool(int& line, int& column)>;
  void ask_start_when_needed(StartQuery ask) { start_query_ = std::move(ask); }
  // Settles the start now, asking for it when it is still to be asked.
  void take_start() {
    if (start_query_) take_start_now();
  }
  void print_int(int16_t value, PrintEnd end);
  void print_single(float value, PrintEnd end);
  void tab_to(int column) {
    // The stream route's common case, a column of the line: its blanks go
    // into the block at once, after a line end when the output stands past
    // the column (the heading's column 40 after a question).
    if (stream_ && column >= 1 && column <= width()) {
      const bool behind = stream_column_ > column;
      const auto blanks = static_cast<std::size_t>(behind ? column - 1 : column - stream_column_);
      if (char* at = stream_->claim(blanks + (behind ? 2 : 0))) {
        if (behind) {
          *at++ = '\r';
          *at++ = '\n';
        }
        std::memset(at, ' ', blanks);
        stream_column_ = column;
        stream_->claimed();
        return;
      }
    }
    tab_to_column(column);
  }
  void clear_screen();
  void write_text(std::string_view text);
  void end_line();

  // For the line editor.
  bool stream_route() const { return stream_ != nullptr; }
  Screen& screen() { return screen_; }
  // The screen cursor: line 1 to H - 1, column 1 to W + 1 (W + 1 is the
  // pending wrap). On the stream route only clear_screen and the line editor
  // move it.
  int cursor_line() const { return line_; }
  int cursor_column() const { return column_; }
  void set_cursor(int line, int column);
  // A line end on the screen, whatever the route.
  void screen_line_end();
  void bell();

  // The character set of the screen from now on. Nothing printed changes: the
  // cells, the cursor rules and the stream route's bytes stay as they are.
  void select_code_page(platform::CodePage page) { screen_.select_code_page(page); }
  platform::CodePage code_page() const { return screen_.code_page(); }
  // How the table's text is written, from now on: a text item that decodes
  // (platform::TextDecoder::decodes) shows its characters in the cells of
  // its bytes, on the screen and on a terminal written as a stream; a page
  // form selects its code page as select_code_page does. Into a file or a
  // pipe every byte still goes as it is.
  void select_table_text(const platform::TextCharset& charset);
  const platform::TextCharset& table_text() const { return text_.charset(); }

  // Writes out everything gathered so far: called before every wait and end.
  void flush();

  // The cells from the cursor to the right edge on this route (0 during a
  // pending wrap): what the fit test compares an item's length with.
  int room() const { return width() - current_column() + 1; }

  // The stream route's column of the next byte on the current output line.
  int stream_column() const { return stream_column_; }

 private:
  int width() const { return screen_.width(); }
  int last_print_line() const { return screen_.height() - 1; }
  // The column the fit test, next_zone and tab_to look at on this route.
  int current_column() const { return stream_ ? stream_column_ : column_; }
  // The blanks next_zone writes from column `column`, or -1 when it ends
  // the line instead: the next zone only when a whole zone fits on the line
  // from it.
  int zone_blanks(int column) const {
    const int blanks = print_zone_width - (column - 1) % print_zone_width;
    return column + blanks + print_zone_width - 1 <= width() ? blanks : -1;
  }
  bool layout_fits(const ComposedLine::Layout& layout,
                   std::span<const std::string_view> changing) const {
    if (layout.start_column != stream_column_ || layout.width != width()) return false;
    for (std::size_t i = 0; i < changing.size(); ++i) {
      if (layout.sizes[i] != changing[i].size()) return false;
    }
    return true;
  }
  const ComposedLine::Layout& layout_for(ComposedLine& line,
                                         std::span<const std::string_view> changing);
  void print_parts(const ComposedLine& line, std::span<const std::string_view> changing,
                   TextBytes bytes);
  void before_screen_use();
  void place_start(int line, int column);
  void take_start_now();
  void write_byte(uint8_t byte);
  void show_byte(uint8_t byte);
  void stream_byte(uint8_t byte);
  void show_run(std::string_view bytes);
  // Bytes none of which has a rule of its own, on either route.
  void write_plain(std::string_view text);
  void write_blanks(int count);
  void print_item(std::string_view text, PrintEnd end, TextBytes bytes);
  // Whether this route shows a decoded text's characters: the screen, and a
  // stream to a terminal that shows glyphs.
  bool shows_characters() const { return !stream_ || stream_->shows_glyphs(); }
  // A text item that decodes: the runs between the bytes with an action of
  // their own, each in the cells of its bytes; those bytes as ever.
  void write_characters(std::string_view text);
  // The length of the first run of a decoded text that no byte with an
  // action of its own splits.
  std::size_t character_run(std::string_view text) const;
  void write_character_run(std::string_view run);
  // The run's characters (characters_) into the cells of its bytes.
  void lay_out_run(std::string_view run);
  void tab_to_column(int column);
  void print_line_items(std::string_view first, TextBytes first_bytes, std::string_view second,
                        TextBytes second_bytes);
  void fit(int length);
  void finish(PrintEnd end);

  Screen& screen_;
  platform::OutputStream* stream_;
  int line_;
  int column_;
  int stream_column_ = 1;
  bool scroll_before_first_write_ = false;
  StartQuery start_query_;
  // Where composed lines are laid out: never written out.
  std::unique_ptr<platform::OutputStream> scratch_stream_;
  platform::TextDecoder text_;
  // Storage used again for every decoded run: its characters, the faces of
  // its cells, and on a stream its characters with marks.
  std::u32string characters_;
  std::vector<platform::CellFace> faces_;
  platform::Clusters stream_clusters_;
};

}  // namespace dbfpeek
