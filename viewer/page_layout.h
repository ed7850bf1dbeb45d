// The page layout of the structure report and of the record screens: how many
// lines a page holds, where it pauses, and the pause itself.
//
// On the print area the pages are made for (24 lines of 80 columns, or more;
// and always on the stream route) a page is counted: the report's eight
// heading lines and its fields, a record's heading and its fields, one line
// each, and the page pauses when its count reaches full_page_lines. On a
// smaller print area a page holds what the screen has room for: before each
// line the pager lays the line out on a scratch console of the same width,
// and pauses first when the line and the pause after it would not fit below
// the cursor, so that every line of every page is on the screen before it
// can leave it; a line that wraps counts as the lines it takes.
#pragma once

#include <cstdint>
#include <memory>
#include <utility>

#include "services/console/console.h"
#include "services/console/screen.h"

namespace dbfpeek {

class KeyboardInput;

// The column the right half of the summary lines and of a record's heading
// starts at.
inline constexpr int right_half_column = 40;

// The lines a page is made for: the standard print area.
inline constexpr int standard_page_lines = standard_print_lines;
// The foot of a page that pauses: a blank line and the pause text.
inline constexpr int pause_lines = 2;
// A counted page is full, and pauses, once it holds this many lines.
inline constexpr int full_page_lines = standard_page_lines - pause_lines;
// The lines the structure report counts before its first field: the summary
// (with its blank second line), a blank line and the column heading.
inline constexpr int report_heading_lines = 8;
// A record's heading: the first line of each of its pages.
inline constexpr int record_heading_lines = 1;

class Pager {
 public:
  // `line_counter` is the count of the lines on the page, which the pager
  // alone sets (the run's state holds it).
  Pager(Console& console, KeyboardInput& keyboard, int16_t& line_counter);
  ~Pager();
  Pager(const Pager&) = delete;
  Pager& operator=(const Pager&) = delete;

  // A page starts at the cursor, with `counted` lines on it already (a
  // record's heading), which stay on it whatever follows.
  void page_starts(int counted = 0);
  // The screen printed `lines` more lines of the page.
  void count_lines(std::size_t lines = 1) {
    line_counter_ = static_cast<int16_t>(line_counter_ + static_cast<int>(lines));
  }

  // Whether the page must pause before its next line, which `print(console)`
  // prints. `last`: nothing follows the line on this page (the total and the
  // question, the record's closing question), so no pause has to fit below
  // it.
  template <typename Print>
  bool full_before(Print&& print, bool last = false) {
    if (counted_pages()) return line_counter_ >= full_page_lines;
    return !fits(measure(std::forward<Print>(print), console_.cursor_column()), last);
  }
  // The lines a counted page still holds (0 once it is full); 0 where pages
  // are not counted, as each line is then measured before it is printed
  // (full_before).
  std::size_t counted_room() { return counted_room(line_counter_); }
  // The same for a page with `counted` lines on it.
  std::size_t counted_room(int counted) {
    return counted_pages() && counted < full_page_lines
               ? static_cast<std::size_t>(full_page_lines - counted)
               : 0;
  }
  // One counted line of the page, printed by print(console), after the new
  // page `new_page` makes (pausing first) when it does not fit on this one.
  template <typename Print, typename NewPage>
  void line(Print&& print, NewPage&& new_page) {
    if (full_before(print)) new_page();
    print(console_);
    count_lines();
  }
  // The same for a line before the counting starts (the report's heading
  // lines), which a counted page never pauses before.
  template <typename Print>
  bool full_before_heading(Print&& print) {
    if (counted_pages()) return false;
    return !fits(measure(std::forward<Print>(print), console_.cursor_column()), false);
  }

  // The blank line and "Press any key to continue....", then a key (which is
  // dropped).
  void pause();

 private:
  // Whether pages are counted: on the standard print area or larger, and on
  // the stream route.
  bool counted_pages() {
    const Screen& screen = console_.screen();
    return console_.stream_route() ||
           (screen.width() >= standard_print_columns && screen.height() - 1 >= standard_page_lines);
  }
  // The line ends that what `print` prints makes, laid out from `column` on
  // a scratch console as wide as the screen.
  template <typename Print>
  int measure(Print&& print, int column) {
    Console& scratch = scratch_console(column);
    print(scratch);
    return scratch.cursor_line() - 1;
  }
  Console& scratch_console(int column);
  bool fits(int line_ends, bool last);
  static void print_pause(Console& console);

  Console& console_;
  KeyboardInput& keyboard_;
  int16_t& line_counter_;
  int top_line_ = 1;
  std::unique_ptr<Screen> scratch_screen_;
  std::unique_ptr<Console> scratch_;
};

}  // namespace dbfpeek
