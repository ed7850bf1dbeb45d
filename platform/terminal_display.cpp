// The shadow of the terminal's cells and the escape sequences that bring the
// terminal up to the grid.
#include "platform/terminal_display.h"

#include <algorithm>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "platform/key_codes.h"
#include "platform/signals.h"
#include "platform/terminal_tty.h"

namespace dbfpeek::platform {
namespace {
// Cells that already show the right glyph but lie between two changed runs
// are sent again when that is shorter than a cursor move.
constexpr int gap_worth_resending = 6;
}  // namespace

TerminalDisplay::TerminalDisplay(TtyTerminal& terminal, int width, int height,
                                 TerminalCharset charset, bool linux_console,
                                 RestoreSink restore_sink)
    : terminal_(terminal),
      width_(width),
      height_(height),
      glyphs_(std::move(charset)),
      linux_console_(linux_console),
      restore_sink_(std::move(restore_sink)),
      rows_(height),
      cols_(width),
      shadow_(static_cast<size_t>(width) * height, unknown),
      last_cells_(static_cast<size_t>(width) * height, ' ') {
  classify_glyphs();
  read_size();
}

void TerminalDisplay::classify_glyphs() {
  std::unordered_map<std::string_view, uint8_t> first_with;
  first_with.reserve(256);
  for (int byte = 0; byte < 256; ++byte) {
    const auto b = static_cast<uint8_t>(byte);
    glyph_class_[byte] = first_with.try_emplace(glyphs_[b], b).first->second;
  }
}

bool TerminalDisplay::read_size() {
  int lines = 0;
  int columns = 0;
  size_known_ = terminal_.size(lines, columns);
  if (!size_known_) return false;
  rows_ = lines;
  cols_ = columns;
  return true;
}

// The size read last holds until a signal says it may have changed (a
// resize, or a stop and resume, which the next key wait repaints for): a
// cleared screen asks for it every record.
bool TerminalDisplay::terminal_size(int& lines, int& columns) {
  if ((!size_known_ || signals_waiting()) && !read_size()) return false;
  lines = rows_;
  columns = cols_;
  return true;
}

// A grid of another size comes only with a cleared screen: nothing of the old
// one is kept, and the terminal gets the scroll region of the new one.
void TerminalDisplay::adopt_grid(int width, int height) {
  width_ = width;
  height_ = height;
  shadow_.assign(static_cast<size_t>(width) * height, unknown);
  shadow_faced_ = false;
  last_cells_.assign(static_cast<size_t>(width) * height, ' ');
}

// Line H stays out of every scroll. A print area of one line has no region a
// terminal accepts, and one that is not wholly in view none that helps.
int TerminalDisplay::wanted_region() const {
  const int area = height_ - 1;
  return area >= 2 && rows_ >= area ? area : 0;
}

void TerminalDisplay::set_region() {
  region_bottom_ = wanted_region();
  if (region_bottom_ > 0) {
    out_ += "\x1b[1;" + std::to_string(region_bottom_) + "r";
  } else {
    out_ += "\x1b[r";
  }
  at_line_ = 0;  // the region moves the cursor
}

int TerminalDisplay::top_for(const DisplayView& view) const {
  const int last_print_line = std::max(height_ - 1, 1);
  const int rows = std::max(rows_, 1);
  const int bottom = std::clamp(view.rest_line, 1, last_print_line);
  int top = std::max(1, bottom - rows + 1);
  if (view.mark_visible) {
    const int mark = std::clamp(view.mark_line, 1, last_print_line);
    if (mark < top) {
      top = mark;
    } else if (mark > top + rows - 1) {
      top = mark - rows + 1;
    }
  }
  return top;
}

// The columns from the left, unless the cursor mark stands beyond the
// terminal's right edge (a typed answer on a grid wider than the terminal):
// then the columns that end with the mark's.
int TerminalDisplay::left_for(const DisplayView& view) const {
  if (!view.mark_visible || width_ <= cols_) return 1;
  const int mark = std::clamp(view.mark_column, 1, width_);
  return std::max(1, mark - std::max(cols_, 1) + 1);
}

int TerminalDisplay::last_shown_line() const {
  return std::min(shown_line(height_), rows_);
}

// A scroll after a clear moves blank lines over blank lines: the clear makes
// it moot.
void TerminalDisplay::scrolled() {
  if (pending_clear_) return;
  if (pending_scrolls_ < height_ - 1) ++pending_scrolls_;
}

void TerminalDisplay::cleared() {
  pending_clear_ = true;
  pending_scrolls_ = 0;
}

void TerminalDisplay::bell() {
  ++pending_bells_;
}

// The shortest move there: a carriage return to the start of the cursor's
// line or, inside the scroll region, a line end to the start of the next
// line (a line feed moves down without scrolling there); else CUP.
void TerminalDisplay::cup(int line, int column) {
  if (line == at_line_ && column == at_column_) return;
  const int last_feed_line = region_bottom_ > 0 ? region_bottom_ : region_bottom_ == 0 ? rows_ : 0;
  if (column == 1 && at_line_ > 0 &&
      (line == at_line_ || (line == at_line_ + 1 && at_line_ < last_feed_line))) {
    out_ += static_cast<char>(control::carriage_return);
    if (line != at_line_) out_ += static_cast<char>(control::line_feed);
    at_line_ = line;
    at_column_ = 1;
    return;
  }
  out_ += "\x1b[";
  out_ += std::to_string(line);
  out_ += ';';
  out_ += std::to_string(column);
  out_ += 'H';
  at_line_ = line;
  at_column_ = column;
}

void TerminalDisplay::select_code_page(CodePage page) {
  if (page == glyphs_.page()) return;
  glyphs_.select(page);
  classify_glyphs();
  page_changed_ = true;
}

void TerminalDisplay::glyph(uint8_t byte) {
  out_ += glyphs_[byte];
}

void TerminalDisplay::set_up_terminal() {
  out_ += "\x1b[0m";
  // The first clear would wipe what the terminal shows (the command line,
  // earlier output) without it reaching the scrollback: from the start
  // position, where nothing has been drawn yet, line feeds first scroll the
  // lines above the cursor's into it (no more than the grid's lines: a
  // terminal may claim any size).
  if (!drawn_ && pending_clear_) {
    out_.append(static_cast<size_t>(std::max(std::min(rows_, height_) - 1, 0)), '\n');
  }
  drawn_ = true;
  set_region();
  out_ += "\x1b[?25l";
  cursor_state_ = 0;
  set_up_ = true;
}

void TerminalDisplay::send_cells(const DisplayView& view, int line, int first, int last) {
  const size_t row = static_cast<size_t>(line - 1) * width_;
  for (int c = first; c <= last; ++c) {
    const uint32_t want = wanted(view, row + c - 1);
    shadow_[row + c - 1] = want;
    if (want < unknown) {
      glyph(static_cast<uint8_t>(want));
      continue;
    }
    const CellFace face = want;
    shadow_faced_ = true;
    if (is_wide_tail(face) && glyphs_.draws_wide()) {
      // Its character went out with the cell before; one that stands
      // outside the view leaves a blank.
      if (c == first || c == left_) out_ += ' ';
      continue;
    }
    if (is_wide(face) && glyphs_.draws_wide() && (c == last || shown_column(c) >= cols_)) {
      // No room for its second cell on the terminal's line.
      out_ += ' ';
      continue;
    }
    if ((face & character_face) != 0 && glyphs_.draws_wide()) {
      append_utf8(out_, face & 0x1FFFFF);  // (a character's code point)
    } else {
      glyphs_.append_face(out_, face, view.clusters);
    }
  }
}

void TerminalDisplay::send_line(int line, int first, int last, const DisplayView& view) {
  const int shown = shown_line(line);
  if (shown < 1 || shown > rows_) return;
  last = std::min({last, width_, left_ + cols_ - 1});
  first = std::max(first, left_);
  const size_t row = static_cast<size_t>(line - 1) * width_;
  // (Only a grid or a terminal with decoded text has wide characters.)
  const bool faced = view.faces != nullptr || shadow_faced_;
  const auto tail_at = [&](int c) {
    return faced && c >= 1 && c <= width_ &&
           (is_wide_tail(wanted(view, row + c - 1)) || shadow_[row + c - 1] == wide_tail_face);
  };
  int column = first;
  // A cell whose byte changed but whose glyph did not (byte 0 where a blank
  // is shown) is not sent: it only takes the new byte, so that a later
  // change of page draws it by its byte.
  const auto changed = [&](int c) {
    uint32_t& shown = shadow_[row + c - 1];
    const uint32_t want = wanted(view, row + c - 1);
    if (shown == want) return false;
    if (want >= unknown || !looks_alike(shown, static_cast<uint8_t>(want))) return true;
    shown = want;
    return false;
  };
  while (column <= last) {
    if (!changed(column)) {
      ++column;
      continue;
    }
    // A run of changed cells, joined with the next run across short gaps.
    int end = column;
    int probe = column + 1;
    while (probe <= last && probe - end <= gap_worth_resending) {
      if (changed(probe)) end = probe;
      ++probe;
    }
    // A wide character, on the terminal or to be sent, goes out whole: the
    // run takes in both of its cells.
    if (tail_at(column) && column > left_) --column;
    if (tail_at(end + 1) && end + 1 <= std::min(width_, left_ + cols_ - 1)) ++end;
    cup(shown, shown_column(column));
    send_cells(view, line, column, end);
    // Writing the last column leaves the terminal's cursor there, waiting to
    // wrap: its position is not to be trusted then.
    if (shown_column(end) >= cols_) {
      at_line_ = 0;
    } else {
      at_column_ = shown_column(end) + 1;
    }
    column = end + 1;
  }
}

void TerminalDisplay::repaint_all(const DisplayView& view) {
  out_ += "\x1b[H\x1b[2J";
  at_line_ = 1;
  at_column_ = 1;
  std::fill(shadow_.begin(), shadow_.end(), static_cast<uint32_t>(' '));
  shadow_faced_ = false;
  for (int line = 1; line <= height_; ++line) send_line(line, 1, width_, view);
  pending_clear_ = false;
  pending_scrolls_ = 0;
}

void TerminalDisplay::apply_scrolls() {
  if (pending_clear_) {
    out_ += "\x1b[H\x1b[2J";
    at_line_ = 1;
    at_column_ = 1;
    std::fill(shadow_.begin(), shadow_.end(), static_cast<uint32_t>(' '));
    shadow_faced_ = false;
    pending_clear_ = false;
  }
  if (pending_scrolls_ == 0) return;
  // Only with the scroll region, whose lines are the grid's own.
  const int area = height_ - 1;
  const int n = std::min(pending_scrolls_, area);
  // A line feed on the last line of the scroll region scrolls the region.
  cup(area, 1);
  out_.append(static_cast<size_t>(n), static_cast<char>(control::line_feed));
  auto first = shadow_.begin();
  std::copy(first + static_cast<std::ptrdiff_t>(n) * width_,
            first + static_cast<std::ptrdiff_t>(area) * width_, first);
  std::fill(first + static_cast<std::ptrdiff_t>(area - n) * width_,
            first + static_cast<std::ptrdiff_t>(area) * width_, static_cast<uint32_t>(' '));
  pending_scrolls_ = 0;
}

// Bytes below 128 look the same in every page; the others already on the
// terminal are drawn again in the new one.
void TerminalDisplay::resend_page_bytes() {
  for (int line = std::max(top_, 1); line <= height_ && shown_line(line) <= rows_; ++line) {
    const size_t row = static_cast<size_t>(line - 1) * width_;
    for (int column = left_; column <= std::min(width_, left_ + cols_ - 1); ++column) {
      const uint32_t shown = shadow_[row + column - 1];
      // (A face shows the same character in every page.)
      if (shown < 128 || shown >= unknown) continue;
      cup(shown_line(line), shown_column(column));
      glyph(static_cast<uint8_t>(shown));
      if (shown_column(column) >= cols_) {
        at_line_ = 0;
      } else {
        at_column_ = shown_column(column) + 1;
      }
    }
  }
}

void TerminalDisplay::place_cursor(const DisplayView& view) {
  if (!view.mark_visible) {
    if (cursor_state_ != 0) out_ += "\x1b[?25l";
    cursor_state_ = 0;
    // The hidden cursor waits at the console's cursor, as a text screen's
    // would (a pending wrap at the last column).
    cup(std::clamp(shown_line(view.rest_line), 1, last_shown_line()),
        std::clamp(shown_column(view.rest_column), 1, std::min(width_, cols_)));
    return;
  }
  const int line = std::clamp(shown_line(view.mark_line), 1, last_shown_line());
  const int column = std::clamp(shown_column(view.mark_column), 1, std::min(width_, cols_));
  at_line_ = 0;  // always placed: a wrap may be waiting
  cup(line, column);
  const int shape = static_cast<int>(view.mark_shape);
  if (shape_state_ != shape) {
    const bool block = view.mark_shape == MarkShape::block;
    if (linux_console_) {
      // Underline, or a block over the lower half of the cell.
      out_ += block ? "\x1b[?4c" : "\x1b[?2c";
    } else {
      out_ += block ? "\x1b[1 q" : "\x1b[3 q";
    }
    shape_state_ = shape;
    shape_changed_ = true;
  }
  if (cursor_state_ != 1) out_ += "\x1b[?25h";
  cursor_state_ = 1;
}

// The undo of set_up_terminal and of place_cursor: the scroll region reset,
// line H blanked where it is in view, the cursor at the start of the line
// after the console's position (at it when that is column 1),
// its shape the terminal's default, the cursor shown.
std::string TerminalDisplay::restore_sequence(const DisplayView& view) const {
  if (!set_up_) return {};
  // Drawn from the terminal's cursor: no region was set, and the cursor
  // stands where the output ends.
  if (at_cursor_) return view.rest_column > 1 ? "\r\n\x1b[?25h" : "\x1b[?25h";
  int line = view.rest_line;
  int column = view.rest_column;
  // The shell goes on at the start of a line of its own: after a question
  // or a filled last column, the next line, which may be line H (it is
  // blanked at the end). Below the terminal's last line, a line feed there
  // makes the line.
  if (column > 1) {
    ++line;
    column = 1;
  }
  const bool below = shown_line(line) > rows_;
  line = std::clamp(shown_line(line), 1, last_shown_line());
  column = std::clamp(column, 1, std::min(width_, cols_));
  std::string bytes = "\x1b[r";
  if (shown_line(height_) <= rows_) {
    bytes += "\x1b[" + std::to_string(shown_line(height_)) + ";1H\x1b[2K";
  }
  bytes += "\x1b[" + std::to_string(line) + ';' + std::to_string(column) + 'H';
  if (below) bytes += '\n';
  if (shape_changed_) bytes += linux_console_ ? "\x1b[?0c" : "\x1b[0 q";
  bytes += "\x1b[?25h";
  return bytes;
}

void TerminalDisplay::update(const DisplayView& view) {
  const bool repaint = repaint_due_;
  repaint_due_ = false;
  draw(view, repaint);
}

void TerminalDisplay::draw_at_cursor() {
  if (!set_up_) at_cursor_ = true;
}

// The grid line the terminal's cursor is on is `cursor_grid_line_`; lines
// below it are reached by line ends, as text printed there would, and a line
// is always written from its first column on.
void TerminalDisplay::move_at_cursor(int line, int column, const DisplayView& view) {
  out_ += '\r';
  while (cursor_grid_line_ < line) {
    out_ += "\r\n";
    ++cursor_grid_line_;
  }
  const int last = std::min({column - 1, width_, cols_});
  if (last >= 1) send_cells(view, std::max(line, 1), 1, last);
}

void TerminalDisplay::draw_from_cursor(const DisplayView& view) {
  drawn_ = true;
  if (!set_up_) {
    out_ += "\x1b[0m\x1b[?25l";
    cursor_state_ = 0;
    set_up_ = true;
  }
  // A scroll moved the lines already written up in the grid, not on the
  // terminal: the line the cursor is on is the grid's next one up.
  cursor_grid_line_ -= pending_scrolls_;
  pending_scrolls_ = 0;
  for (int line = std::max(cursor_grid_line_, 1); line <= height_; ++line) {
    const int first = (*view.dirty_first)[line - 1];
    const int last = std::min({(*view.dirty_last)[line - 1], width_, cols_});
    if (first > last) continue;
    // The line is written from its first column: the cells before the
    // changed ones, then those.
    move_at_cursor(line, 1, view);
    send_cells(view, line, 1, last);
  }
  const int rest_line = std::max(view.rest_line, cursor_grid_line_);
  move_at_cursor(rest_line, std::min(view.rest_column, std::min(width_, cols_)), view);
  if (view.mark_visible) {
    out_ += "\x1b[?25h";
    cursor_state_ = 1;
  }
}

void TerminalDisplay::draw(const DisplayView& view, bool repaint) {
  if (view.width != width_ || view.height != height_) adopt_grid(view.width, view.height);
  // A clear puts the terminal's cursor home: the grid is the terminal's own
  // from there on.
  if (at_cursor_ && (pending_clear_ || repaint)) {
    at_cursor_ = false;
    set_up_ = false;
  }
  if (at_cursor_) {
    draw_from_cursor(view);
    finish_draw(view);
    return;
  }
  const int top = top_for(view);
  const int left = left_for(view);
  const bool moved = top != top_ || left != left_;
  const bool resend = page_changed_ && set_up_ && !repaint;
  page_changed_ = false;
  bool touched =
      pending_clear_ || pending_scrolls_ > 0 || view.mark_visible || repaint || moved || resend;
  for (int line = 0; line < height_ && !touched; ++line) {
    touched = (*view.dirty_first)[line] <= (*view.dirty_last)[line];
  }
  if (touched) {
    if (!set_up_ || repaint) {
      set_up_terminal();
    } else {
      if (cursor_state_ != 0) {
        out_ += "\x1b[?25l";  // no cursor flicking over the cells being drawn
        cursor_state_ = 0;
      }
      if (region_bottom_ != wanted_region()) set_region();
    }
    top_ = top;
    left_ = left;
    if (repaint || moved || ((pending_clear_ || pending_scrolls_ > 0) && region_bottom_ == 0)) {
      repaint_all(view);
    } else {
      apply_scrolls();
      // The terminal's bytes above 127 are drawn in the new page first: a
      // changed cell is then compared with what the terminal shows in it.
      if (resend) resend_page_bytes();
      for (int line = 1; line <= height_; ++line) {
        send_line(line, (*view.dirty_first)[line - 1], (*view.dirty_last)[line - 1], view);
      }
    }
    place_cursor(view);
  } else if (set_up_ && cursor_state_ != 0) {
    place_cursor(view);  // the mark was hidden and nothing else changed
  }
  finish_draw(view);
}

void TerminalDisplay::finish_draw(const DisplayView& view) {
  out_.append(static_cast<size_t>(pending_bells_), static_cast<char>(control::bel));
  pending_bells_ = 0;
  // The undo of what the terminal shows once these bytes are out goes first,
  // so that a signal that arrives while or right after they go out still
  // restores the terminal.
  restore_sink_(restore_sequence(view));
  terminal_.write(out_);
  out_.clear();
  std::copy(view.cells, view.cells + last_cells_.size(), last_cells_.begin());
  if (view.faces) {
    last_faces_.assign(view.faces, view.faces + last_cells_.size());
    if (view.clusters) last_clusters_ = *view.clusters;
  } else {
    last_faces_.clear();
  }
  last_view_ = view;
  last_view_.cells = last_cells_.data();
  last_view_.faces = last_faces_.empty() ? nullptr : last_faces_.data();
  last_view_.clusters = &last_clusters_;
  have_last_view_ = true;
}

void TerminalDisplay::repaint(bool terminal_reset) {
  // What stands above the lines drawn from the cursor is the terminal's own.
  if (at_cursor_) {
    read_size();
    return;
  }
  bool again = set_up_;
  if (terminal_reset && set_up_) {
    // What the terminal shows and which modes it has are unknown now.
    set_up_ = false;
    cursor_state_ = -1;
    shape_state_ = -1;
  }
  read_size();
  if (!again || !have_last_view_) return;
  // A clear or a scroll not yet drawn: the last view is older than it, so the
  // next update, which brings the cells of now, repaints instead.
  if (pending_clear_ || pending_scrolls_ > 0) {
    repaint_due_ = true;
    return;
  }
  // No cell has changed since the last update: an empty set of dirty lines.
  std::vector<int> none_first(static_cast<size_t>(height_), 1);
  std::vector<int> none_last(static_cast<size_t>(height_), 0);
  DisplayView view = last_view_;
  view.dirty_first = &none_first;
  view.dirty_last = &none_last;
  draw(view, true);
}

}  // namespace dbfpeek::platform
