// Where a page pauses, and the pause.
#include "viewer/page_layout.h"

#include <algorithm>

#include "services/files/texts.h"
#include "services/keyboard/keyboard_input.h"
#include "viewer/viewer.h"

namespace dbfpeek {

Pager::Pager(Console& console, KeyboardInput& keyboard, int16_t& line_counter)
    : console_(console), keyboard_(keyboard), line_counter_(line_counter) {}

Pager::~Pager() = default;

void Pager::page_starts(int counted) {
  top_line_ = console_.cursor_line();
  line_counter_ = static_cast<int16_t>(counted);
}

// Tall enough for any line: a line end on its last line would scroll, and
// the cursor's line would no longer tell how many were made.
Console& Pager::scratch_console(int column) {
  const int width = console_.screen().width();
  if (!scratch_ || scratch_screen_->width() != width) {
    scratch_.reset();
    scratch_screen_ = std::make_unique<Screen>(width, max_grid_height);
    scratch_ = std::make_unique<Console>(*scratch_screen_, nullptr);
  }
  scratch_->set_cursor(1, column);
  return *scratch_;
}

// A page is never longer than the standard page, and the line at the top of
// a page is printed whatever it takes: a new page would have no more room.
bool Pager::fits(int line_ends, bool last) {
  const int page_lines = std::min(console_.screen().height() - 1, standard_page_lines);
  const int line = console_.cursor_line();
  if (line <= top_line_) return true;
  const int pause = last ? 0 : measure(print_pause, 1);
  return line + line_ends + pause <= page_lines;
}

void Pager::print_pause(Console& console) {
  console.print_text("", PrintEnd::new_line, TextBytes::plain);
  console.print_text(texts::press_any_key, PrintEnd::stay, TextBytes::plain);
}

void Pager::pause() {
  print_pause(console_);
  wait_for_key(keyboard_);
}

}  // namespace dbfpeek
