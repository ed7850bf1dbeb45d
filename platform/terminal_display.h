// The terminal display: mirrors the screen's grid onto the real terminal. It
// keeps a shadow of what the terminal shows and sends only the differences at
// each update, using the terminal's own scrolling (a scroll region over the
// print area) for scrolls. Every byte goes out as a visible glyph, never as a
// control. Only CUP, EL, ED, DECSTBM, DECTCEM, SGR 0, the cursor-style
// sequence and BEL are sent.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/display.h"
#include "platform/terminal_charset.h"

namespace dbfpeek::platform {

class TtyTerminal;

class TerminalDisplay : public Display {
 public:
  // width and height are the grid's; the terminal's own size is read from it
  // (and again after a size change). `linux_console` selects the Linux
  // console's cursor-shape sequence instead of DECSCUSR.
  TerminalDisplay(TtyTerminal& terminal, int width, int height, TerminalCharset charset,
                  bool linux_console);

  void scrolled() override;
  void cleared() override;
  void bell() override;
  // Cells already sent in bytes 128 to 255 are sent again at the next update.
  void select_code_page(CodePage page) override;
  void update(const DisplayView& view) override;

  // Repaints what the terminal should show (after a size change or a stop),
  // if a signal asked for it. Main thread only.
  void redraw_if_asked();

  // Whether the terminal has been set up for the screen (scroll region,
  // hidden cursor) and not yet restored.
  bool set_up() const { return set_up_; }
  void end() { set_up_ = false; }

 private:
  static constexpr uint16_t unknown = 0x100;

  void read_size();
  bool fits() const { return rows_ >= height_ && cols_ >= width_; }
  void set_up_terminal();
  void cup(int line, int column);
  void glyph(uint8_t byte);
  void repaint_all(const uint8_t* cells);
  void send_line(int line, int first, int last, const uint8_t* cells);
  void apply_scrolls();
  void resend_page_bytes();
  void place_cursor(const DisplayView& view);
  void record(const DisplayView& view);

  TtyTerminal& terminal_;
  int width_;
  int height_;
  GlyphSet glyphs_;
  bool page_changed_ = false;
  bool linux_console_;
  int rows_;
  int cols_;
  std::vector<uint16_t> shadow_;
  std::vector<uint8_t> last_cells_;
  DisplayView last_view_;
  bool have_last_view_ = false;
  int pending_scrolls_ = 0;
  bool pending_clear_ = false;
  int pending_bells_ = 0;
  bool set_up_ = false;
  bool shape_changed_ = false;
  int cursor_state_ = -1;  // -1 unknown, 0 hidden, 1 shown
  int shape_state_ = -1;   // -1 unknown, else MarkShape
  int at_line_ = 0;        // where the terminal's cursor stands, 0 unknown
  int at_column_ = 0;
  std::string out_;
};

}  // namespace dbfpeek::platform
