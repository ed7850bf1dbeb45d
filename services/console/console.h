// The console: puts printed items on the screen by the cursor rules (print
// zones, the fit test, the pending wrap, control bytes, scrolling of the print
// area), or writes them to standard output on the stream route.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>
#include <utility>

#include "services/console/screen.h"
#include "services/text/text_ops.h"

namespace dbfpeek {

namespace platform {
class OutputStream;
}

enum class PrintEnd { stay, next_zone, new_line };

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

  void print_text(std::string_view text, PrintEnd end) {
    if (stream_) {
      stream_item(text, end);
    } else {
      print_item(text, end);
    }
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
  void tab_to(int column);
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

  // Writes out everything gathered so far: called before every wait and end.
  void flush();

  // The stream route's column of the next byte on the current output line.
  int stream_column() const { return stream_column_; }

 private:
  int width() const { return screen_.width(); }
  int last_print_line() const { return screen_.height() - 1; }
  // The column the fit test, next_zone and tab_to look at on this route.
  int current_column() const { return stream_ ? stream_column_ : column_; }
  void before_screen_use();
  void place_start(int line, int column);
  void take_start_now();
  void write_byte(uint8_t byte);
  void show_byte(uint8_t byte);
  void stream_byte(uint8_t byte);
  void show_run(std::string_view bytes);
  void write_stream(std::string_view text);
  [[gnu::noinline]] void write_stream_rest(std::string_view text);
  void write_blanks(int count);
  void print_item(std::string_view item, PrintEnd end);
  void stream_item(std::string_view item, PrintEnd end);
  void fit(int length);
  void finish(PrintEnd end);

  Screen& screen_;
  platform::OutputStream* stream_;
  int line_;
  int column_;
  int stream_column_ = 1;
  bool scroll_before_first_write_ = false;
  StartQuery start_query_;
};

}  // namespace dbfpeek
