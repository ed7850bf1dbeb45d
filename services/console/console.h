// The console: puts printed items on the screen by the cursor rules (print
// zones, the fit test, the pending wrap, control bytes, scrolling of the print
// area), or writes them to standard output on the stream route.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/output_stream.h"
#include "platform/table_text.h"
#include "services/console/console_route.h"
#include "services/console/line_template.h"
#include "services/console/print_item.h"
#include "services/console/screen.h"
#include "services/console/stream_writer.h"
#include "services/text/text_ops.h"

namespace dbfpeek {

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
    route_->print(text, end, bytes);
  }
  // Lines first to first + count - 1 of `lines`, their holes filled from
  // `sources`: the bytes of their items printed one by one.
  void print_lines(LineTemplate& lines, std::size_t first, std::size_t count,
                   const LineSources& sources) {
    route_->print_lines(lines, first, count, sources);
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
  void tab_to(int column) { route_->tab_to(column); }
  void clear_screen();
  void write_text(std::string_view text) { route_->write_text(text); }
  void end_line() { route_->end_line(); }

  // For the line editor.
  bool stream_route() const { return writer_ != nullptr; }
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

  // The stream route's column of the next byte on the current output line
  // (1 on the screen route).
  int stream_column() const { return writer_ ? writer_->column() : 1; }

 private:
  // The screen route: the cursor rules below.
  class ScreenRoute final : public ConsoleRoute {
   public:
    explicit ScreenRoute(Console& console) : c_(console) {}
    void print(std::string_view text, PrintEnd end, TextBytes bytes) override {
      c_.print_item(text, end, bytes);
    }
    void print_lines(LineTemplate& lines, std::size_t first, std::size_t count,
                     const LineSources& sources) override {
      lines.print_items(*this, first, count, sources, c_.scratch_);
    }
    void tab_to(int column) override { c_.tab_to_column(column); }
    void write_text(std::string_view text) override { c_.write_screen_text(text); }
    void end_line() override {
      c_.take_start();
      c_.screen_line_end();
    }
    int column() const override { return c_.column_; }
    void flush() override {}

   private:
    Console& c_;
  };

  int width() const { return screen_.width(); }
  int last_print_line() const { return screen_.height() - 1; }
  void before_screen_use();
  void place_start(int line, int column);
  void take_start_now();
  void write_byte(uint8_t byte);
  void show_byte(uint8_t byte);
  void show_run(std::string_view bytes, const platform::CellFace* faces = nullptr);
  void write_screen_text(std::string_view text);
  void write_blanks(int count);
  void print_item(std::string_view text, PrintEnd end, TextBytes bytes);
  // The run's characters (characters_) into the cells of its bytes.
  void lay_out_run(std::string_view run);
  void tab_to_column(int column);
  void finish(PrintEnd end);

  Screen& screen_;
  int line_;
  int column_;
  bool scroll_before_first_write_ = false;
  StartQuery start_query_;
  platform::TextDecoder text_;
  // Storage used again for every decoded run: its characters and the faces
  // of its cells; an item put together from a template's pieces.
  std::u32string characters_;
  std::vector<platform::CellFace> faces_;
  Text scratch_;
  ScreenRoute screen_route_{*this};
  // The stream route, on it; the route printing goes to, chosen once.
  std::unique_ptr<StreamWriter> writer_;
  ConsoleRoute* route_;
};

}  // namespace dbfpeek
