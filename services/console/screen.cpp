// The grid of cells, its dirty columns per line, and the hand-over of its
// changes to the display at each flush.
#include "services/console/screen.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "platform/code_pages.h"
#include "platform/display.h"

namespace dbfpeek {

// Holds what should be on show as parallel per-cell arrays of bytes and, once decoded text has
// been written, faces, and passes changes on in batches. A write clips itself to the grid, forgets
// the faces it covers, stores its bytes and widens its line's dirty range through mark_dirty;
// flush then gives the display a view of the arrays and empties the ranges. Scrolling, clearing,
// the bell and the code page go to the display at once instead, so pending dirty columns must be
// moved or dropped in step with them. After a size change, clear has to follow to bring the
// display and the label line into line.
GridSize grid_size_for(int lines, int columns) {
  if (lines == standard_print_lines) lines = standard_print_lines + 1;
  return GridSize{std::clamp(columns, 1, max_grid_width), std::clamp(lines, 2, max_grid_height)};
}

// The vectors are sized from the clamped width_ and height_, which works because those two members
// are declared first. A first of INT_MAX with a last of 0 is the empty dirty range: the first min
// and max in mark_dirty replace both.
Screen::Screen(int width, int height, platform::Display* display)
    : width_(std::clamp(width, 1, max_grid_width)),
      height_(std::clamp(height, 2, max_grid_height)),
      display_(display),
      cells_(static_cast<size_t>(width_) * height_, ' '),
      dirty_first_(height_, INT_MAX),
      dirty_last_(height_, 0) {}

bool Screen::inside(int line, int column) const {
  return line >= 1 && line <= height_ && column >= 1 && column <= width_;
}

uint8_t Screen::cell(int line, int column) const {
  if (!inside(line, column)) return ' ';
  return cells_[static_cast<size_t>(line - 1) * width_ + (column - 1)];
}

platform::CellFace Screen::face(int line, int column) const {
  if (!faced_ || !inside(line, column)) return platform::byte_face;
  return faces_[static_cast<size_t>(line - 1) * width_ + (column - 1)];
}

char32_t Screen::shown_character(int line, int column) const {
  const platform::CellFace f = face(line, column);
  if (f != platform::byte_face) return platform::base_character(f, &clusters_);
  return platform::shown_code_point(code_page_, cell(line, column));
}

// Expects first and last already clipped to the grid, since it indexes without checking. With a
// wide character on columns 5 and 6, a write to column 6 alone gives column 5 blank_face and marks
// it dirty, because the caller marks only the columns it writes.
void Screen::forget_faces(int line, int first, int last) {
  // faced_ is tested first: until the first faced write faced_lines_ is empty and must not be
  // indexed.
  if (!faced_ || !faced_lines_[line - 1]) return;
  using namespace platform;
  const size_t row = static_cast<size_t>(line - 1) * width_;
  if (first > 1 && is_wide_tail(faces_[row + first - 1]) && is_wide(faces_[row + first - 2])) {
    faces_[row + first - 2] = blank_face;
    mark_dirty(line, first - 1, first - 1);
  }
  if (last < width_ && is_wide(faces_[row + last - 1]) && is_wide_tail(faces_[row + last])) {
    faces_[row + last] = blank_face;
    mark_dirty(line, last + 1, last + 1);
  }
  std::fill(faces_.begin() + static_cast<std::ptrdiff_t>(row + first - 1),
            faces_.begin() + static_cast<std::ptrdiff_t>(row + last), byte_face);
}

// Resets the faces only; bytes and dirty columns stay as they are, so the caller has to see to the
// display.
void Screen::drop_faces(int line) {
  if (!faced_lines_[line - 1]) return;
  const auto row = faces_.begin() + static_cast<std::ptrdiff_t>(line - 1) * width_;
  std::fill(row, row + width_, platform::byte_face);
  faced_lines_[line - 1] = 0;
}

// A column below 1 drops the whole write, where put_block would cut off the front, so bytes and
// faces stay paired. `faces` must hold an entry for each byte that fits on the line.
void Screen::put_faced(int line, int column, std::string_view bytes,
                       const platform::CellFace* faces) {
  if (line < 1 || line > height_ || column < 1 || column > width_ || bytes.empty()) return;
  // Made once for the grid: from then on a cleared line's faces are put
  // back to byte_face, line by line.
  if (faces_.empty()) {
    faces_.assign(cells_.size(), platform::byte_face);
    faced_lines_.assign(static_cast<size_t>(height_), 0);
  }
  faced_ = true;
  faced_lines_[line - 1] = 1;
  // (put_block forgets the faces the bytes write over, wide characters cut
  // in half among them; the new faces then go in.)
  const size_t n = std::min(bytes.size(), static_cast<size_t>(width_ - column + 1));
  put_block(line, column, bytes.substr(0, n));
  std::copy(faces, faces + n,
            faces_.begin() + static_cast<std::ptrdiff_t>(line - 1) * width_ + (column - 1));
}

std::string Screen::line_text(int line) const {
  if (line < 1 || line > height_) return std::string(width_, ' ');
  auto begin = cells_.begin() + static_cast<std::ptrdiff_t>(line - 1) * width_;
  return std::string(begin, begin + width_);
}

// Each line has a single range, so writes at columns 3 and 70 make 3 to 70 dirty, unchanged cells
// between them included. Clearing blank_ here is what makes the next clear do its work.
void Screen::mark_dirty(int line, int first, int last) {
  blank_ = false;
  dirty_first_[line - 1] = std::min(dirty_first_[line - 1], first);
  dirty_last_[line - 1] = std::max(dirty_last_[line - 1], last);
}

void Screen::put(int line, int column, uint8_t byte) {
  if (!inside(line, column)) return;
  forget_faces(line, column, column);
  cells_[static_cast<size_t>(line - 1) * width_ + (column - 1)] = byte;
  mark_dirty(line, column, column);
}

void Screen::put_block(int line, int column, std::string_view bytes) {
  if (line < 1 || line > height_ || bytes.empty()) return;
  if (column < 1) {
    // For "ABCDE" at column -2, skip is 3 and "DE" lands at column 1.
    size_t skip = static_cast<size_t>(1 - column);
    if (skip >= bytes.size()) return;
    bytes.remove_prefix(skip);
    column = 1;
  }
  if (column > width_) return;
  size_t room = static_cast<size_t>(width_ - column + 1);
  if (bytes.size() > room) bytes = bytes.substr(0, room);
  forget_faces(line, column, column + static_cast<int>(bytes.size()) - 1);
  std::copy(bytes.begin(), bytes.end(),
            cells_.begin() + static_cast<std::ptrdiff_t>(line - 1) * width_ + (column - 1));
  mark_dirty(line, column, column + static_cast<int>(bytes.size()) - 1);
}

// The grid has at least 2 lines, so the area has at least one; with just one the copies move
// nothing and that line is simply blanked. Copying forward over the overlap is sound because the
// target starts before the source.
void Screen::scroll_print_area() {
  const int area = height_ - 1;
  auto first = cells_.begin();
  std::copy(first + width_, first + static_cast<std::ptrdiff_t>(area) * width_, first);
  std::fill(first + static_cast<std::ptrdiff_t>(area - 1) * width_,
            first + static_cast<std::ptrdiff_t>(area) * width_, ' ');
  if (faced_) {
    auto f = faces_.begin();
    std::copy(f + width_, f + static_cast<std::ptrdiff_t>(area) * width_, f);
    std::fill(f + static_cast<std::ptrdiff_t>(area - 1) * width_,
              f + static_cast<std::ptrdiff_t>(area) * width_, platform::byte_face);
    // The per-line flags move with their faces; otherwise forget_faces and drop_faces would skip a
    // line that still has some.
    std::copy(faced_lines_.begin() + 1, faced_lines_.begin() + area, faced_lines_.begin());
    faced_lines_[area - 1] = 0;
  }
  // The dirty columns travel with their cells; the new blank line matches
  // the blank line the display's own scroll brings in.
  std::copy(dirty_first_.begin() + 1, dirty_first_.begin() + area, dirty_first_.begin());
  std::copy(dirty_last_.begin() + 1, dirty_last_.begin() + area, dirty_last_.begin());
  dirty_first_[area - 1] = INT_MAX;
  dirty_last_[area - 1] = 0;
  if (display_) display_->scrolled();
}

void Screen::clear() {
  // A grid that is blank already (the stream route's, which only the line
  // editor writes to) has nothing to blank and no column to forget.
  if (!blank_) {
    std::fill(cells_.begin(), cells_.end(), ' ');
    // The blanked cells are not marked dirty, because the display is told of the clear as a whole
    // below.
    std::fill(dirty_first_.begin(), dirty_first_.end(), INT_MAX);
    std::fill(dirty_last_.begin(), dirty_last_.end(), 0);
    blank_ = true;
  }
  if (faced_) {
    for (int line = 1; line <= height_; ++line) drop_faces(line);
    faced_ = false;
  }
  // Cluster faces index into this store, so it is emptied only along with the faces that refer to
  // it.
  clusters_.clear();
  if (display_) display_->cleared();
  // Comes after cleared(), as the label line is an ordinary dirty line that goes out with the next
  // flush. It also sets blank_ to false again.
  if (label_line_on_) show_label_line();
}

bool Screen::take_terminal_size() {
  int lines = 0;
  int columns = 0;
  if (!display_ || !display_->terminal_size(lines, columns)) return false;
  const GridSize size = grid_size_for(lines, columns);
  if (size.width == width_ && size.height == height_) return false;
  width_ = size.width;
  height_ = size.height;
  cells_.assign(static_cast<size_t>(width_) * height_, ' ');
  dirty_first_.assign(static_cast<size_t>(height_), INT_MAX);
  dirty_last_.assign(static_cast<size_t>(height_), 0);
  // Emptied rather than resized: the next put_faced sees no faces and makes them for the new grid.
  faces_.clear();
  faced_lines_.clear();
  faced_ = false;
  clusters_.clear();
  // Only the upper bound needs care, since show_cursor never stores a position below 1.
  cursor_line_ = std::min(cursor_line_, height_);
  cursor_column_ = std::min(cursor_column_, width_);
  return true;
}

void Screen::select_code_page(platform::CodePage page) {
  code_page_ = page;
  if (display_) display_->select_code_page(page);
}

void Screen::bell() {
  ++bell_count_;
  if (display_) display_->bell();
}

// Only records the mark, kept inside the grid; it reaches the display with the next flush.
void Screen::show_cursor(int line, int column, CursorShape shape) {
  cursor_visible_ = true;
  cursor_line_ = std::clamp(line, 1, height_);
  cursor_column_ = std::clamp(column, 1, width_);
  cursor_shape_ = shape;
}

void Screen::hide_cursor() {
  cursor_visible_ = false;
}

std::string Screen::label_line_text(int width) {
  std::string text(static_cast<size_t>(std::max(width, 0)), ' ');
  // On 80 columns a slot is 8, which puts key 10 at offset 72, column 73. Below 20 columns the
  // slot is 1 and the numbers stand side by side.
  const int slot = std::max(width / 10, 1);
  for (int key = 1; key <= 10; ++key) {
    const char* number = key == 10 ? "10" : nullptr;
    const char digit[2] = {static_cast<char>('0' + key % 10), '\0'};
    if (!number) number = digit;
    const size_t at = static_cast<size_t>((key - 1) * slot);
    const size_t length = std::strlen(number);
    // A number that would not fit whole ends the line: at width 10, keys 1 to 9 fill offsets 0 to
    // 8 and "10" at offset 9 is left out.
    if (at + length > text.size()) break;
    std::copy(number, number + length, text.begin() + static_cast<std::ptrdiff_t>(at));
  }
  return text;
}

// The text is exactly width_ bytes long, so the copy fills the last line and ends where the cells
// end.
void Screen::show_label_line() {
  const std::string text = label_line_text(width_);
  forget_faces(height_, 1, width_);
  std::copy(text.begin(), text.end(),
            cells_.begin() + static_cast<std::ptrdiff_t>(height_ - 1) * width_);
  mark_dirty(height_, 1, width_);
}

void Screen::toggle_label_line() {
  label_line_on_ = !label_line_on_;
  if (label_line_on_) {
    show_label_line();
  } else {
    // Needed before blanking, as a face left behind would go on showing in place of the blank
    // byte.
    forget_faces(height_, 1, width_);
    std::fill(cells_.begin() + static_cast<std::ptrdiff_t>(height_ - 1) * width_, cells_.end(),
              ' ');
    mark_dirty(height_, 1, width_);
  }
}

void Screen::set_rest_position(int line, int column) {
  rest_line_ = line;
  rest_column_ = column;
}

// Without a display nothing is handed over and the dirty ranges stay, growing until a clear or a
// size change empties them.
void Screen::flush() {
  if (!display_) return;
  platform::DisplayView view;
  view.width = width_;
  view.height = height_;
  view.cells = cells_.data();
  // Null while no faced write has been made since the last clear, even if the faces array still
  // exists.
  view.faces = faced_ ? faces_.data() : nullptr;
  view.clusters = &clusters_;
  view.dirty_first = &dirty_first_;
  view.dirty_last = &dirty_last_;
  view.mark_visible = cursor_visible_;
  view.mark_line = cursor_line_;
  view.mark_column = cursor_column_;
  view.mark_shape = cursor_shape_ == CursorShape::block ? platform::MarkShape::block
                                                        : platform::MarkShape::underline;
  view.rest_line = rest_line_;
  view.rest_column = rest_column_;
  display_->update(view);
  // Emptied only after update, because the view points at these very vectors; doing it earlier
  // would hand over no changes.
  std::fill(dirty_first_.begin(), dirty_first_.end(), INT_MAX);
  std::fill(dirty_last_.begin(), dirty_last_.end(), 0);
}

}  // namespace dbfpeek
