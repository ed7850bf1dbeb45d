// The screen: a grid of H lines by W columns of one-byte cells, the truth of
// what is shown. A display (the real terminal, or none in tests) mirrors every
// change of the grid. Lines and columns count from 1.
//
// The grid's size follows the terminal's (grid_size_for) when the program
// starts and, on the screen route, whenever the screen is cleared; in between
// it stays, whatever the terminal does, so nothing printed is laid out again.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/cell_face.h"
#include "platform/code_page_tables.h"

namespace dbfpeek {

namespace platform {
class Display;
}

enum class CursorShape { underline, block };

// The largest grid: no real terminal is bigger, and a terminal that claims to
// be shows the grid in its top-left part. It bounds the memory of the grid
// and of its mirror whatever size the terminal reports.
constexpr int max_grid_width = 1000;
constexpr int max_grid_height = 500;

// The print area every layout of the viewer is made for: 24 lines of 80
// columns, with one more line below it.
inline constexpr int standard_print_lines = 24;
inline constexpr int standard_print_columns = 80;

struct GridSize {
  int width;
  int height;
};

// The grid for a terminal of `lines` by `columns`. The viewer's pages are
// made for a print area of 24 lines with one more line below it, so a
// terminal of exactly 24 lines gets a grid of 25, whose line 25 (never printed
// on) lies below the terminal's last line. Any other height is the terminal's
// own; at least 2 lines (a print area of one line and line H), at least one
// column, and no more than the largest grid.
GridSize grid_size_for(int lines, int columns);

class Screen {
 public:
  // `display` may be null: the screen then exists in memory only.
  Screen(int width, int height, platform::Display* display = nullptr);

  int width() const { return width_; }
  int height() const { return height_; }

  // A cell outside the grid reads as a blank.
  uint8_t cell(int line, int column) const;
  // What the cell shows when that is not its byte's glyph (a character of a
  // decoded text); byte_face otherwise.
  platform::CellFace face(int line, int column) const;
  // The characters-with-marks the faces of kind cluster_face index.
  const platform::Clusters& clusters() const { return clusters_; }
  // The character the cell shows: its face's base character, else the
  // byte's glyph in the code page.
  char32_t shown_character(int line, int column) const;
  // The W bytes of one line.
  std::string line_text(int line) const;

  // Writes outside the grid are dropped.
  void put(int line, int column, uint8_t byte);
  // Bytes into consecutive cells of one line; what does not fit is dropped.
  void put_block(int line, int column, std::string_view bytes);
  // The same, each cell with the face that shows it (`faces`: one a byte).
  // A wide character's two cells come in one call: the layout of a decoded
  // text never puts one across the edge of a line.
  void put_faced(int line, int column, std::string_view bytes, const platform::CellFace* faces);
  // Where a text's characters with joining marks are kept until the next
  // clear, no more than max_clusters (past that a character shows alone).
  platform::Clusters& cluster_store() { return clusters_; }
  static constexpr std::size_t max_clusters = 1 << 16;
  // Lines 1 to H - 1 move up one line; line H - 1 becomes blank; line H stays.
  void scroll_print_area();
  // Every cell blank (line H shows the label line when it is switched on).
  void clear();
  // Takes the grid size for the terminal's size as the display reports it
  // now, dropping the cells: called right before clear(). False when the size
  // stays (no display, or the same size).
  bool take_terminal_size();
  void bell();

  // The character set the cell bytes are shown in (code page 437 until told
  // otherwise). The cells keep their bytes.
  void select_code_page(platform::CodePage page);
  platform::CodePage code_page() const { return code_page_; }
  // How often the bell has sounded: lets tests see a bell.
  int bell_count() const { return bell_count_; }

  // The cursor mark: shown at a cell with a shape, or hidden.
  void show_cursor(int line, int column, CursorShape shape);
  void hide_cursor();
  bool cursor_visible() const { return cursor_visible_; }
  int cursor_mark_line() const { return cursor_line_; }
  int cursor_mark_column() const { return cursor_column_; }
  CursorShape cursor_shape() const { return cursor_shape_; }

  // The function-key label line on line H: the key numbers 1 to 10 with empty
  // labels, one number every W / 10 columns (at 1, 9, 17, ... on 80 columns).
  void toggle_label_line();
  bool label_line_on() const { return label_line_on_; }
  static std::string label_line_text(int width);

  // Where the terminal's own output goes on after the end: the console keeps
  // this at its cursor.
  void set_rest_position(int line, int column);

  // Writes out to the display everything changed so far.
  void flush();

 private:
  bool inside(int line, int column) const;
  void mark_dirty(int line, int first, int last);
  // Before cells first..last of a line are written: a wide character that
  // only half lies in them loses its other half too (it shows a blank), and
  // their faces are forgotten.
  void forget_faces(int line, int first, int last);
  // Every cell of the line shows its byte again.
  void drop_faces(int line);
  void show_label_line();

  int width_;
  int height_;
  platform::Display* display_;
  std::vector<uint8_t> cells_;
  // One face a cell, made at the first faced write (a table shown byte by
  // byte never has one); which lines have had a faced write since they were
  // last blank; `faced_`: some line has.
  std::vector<platform::CellFace> faces_;
  std::vector<uint8_t> faced_lines_;
  bool faced_ = false;
  platform::Clusters clusters_;
  std::vector<int> dirty_first_;
  std::vector<int> dirty_last_;
  bool cursor_visible_ = false;
  int cursor_line_ = 1;
  int cursor_column_ = 1;
  CursorShape cursor_shape_ = CursorShape::underline;
  bool label_line_on_ = false;
  int bell_count_ = 0;
  platform::CodePage code_page_ = platform::CodePage::cp437;
  int rest_line_ = 1;
  int rest_column_ = 1;
  // No cell has been written since the grid was made or last cleared: every
  // cell is blank and no column is dirty.
  bool blank_ = true;
};

}  // namespace dbfpeek
