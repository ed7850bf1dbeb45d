// The terminal display: mirrors the screen's grid onto the real terminal. It
// keeps a shadow of what the terminal shows and sends only the differences at
// each update, using the terminal's own scrolling (a scroll region over the
// print area) for scrolls. Every byte goes out as a visible glyph, never as a
// control. Only CUP, EL, ED, DECSTBM, DECTCEM, SGR 0, the cursor-style
// sequence, LF and BEL are sent, and CR while the grid is drawn from the
// terminal's cursor (draw_at_cursor).
//
// The terminal shows a viewport of the grid: its columns from the left (or,
// while a typed answer's cursor stands beyond the right edge, the columns
// that end with the cursor's), and its lines from the top when the lines down
// to the console's cursor fit, otherwise the lowest lines that end with the
// cursor's line (the line of the cursor mark while one is shown), so that
// what is waited on is in view. The scroll region is used while the whole
// print area is in view and has at least two lines; otherwise a scroll
// repaints the viewport.
//
// It owns both sides of the screen modes it sets (the scroll region, the
// cursor's visibility and shape): with every update it composes the bytes that
// undo them and hands them on before the update's own bytes go out.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/display.h"
#include "platform/terminal_charset.h"

namespace dbfpeek::platform {

class TtyTerminal;

class TerminalDisplay : public Display {
 public:
  // Receives the bytes that give the terminal back (empty: nothing to undo)
  // each time they change.
  using RestoreSink = std::function<void(std::string_view)>;

  // width and height are the grid's at start (an update brings a new grid
  // size with it); the terminal's own size is read from it (and again on
  // repaint and when asked for). `linux_console` selects the Linux console's
  // cursor-shape sequence instead of DECSCUSR.
  TerminalDisplay(TtyTerminal& terminal, int width, int height, TerminalCharset charset,
                  bool linux_console, RestoreSink restore_sink);

  void scrolled() override;
  void cleared() override;
  void bell() override;
  // Cells already sent in bytes 128 to 255 are sent again at the next update.
  void select_code_page(CodePage page) override;
  void update(const DisplayView& view) override;
  // Reads the terminal's size now.
  bool terminal_size(int& lines, int& columns) override;

  // Reads the terminal's size again and repaints what it should show, once
  // the screen has been used. `terminal_reset`: the terminal was given back
  // meanwhile (a stop), so its modes are set up again as well.
  void repaint(bool terminal_reset);

  // Where the terminal's cursor stands is not known: until the screen is
  // first cleared, the grid's lines are drawn from the cursor down, as text
  // printed there would be, with no scroll region and no cursor position
  // sent. Only before the first update.
  void draw_at_cursor();

  // Whether the terminal has been set up for the screen (scroll region,
  // hidden cursor) and not yet restored.
  bool set_up() const { return set_up_; }
  void end() { set_up_ = false; }

 private:
  // What the shadow holds for a cell: the byte it shows (0 to 255), a face
  // (above `unknown`), or unknown.
  static constexpr uint32_t unknown = 0x100;

  bool read_size();
  void adopt_grid(int width, int height);
  // The bottom line of the scroll region to use: the print area's, or 0 for
  // none (the whole terminal; scrolls repaint).
  int wanted_region() const;
  void set_region();
  // The grid line shown on the terminal's first line for this view.
  int top_for(const DisplayView& view) const;
  // The terminal line a grid line is shown on (maybe outside 1..rows_), and
  // the last terminal line that shows a grid line.
  int shown_line(int line) const { return line - top_ + 1; }
  // The grid column shown at the terminal's first column for this view, and
  // the terminal column a grid column is shown in.
  int left_for(const DisplayView& view) const;
  int shown_column(int column) const { return column - left_ + 1; }
  int last_shown_line() const;
  void set_up_terminal();
  void cup(int line, int column);
  // Which glyph a cell byte shows in the current page: the first byte that
  // shows the same one. Two cells look alike when their classes are equal.
  void classify_glyphs();
  bool looks_alike(uint32_t shown, uint8_t byte) const {
    return shown < unknown && glyph_class_[shown] == glyph_class_[byte];
  }
  void glyph(uint8_t byte);
  // What a cell of the view is to show: its byte, or its face. A face of a
  // printable ASCII character (a decoded text's blanks among them) is that
  // byte, which shows the same in every page: a cell that already shows it
  // is not sent again.
  static uint32_t wanted(const DisplayView& view, size_t at) {
    const CellFace face = view.faces ? view.faces[at] : byte_face;
    if (face == byte_face) return view.cells[at];
    const CellFace ascii = face ^ character_face;
    return ascii >= 0x20 && ascii < 0x7F ? ascii : face;
  }
  // Sends the cells first..last of a grid line from the terminal's cursor
  // on, a wide character once over its two cells.
  void send_cells(const DisplayView& view, int line, int first, int last);
  void repaint_all(const DisplayView& view);
  void send_line(int line, int first, int last, const DisplayView& view);
  void apply_scrolls();
  void resend_page_bytes();
  void place_cursor(const DisplayView& view);
  void draw(const DisplayView& view, bool repaint);
  void draw_from_cursor(const DisplayView& view);
  void move_at_cursor(int line, int column, const DisplayView& view);
  void finish_draw(const DisplayView& view);
  std::string restore_sequence(const DisplayView& view) const;

  TtyTerminal& terminal_;
  int width_;
  int height_;
  GlyphSet glyphs_;
  uint8_t glyph_class_[256];
  bool page_changed_ = false;
  bool linux_console_;
  RestoreSink restore_sink_;
  int rows_;
  int cols_;
  bool size_known_ = false;  // rows_ and cols_ were read from the terminal
  int top_ = 1;              // the viewport's first grid line
  int left_ = 1;             // and its first grid column
  int region_bottom_ = -1;   // the scroll region set: -1 unknown, 0 none
  std::vector<uint32_t> shadow_;
  bool shadow_faced_ = false;  // the shadow may hold a face (since its last fill)
  std::vector<uint8_t> last_cells_;
  std::vector<CellFace> last_faces_;  // empty when the last view had none
  Clusters last_clusters_;
  DisplayView last_view_;
  bool have_last_view_ = false;
  int pending_scrolls_ = 0;
  bool pending_clear_ = false;
  int pending_bells_ = 0;
  bool set_up_ = false;
  bool drawn_ = false;        // anything was sent to the terminal
  bool repaint_due_ = false;  // a repaint waits for the next update
  bool shape_changed_ = false;
  int cursor_state_ = -1;     // -1 unknown, 0 hidden, 1 shown
  int shape_state_ = -1;      // -1 unknown, else MarkShape
  bool at_cursor_ = false;    // drawn from the terminal's cursor (draw_at_cursor)
  int cursor_grid_line_ = 1;  // then: the grid line the terminal's cursor is on
  int at_line_ = 0;           // where the terminal's cursor stands, 0 unknown
  int at_column_ = 0;
  std::string out_;
};

}  // namespace dbfpeek::platform
