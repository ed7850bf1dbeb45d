// The screen: a grid of H lines by W columns of one-byte cells, the truth of
// what is shown. A display (the real terminal, or none in tests) mirrors every
// change of the grid. Lines and columns count from 1.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace dbfpeek {

namespace platform {
class Display;
}

enum class CursorShape { underline, block };

class Screen {
 public:
  // `display` may be null: the screen then exists in memory only.
  Screen(int width, int height, platform::Display* display = nullptr);

  int width() const { return width_; }
  int height() const { return height_; }

  uint8_t cell(int line, int column) const;
  // The W bytes of one line.
  std::string line_text(int line) const;

  void put(int line, int column, uint8_t byte);
  // Bytes into consecutive cells of one line; must fit on it.
  void put_block(int line, int column, std::string_view bytes);
  // Lines 1 to H - 1 move up one line; line H - 1 becomes blank; line H stays.
  void scroll_print_area();
  // Every cell blank (line H shows the label line when it is switched on).
  void clear();
  void bell();

  // The cursor mark: shown at a cell with a shape, or hidden.
  void show_cursor(int line, int column, CursorShape shape);
  void hide_cursor();
  bool cursor_visible() const { return cursor_visible_; }
  int cursor_mark_line() const { return cursor_line_; }
  int cursor_mark_column() const { return cursor_column_; }

  // The function-key label line on line H.
  void toggle_label_line();
  bool label_line_on() const { return label_line_on_; }

  // Writes out to the display everything changed so far.
  void flush();

 private:
  int width_;
  int height_;
  platform::Display* display_;
  std::vector<uint8_t> cells_;
  bool cursor_visible_ = false;
  int cursor_line_ = 1;
  int cursor_column_ = 1;
  CursorShape cursor_shape_ = CursorShape::underline;
  bool label_line_on_ = false;
};

}  // namespace dbfpeek
